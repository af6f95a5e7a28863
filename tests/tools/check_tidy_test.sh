#!/usr/bin/env bash
# tools/check-tidy on a small tree of its own: a finding fails the run and is
# shown once however many files include it, a clean file passes, and
# --changed checks only what the branch changed since it left main (nothing
# without git).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tools" "$work/engine" "$work/build/debug"
cp "$here/tools/check-tidy" "$work/tools/check-tidy"
cp "$here/.clang-tidy" "$work/.clang-tidy"
# A header whose one finding (a string taken by value, only read) every file
# that includes it sees.
cat >"$work/engine/Names.h" <<'CPP'
#pragma once
#include <string>
inline std::string Twice(std::string name) { return name + name; }
CPP
for unit in First Second; do
  printf '#include "engine/Names.h"\nstd::string %s() { return Twice("a"); }\n' "$unit" >"$work/engine/$unit.cpp"
done
printf 'int Clean(int a) { return a + 1; }\n' >"$work/engine/Clean.cpp"
{
  echo '['
  for unit in First Second Clean; do
    sep=','; [[ $unit == Clean ]] && sep=''
    printf '{"directory": "%s", "file": "%s", "command": "c++ -std=c++20 -I%s -c %s"}%s\n' \
      "$work" "$work/engine/$unit.cpp" "$work" "$work/engine/$unit.cpp" "$sep"
  done
  echo ']'
} >"$work/build/debug/compile_commands.json"

fail() { echo "FAIL: $*"; exit 1; }
tidy() { (cd "$work" && tools/check-tidy -j 2 "$@" 2>&1); }

out="$(tidy)" && fail "a finding passed: $out"
[[ "$(grep -c 'performance-unnecessary-value-param' <<<"$out")" == 1 ]] || fail "the header's finding not shown once: $out"
grep -q 'Names.h:3' <<<"$out" || fail "the finding does not name its file and line: $out"

out="$(tidy engine/Clean.cpp)" || fail "a clean file failed: $out"

# Without git there is nothing changed to check.
out="$(tidy --changed)" || fail "--changed without git failed: $out"
grep -q 'nothing to check' <<<"$out" || fail "--changed without git did not say so: $out"

# On a branch: only the files changed since main are checked.
git -C "$work" init -q -b main
git -C "$work" -c user.name=t -c user.email=t@t add -A
git -C "$work" -c user.name=t -c user.email=t@t commit -qm base
git -C "$work" checkout -qb work
out="$(tidy --changed)" || fail "nothing changed, yet --changed failed: $out"
printf 'int Clean(int a) { return a + 2; }\n' >"$work/engine/Clean.cpp"
out="$(tidy --changed)" || fail "a clean change failed: $out"
grep -q '1 file(s) clean' <<<"$out" || fail "--changed did not check just the changed file: $out"
printf '#include "engine/Names.h"\nstd::string Third() { return Twice("b"); }\n' >>"$work/engine/Clean.cpp"
out="$(tidy --changed)" && fail "a changed file with a finding passed: $out"
out="$(tidy)" && fail "the whole tree passed with a finding"
grep -q 'in 3 of 3 file' <<<"$out" || fail "the whole tree was not checked: $out"
echo "check-tidy: all cases behave"
