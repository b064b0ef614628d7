#!/usr/bin/env bash
# Uses the portable zip as a learner without rights would, under Wine in the
# test's prefix (WINEPREFIX):
#
#   zip_under_wine.sh ZIP PYTHON SCRATCH [PROBE CLASS TITLE]
#
# The zip is unpacked into a folder of a name with a space and Japanese
# letters, far from where it was built; from there tavlo-trace.exe runs an
# example, and with PROBE tavlo.exe starts, shows its window of class CLASS
# with the caption TITLE and closes. Afterwards the unpacked folder holds
# exactly what the zip held, and neither the user's registry nor the users'
# folders have gained anything: the programs keep no settings.
set -euo pipefail
if [[ $# -ne 3 && $# -ne 6 ]]; then
    echo "usage: $0 ZIP PYTHON SCRATCH [PROBE CLASS TITLE]" >&2
    exit 2
fi
zip=$1 python=$2 scratch=$3
probe=${4:-} window_class=${5:-} title=${6:-}
: "${WINEPREFIX:?the test runs in the prefix of the tavlo_wine fixture}"
unset DISPLAY WAYLAND_DISPLAY
drive_c=$WINEPREFIX/drive_c
export LC_ALL=C.UTF-8

failed=0
fail() {
    echo "zip_under_wine: $*" >&2
    failed=1
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
listing() { (cd "$1" && find . -printf '%y %s %p\n' | sort); }

rm -rf "$scratch"
place="$scratch/ポータブル 版"
mkdir -p "$place"
"$python" -m zipfile -e "$zip" "$place"
folders=("$place"/*/)
if [[ ${#folders[@]} -ne 1 ]]; then
    echo "zip_under_wine: the zip unpacked into ${#folders[@]} folders, expected one" >&2
    exit 1
fi
top=${folders[0]%/}
before=$(listing "$top")
touch "$scratch/before-start"
sleep 1

# Started from another folder, as a double-click on a file in Explorer or a
# shortcut would start it.
status=0
trace=$(cd "$scratch" && timeout 60 wine "$(windows_path "$top/tavlo-trace.exe")" \
    "$(windows_path "$top/examples/counted-loop.txt")" </dev/null 2>&1) || status=$?
if [[ $status -ne 0 ]] || ! grep -qx 'output 15' <<<"$trace"; then
    printf '%s\n' "$trace" | tail -20 >&2
    fail "tavlo-trace.exe from the unpacked zip exited $status without putting out 15"
else
    echo "zip_under_wine: tavlo-trace.exe ran an example from the unpacked zip"
fi

if [[ -n $probe ]]; then
    if timeout 120 wine "$probe" "$(windows_path "$top/tavlo.exe")" "$window_class" "$title" </dev/null; then
        echo "zip_under_wine: tavlo.exe from the unpacked zip started, showed its window and closed"
    else
        fail "tavlo.exe from the unpacked zip did not start, show its window and close"
    fi
fi

after=$(listing "$top")
[[ $after == "$before" ]] ||
    fail "the programs changed their own folder:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
if timeout 60 wine reg query 'HKCU\Software' /s </dev/null 2>/dev/null | grep -qi tavlo; then
    fail "the programs wrote to the user's registry"
fi
written=$(find "$drive_c/users" "$drive_c/ProgramData" -newer "$scratch/before-start" -type f 2>/dev/null || true)
[[ -z $written ]] || fail "the programs wrote files: $written"

[[ $failed -eq 0 ]] && echo "zip_under_wine: ran from an unpacked zip and wrote nothing"
exit "$failed"
