#!/bin/sh
# Renders a manual page as man does; fails on any warning, or when a section
# every page must have is missing.
set -eu
page=$1
export MANWIDTH=80 LC_ALL=C.UTF-8
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
out=$(man -l "$page")
for section in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS" EXAMPLES; do
  printf '%s\n' "$out" | grep -q "^$section" || { echo "$page: no $section"; exit 1; }
done
