#!/usr/bin/env bash
# Fails when EXE imports by name a function that only Windows 10 has: a
# missing import keeps a program from starting at all, before any of its own
# code could fall back. older_windows_imports.sh OBJDUMP EXE.
set -euo pipefail
objdump=$1
exe=$2
# The density functions of Windows 10 1607 and later.
newer='GetDpiForWindow|GetDpiForSystem|GetSystemMetricsForDpi|AdjustWindowRectExForDpi|SystemParametersInfoForDpi|SetThreadDpiAwarenessContext|GetThreadDpiAwarenessContext|EnableNonClientDpiScaling'
imports=$("$objdump" -p "$exe")
if found=$(grep -oE "\b($newer)\b" <<<"$imports" | sort -u) && [[ -n $found ]]; then
    echo "older_windows_imports: $exe imports what only Windows 10 has:" $found
    exit 1
fi
echo "older_windows_imports: $exe imports nothing that only Windows 10 has"
