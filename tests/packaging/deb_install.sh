#!/usr/bin/env bash
# Builds the Debian package from the finished build with cpack, checks its
# control fields and its contents, unpacks it into a scratch root and runs
# what it holds: the application offscreen for a moment, and tavlo-trace on
# a small program. Nothing is installed on the system and no network is used.
#
# Usage: deb_install.sh CPACK BUILD_DIR APP_ID VERSION PYTHON CHECK_TREE WINDOW_CLASS GUIDE_DIR
set -euo pipefail
if [[ $# -ne 8 ]]; then
    echo "usage: $0 CPACK BUILD_DIR APP_ID VERSION PYTHON CHECK_TREE WINDOW_CLASS GUIDE_DIR" >&2
    exit 2
fi
cpack=$1 build=$2 app_id=$3 version=$4 python=$5 check_tree=$6 window_class=$7 guide=$8
package=tavlo-rz7

for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev readelf:binutils; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "deb_install: ${tool%%:*} is missing; install the Debian package ${tool#*:} (scripts/setup does)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
app_pid=
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    if [[ -n $app_pid ]]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
fail() {
    echo "deb_install: $*" >&2
    failed=1
}

# The package and cpack's working files go to the scratch folder, not into
# the build folder, so that runs of this test leave nothing behind.
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "deb_install: cpack failed" >&2
    exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
if [[ ${#debs[@]} -ne 1 ]]; then
    cat "$scratch/cpack.log" >&2
    echo "deb_install: expected one .deb, cpack made ${#debs[@]}" >&2
    exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)

echo "=== dpkg-deb -I $(basename "$deb")"
dpkg-deb -I "$deb"

[[ $(basename "$deb") == "${package}_${version}-1_${arch}.deb" ]] ||
    fail "file name $(basename "$deb"), expected ${package}_${version}-1_${arch}.deb"

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    local value
    value=$(field "$1")
    [[ $value == "$2" ]] || fail "$1: '$value', expected '$2'"
}
expect_field Package "$package"
expect_field Version "$version-1"
expect_field Architecture "$arch"
expect_field Section education
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description | wc -l) -gt 1 ]] || fail "no long description"

# The relations as a list of comma-separated entries, spaces normalised.
entries() {
    field "$1" | tr '\n' ' ' | tr ',' '\n' | sed -e 's/^ *//' -e 's/ *$//' -e 's/  */ /g' | sed '/^$/d'
}
has_entry() { # FIELD REGEX
    # Not grep -q: with pipefail its early exit would fail the pipe.
    entries "$1" | grep -Ex "$2" >/dev/null || fail "$1 has no entry matching '$2': $(field "$1")"
}
# From dpkg-shlibdeps, with the versions it computed.
has_entry Depends 'libqt6widgets6( \(>= [^)]+\))?'
has_entry Depends 'libc6( \(>= [^)]+\))?'
has_entry Depends 'fonts-ipafont-gothic \| fonts-noto-cjk'
has_entry Recommends 'fcitx5-frontend-qt6 \| ibus'
has_entry Recommends 'qt6-translations-l10n'

# The machine that built and tested the package has everything it needs, so
# each dependency must be met here by an installed package: that catches a
# misspelt name or a version that no Debian release has.
while IFS= read -r group; do
    met=0
    IFS='|' read -ra alternatives <<<"$group"
    for alternative in "${alternatives[@]}"; do
        read -r name relation <<<"$alternative"
        name=${name%%:*}
        installed=$( (dpkg-query -W -f='${db:Status-Abbrev}${Version}\n' "$name" 2>/dev/null || true) | sed -n '1s/^ii *//p')
        [[ -n $installed ]] || continue
        if [[ -z ${relation:-} ]]; then
            met=1
        else
            relation=${relation#(}
            relation=${relation%)}
            read -r op wanted <<<"$relation"
            dpkg --compare-versions "$installed" "$op" "$wanted" && met=1
        fi
    done
    [[ $met -eq 1 ]] || fail "Depends entry '$group' is not met by any installed package"
done < <(entries Depends)

dpkg-deb -c "$deb" >"$scratch/contents"
if awk '$2 != "root/root" { bad = 1 } END { exit !bad }' "$scratch/contents"; then
    fail "files not owned by root/root: $(awk '$2 != "root/root"' "$scratch/contents")"
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || fail "files outside /usr: $outside"
"$python" "$check_tree" "$root/usr" "$app_id" "$version" "$window_class" "$guide" || failed=1
for program in tavlo tavlo-trace; do
    if readelf -S "$root/usr/bin/$program" | grep -q '\.debug_info'; then
        fail "usr/bin/$program still has debugging information"
    fi
done

# The unpacked programs run with a bare environment, so that nothing of the
# build (a library path, a plugin path) helps them.
mkdir -m 700 "$scratch/runtime" "$scratch/home"
clean_env=(env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" LANG=C.UTF-8)

printf 'loda 0003\r\nput a\r\nhalt\r\n42\r\n' >"$scratch/program.txt"
expected_trace='select 0
current 0
values 42 0 0 0
select 1
current 1
output 42
values 42 0 0 0
select 2
current 2
end
values 42 0 0 0'
status=0
trace=$("${clean_env[@]}" "$root/usr/bin/tavlo-trace" "$scratch/program.txt" </dev/null 2>&1) || status=$?
if [[ $status -ne 0 || $trace != "$expected_trace" ]]; then
    printf '%s\n' "$trace" >&2
    fail "the packaged tavlo-trace exited $status or printed something else than expected"
else
    echo "deb_install: the packaged tavlo-trace ran the program"
fi

# The application has no option to quit by itself: it must still be running
# after a while, which it is not if it crashed or refused to start.
"${clean_env[@]}" QT_QPA_PLATFORM=offscreen "$root/usr/bin/tavlo" </dev/null >"$scratch/tavlo.log" 2>&1 &
app_pid=$!
sleep 2
if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    echo "deb_install: the packaged tavlo started and kept running"
else
    status=0
    wait "$app_pid" || status=$?
    app_pid=
    cat "$scratch/tavlo.log" >&2
    fail "the packaged tavlo ended within 2 s (exit $status)"
fi

exit "$failed"
