#!/bin/sh
# Fails when a file of the product includes from a floor above its own, or
# an operating system's header outside platform/. The floors, from the
# bottom: platform/; common/; generator/, editor/ and show/, which never
# include one another. Tests (*_test.cc) and the test support (testing/) sit
# above every floor and are not checked. Usage: check-include-floors.sh SOURCE_DIR
set -u
root=${1:-.}
cd "$root" || exit 2

# The floors a file of `floor` may include from.
allowed() {
  case $1 in
    platform) echo "platform" ;;
    common) echo "platform common" ;;
    generator | editor | show) echo "platform common $1" ;;
  esac
}

bad=0
checked=0
for floor in platform common generator editor show; do
  may=$(allowed "$floor")
  for file in "$floor"/*.h "$floor"/*.cc; do
    [ -f "$file" ] || continue
    case $file in *_test.cc) continue ;; esac
    checked=$((checked + 1))
    # Every quoted include names its floor as its first directory.
    for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
      from=${included%%/*}
      [ "$from" = "$included" ] && from="(none)"
      ok=no
      for floor_ok in $may; do
        [ "$from" = "$floor_ok" ] && ok=yes
      done
      if [ $ok = no ]; then
        echo "$file includes \"$included\": $floor/ may include only from: $may"
        bad=1
      fi
    done
    if [ "$floor" != platform ] &&
       grep -En '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd|windows|termios|fcntl|poll|signal|io|dirent|pwd|sys/[a-z_]+)\.h>' "$file" >/dev/null; then
      echo "$file includes an operating system's header: only platform/ may"
      bad=1
    fi
  done
done

if [ $checked -lt 50 ]; then
  echo "only $checked files found under $root: not a source tree?"
  exit 2
fi
[ $bad = 0 ] && echo "$checked files, every include from its own floor or below"
exit $bad
