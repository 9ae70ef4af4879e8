#!/bin/sh
# Installs the build into a fresh prefix, as cmake --install does for a
# sysop, and checks that the programs, their manual pages, the README, the
# sysop's guide and its examples are where they belong.
# Words after the build directory run the programs (an emulator and its
# options, for a cross-build).
set -eu
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/missions bin/Pellork bin/corvane-show share/man/man6/missions.6.gz \
            share/man/man6/Pellork.6.gz share/man/man1/corvane-show.1.gz share/doc/corvane/README.md \
            share/doc/corvane/sysop.md share/doc/corvane/examples/crontab \
            share/doc/corvane/examples/logrotate; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for program in missions Pellork corvane-show; do
  [ -x "$prefix/bin/$program" ] || { echo "not executable: $program"; exit 1; }
done
"$@" "$prefix/bin/corvane-show" --version >/dev/null
