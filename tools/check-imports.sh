#!/usr/bin/env bash
# Fails when a Windows binary imports a DLL other than the system's own: the library must run on a
# machine that has nothing of the build's runtime.
set -euo pipefail
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
system='^(kernel32|user32|gdi32|advapi32|version|msvcrt|ntdll|ws2_32|shell32|ole32|oleaut32|comctl32|comdlg32)\.dll$'
bad=0
for f in "$@"; do
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
      echo "$f imports $dll"
      bad=1
    fi
  done < <("$objdump" -p "$f" | awk '/DLL Name:/ {print $3}')
done
[ $bad -eq 0 ] && echo "only system DLLs imported"
exit $bad
