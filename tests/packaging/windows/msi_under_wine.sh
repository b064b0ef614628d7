#!/usr/bin/env bash
# Installs the MSI under Wine the way an administrator deploys it, silently,
# and follows it through its life in the test's Wine prefix (WINEPREFIX):
#
#   msi_under_wine.sh MSI FILES_DIR ICON VERSION PYTHON MAKE_MSI WIXL SCRATCH [PROBE CLASS TITLE]
#
# 1. msiexec /i MSI /qn: the files of FILES_DIR (the folder the package was
#    made from) land in "C:\Program Files\Tavlo Type RZ-7" byte for byte,
#    nothing else does; the product is in the list of installed programs
#    with its name, version, publisher, folder and icon; the installed tavlo-trace.exe
#    runs an installed example; the Start-menu shortcut 「Tavlo Type RZ-7 の使い方」
#    leads to the installed guide's first page. With PROBE (the application is in the
#    package): the Start-menu shortcut leads to tavlo.exe with the icon, and
#    the installed tavlo.exe starts, shows its main window of class CLASS
#    with the caption TITLE and ends when asked to close, leaving nothing in
#    the registry or the user's folders.
# 2. A package of the next version, made by MAKE_MSI from the same files,
#    installed over it: the old version leaves the list, one entry remains.
# 3. The first package again: refused, since a newer version is installed.
# 4. The uninstall command the list of installed programs runs, silently:
#    files, folder, shortcuts and list entry are gone.
set -euo pipefail
if [[ $# -ne 8 && $# -ne 11 ]]; then
    echo "usage: $0 MSI FILES_DIR ICON VERSION PYTHON MAKE_MSI WIXL SCRATCH [PROBE CLASS TITLE]" >&2
    exit 2
fi
msi=$1 files=$2 icon=$3 version=$4 python=$5 make_msi=$6 wixl=$7 scratch=$8
probe=${9:-} window_class=${10:-} title=${11:-}
: "${WINEPREFIX:?the test runs in the prefix of the tavlo_wine fixture}"
# Wine would otherwise turn every shortcut it creates into a menu entry of
# the Linux desktop, in the real home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

product_name="Tavlo Type RZ-7"
publisher="Tavlo developers"
drive_c=$WINEPREFIX/drive_c
install_dir="$drive_c/Program Files/$product_name"
windows_install_dir="C:\\Program Files\\$product_name"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

failed=0
fail() {
    echo "msi_under_wine: $*" >&2
    failed=1
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
msiexec() { timeout 120 wine msiexec "$@" </dev/null; }
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
# The value of NAME in a registry key, empty when key or value is missing.
registry_value() {
    (timeout 60 wine reg query "$1" /v "$2" </dev/null 2>/dev/null || true) |
        tr -d '\r' | awk -v name="$2" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; exit }'
}
registry_key_exists() { timeout 60 wine reg query "$1" </dev/null >/dev/null 2>&1; }

product=$(property "$msi" ProductCode)
[[ -n $product ]] || { echo "msi_under_wine: $msi has no ProductCode" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
# A run that stopped half-way may have left a version installed.
next_version=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
"$python" "$make_msi" --files "$files" --icon "$icon" --version "$next_version" \
    --wixl "$wixl" --output "$scratch/tavlo-$next_version.msi"
next_msi=$scratch/tavlo-$next_version.msi
next_product=$(property "$next_msi" ProductCode)
for code in "$product" "$next_product"; do
    msiexec /x "$code" /qn >/dev/null 2>&1 || true
done

echo "=== msiexec /i $(basename "$msi") /qn"
status=0
msiexec /i "$(windows_path "$msi")" /qn /l*v "$(windows_path "$scratch/install.log")" || status=$?
if [[ $status -ne 0 ]]; then
    tail -40 "$scratch/install.log" >&2 || true
    echo "msi_under_wine: the silent install exited $status" >&2
    exit 1
fi

# Exactly the packaged files, byte for byte.
expected=$(cd "$files" && find . -type f | sort)
installed=$(cd "$install_dir" && find . -type f | sort) || installed=
[[ $installed == "$expected" ]] ||
    fail "installed files differ from the package's:"$'\n'"$(diff <(echo "$expected") <(echo "$installed") || true)"
while IFS= read -r file; do
    cmp -s "$files/$file" "$install_dir/$file" || fail "installed $file differs from the packaged one"
done <<<"$expected"

# The list of installed programs (Apps & features, Programs and Features).
key="$uninstall_key\\$product"
for check in "DisplayName=$product_name" "DisplayVersion=$version" "Publisher=$publisher" \
    "InstallLocation=$windows_install_dir\\"; do
    value=$(registry_value "$key" "${check%%=*}")
    [[ $value == "${check#*=}" ]] || fail "$key: ${check%%=*} is '$value', expected '${check#*=}'"
done
uninstall_command=$(registry_value "$key" UninstallString)
[[ $uninstall_command == *"/X$product"* ]] || fail "$key: UninstallString '$uninstall_command' does not remove $product"
# The icon the list shows is kept by Windows Installer under its own folder.
cmp -s "$icon" "$drive_c/windows/Installer/$product/tavlo.ico" || fail "the installed product has no icon"

# The installed trace tool runs an installed example.
status=0
trace=$(timeout 60 wine "$windows_install_dir\\tavlo-trace.exe" "$windows_install_dir\\examples\\counted-loop.txt" \
    </dev/null 2>&1) || status=$?
if [[ $status -ne 0 ]] || ! grep -qx 'output 15' <<<"$trace" || [[ $(tail -n 2 <<<"$trace" | head -n 1) != end ]]; then
    printf '%s\n' "$trace" | tail -20 >&2
    fail "the installed tavlo-trace.exe exited $status without putting out 15 and ending"
else
    echo "msi_under_wine: the installed tavlo-trace.exe ran examples\\counted-loop.txt"
fi

# Where this Windows Installer put the per-machine Start menu: Windows
# puts it in the all-users profile; Wine 8 in the installing user's.
menu=$(tr -d '\r' <"$scratch/install.log" | sed -n 's/^Property(S): ProgramMenuFolder = //p' | head -n 1)
menu_folder="$drive_c/${menu#C:\\}"
menu_folder="${menu_folder//\\//}"
guide_shortcut="${menu_folder}$product_name の使い方.lnk"
if [[ ! -f $guide_shortcut ]]; then
    fail "no Start-menu shortcut $menu$product_name の使い方.lnk: $(ls "$menu_folder" 2>&1)"
else
    grep -aqF "$windows_install_dir\\guide\\index.html" "$guide_shortcut" ||
        fail "the guide's shortcut does not lead to guide\\index.html"
fi

if [[ -n $probe ]]; then
    shortcut="${menu_folder}$product_name.lnk"
    if [[ ! -f $shortcut ]]; then
        fail "no Start-menu shortcut $menu$product_name.lnk"
    else
        grep -aqF "$windows_install_dir\\tavlo.exe" "$shortcut" || fail "the shortcut does not lead to tavlo.exe"
        strings -a -el "$shortcut" | grep -qF "\\Installer\\$product\\tavlo.ico" ||
            fail "the shortcut does not show the product's icon"
    fi

    touch "$scratch/before-start"
    sleep 1
    if timeout 120 wine "$probe" "$windows_install_dir\\tavlo.exe" "$window_class" "$title" </dev/null; then
        echo "msi_under_wine: the installed tavlo.exe started, showed its window and closed"
    else
        fail "the installed tavlo.exe did not start, show its window and close"
    fi
    # The program keeps no settings: nothing in the user's registry and no
    # file in the users' folders.
    if timeout 60 wine reg query 'HKCU\Software' /s </dev/null 2>/dev/null | grep -qi tavlo; then
        fail "the program wrote to the user's registry: $(wine reg query 'HKCU\Software' /s 2>/dev/null | grep -i tavlo)"
    fi
    written=$(find "$drive_c/users" "$drive_c/ProgramData" -newer "$scratch/before-start" -type f 2>/dev/null || true)
    [[ -z $written ]] || fail "the program wrote files: $written"
fi

echo "=== msiexec /i $(basename "$next_msi") /qn (an upgrade)"
status=0
msiexec /i "$(windows_path "$next_msi")" /qn || status=$?
[[ $status -eq 0 ]] || fail "the upgrade exited $status"
registry_key_exists "$key" && fail "the upgrade left $version in the list of installed programs"
next_key="$uninstall_key\\$next_product"
[[ $(registry_value "$next_key" DisplayVersion) == "$next_version" ]] || fail "$next_version is not in the list after the upgrade"
[[ -f $install_dir/tavlo-trace.exe ]] || fail "the upgrade left no tavlo-trace.exe"

echo "=== msiexec /i $(basename "$msi") /qn (older than what is installed)"
status=0
msiexec /i "$(windows_path "$msi")" /qn || status=$?
[[ $status -ne 0 ]] || fail "installing $version over $next_version succeeded"
registry_key_exists "$key" && fail "the older package installed itself beside the newer"
registry_key_exists "$next_key" || fail "the older package removed the newer"

echo "=== the list's uninstall command, with /qn"
uninstall_command=$(registry_value "$next_key" UninstallString)
read -r -a uninstall <<<"$uninstall_command"
status=0
timeout 120 wine "${uninstall[@]}" /qn </dev/null || status=$?
[[ $status -eq 0 ]] || fail "'$uninstall_command /qn' exited $status"
[[ ! -e $install_dir ]] || fail "the uninstall left $install_dir: $(find "$install_dir")"
registry_key_exists "$next_key" && fail "the uninstall left $next_version in the list of installed programs"
[[ ! -e $drive_c/windows/Installer/$next_product ]] || fail "the uninstall left the product's icon"
if [[ -n $probe && -n ${shortcut:-} && -e $shortcut ]]; then
    fail "the uninstall left the shortcut $shortcut"
fi
[[ ! -e $guide_shortcut ]] || fail "the uninstall left the shortcut $guide_shortcut"

[[ $failed -eq 0 ]] && echo "msi_under_wine: installed${probe:+, started}, upgraded, refused a downgrade and removed"
exit "$failed"
