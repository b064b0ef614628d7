#!/usr/bin/env bash
# Fails when EXE carries what Wine would load into memory at every start
# without the program needing it then: the common dialog library (with the
# printing libraries it brings), which the file dialogs load when they
# first open, or debugging sections, which belong in EXE.debug.
# lean_start.sh OBJDUMP EXE.
set -euo pipefail
objdump=$1
exe=$2
status=0
if "$objdump" -p "$exe" | grep -qi 'DLL Name: comdlg32.dll'; then
    echo "lean_start: $exe imports comdlg32.dll, which Wine then loads at start"
    status=1
fi
if sections=$("$objdump" -h "$exe" | grep -oE '\.debug_[a-z_]+' | sort -u | tr '\n' ' ') && [[ -n $sections ]]; then
    echo "lean_start: $exe carries debugging sections, which Wine reads into memory at start: $sections"
    status=1
fi
if [[ $status -eq 0 ]]; then
    echo "lean_start: $exe imports no comdlg32.dll and carries no debugging sections"
fi
exit $status
