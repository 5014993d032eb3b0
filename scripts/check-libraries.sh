#!/usr/bin/env bash
# Checks that every symbol of this project is exported by exactly one shared library of a build,
# so no library carries a copy of another's code or state: functions, data, vtables and type
# information, and the unique objects behind static variables of inline functions. Inline
# functions compiled where they are used (weak functions, "W") are identical copies without state
# and may appear in several, as may foreign code instantiated from headers (the C++ library, Qt,
# QCoro templates) and the linker's own markers.
# Usage: scripts/check-libraries.sh [build/bin]
set -euo pipefail
bin="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/bin}"
shopt -s nullglob
libs=("$bin"/*.so)
if [ ${#libs[@]} -eq 0 ]; then
  echo "check-libraries: no shared libraries in $bin" >&2
  exit 1
fi
duplicates="$(
  for lib in "${libs[@]}"; do
    nm -D --defined-only "$lib" | awk -v lib="$(basename "$lib")" 'NF == 3 && $2 != "W" { print $3 "\t" lib }'
  done | sort -u |
    awk -F'\t' '{ n[$1]++; where[$1] = where[$1] " " $2 }
      END { for (s in n) if (n[s] > 1) print s "\t" where[s] }' |
    c++filt |
    grep -Ev '^(_edata|_end|__bss_start|_init|_fini)	' |
    grep -Ev '^((typeinfo|typeinfo name|vtable|VTT|guard variable|construction vtable) for |non-virtual thunk to |virtual thunk to )?(void |bool |int |auto |unsigned |char |long |[a-zA-Z_:<>]+[*&]* )?(std::|__gnu_cxx::|__cxxabiv1::|Q[A-Za-z0-9_]*[<:]|QtPrivate|QtConcurrent|QCoro|qt_|operator (new|delete))' ||
    true
)"
if [ -n "$duplicates" ]; then
  echo "check-libraries: symbols exported by more than one shared library:" >&2
  echo "$duplicates" >&2
  exit 1
fi
echo "check-libraries: each symbol of ${#libs[@]} shared libraries is exported by one of them"
