#!/bin/sh
# Fails when ARCHITECTURE.md sets in backticks a file, a directory or a name
# that the tree does not hold, so that the map stays true as the code moves.
# What a backticked word is taken for:
#   a path (holds a / or ends in .cc, .h, .sh, .md or .txt; * as in a shell):
#     at least one file or directory matches it, from the top of the tree
#     when it holds a /, anywhere in the tree when it is a bare name;
#   "make TARGET": the Makefile has the target;
#   a name (followed or not by "()"): it stands as a whole word in a source
#     file, a CMakeLists.txt or the Makefile; "Class::Member", both do.
# Words holding "foo" or "Foo" are the map's examples and are not checked.
# Usage: check-architecture-names.sh SOURCE_DIR
set -u
root=${1:-.}
cd "$root" || exit 2
[ -f ARCHITECTURE.md ] || { echo "no ARCHITECTURE.md under $root"; exit 2; }

sources="platform common generator editor show testing tests fuzz bench demo"
found_in_sources() {
  grep -rqwF --include='*.h' --include='*.cc' --include=CMakeLists.txt -e "$1" $sources ||
    grep -qwF -e "$1" CMakeLists.txt Makefile
}
# Whether a path, perhaps with * in it, matches a file or a directory.
path_exists() {
  for match in $1; do
    [ -e "$match" ] && return 0
  done
  return 1
}
name_anywhere() {
  [ -n "$(find $sources tools cmake -name "$1" -print 2>/dev/null | head -n 1)" ]
}

bad=0
checked=0
words=$(grep -o '`[^`]*`' ARCHITECTURE.md | tr -d '`' | sort -u | tr ' ' '\a')
for word in $words; do
  word=$(printf '%s' "$word" | tr '\a' ' ')
  case $word in *foo* | *Foo*) continue ;; esac
  checked=$((checked + 1))
  case $word in
    "make "*)
      target=${word#make }
      grep -q "^$target:" Makefile || { echo "ARCHITECTURE.md: \`$word\`: no such target"; bad=1; }
      ;;
    */* | *.cc | *.h | *.sh | *.md | *.txt)
      case $word in
        */*) path_exists "${word%/}" ;;
        *) name_anywhere "$word" ;;
      esac || { echo "ARCHITECTURE.md: \`$word\`: no such file"; bad=1; }
      ;;
    *::*)
      member=${word#*::}
      { found_in_sources "${word%%::*}" && found_in_sources "${member%()}"; } ||
        { echo "ARCHITECTURE.md: \`$word\`: not in the sources"; bad=1; }
      ;;
    *)
      found_in_sources "${word%()}" || { echo "ARCHITECTURE.md: \`$word\`: not in the sources"; bad=1; }
      ;;
  esac
done

if [ $checked -lt 50 ]; then
  echo "only $checked words in backticks found in ARCHITECTURE.md: not the map?"
  exit 2
fi
[ $bad = 0 ] && echo "$checked words in backticks, every one in the tree"
exit $bad
