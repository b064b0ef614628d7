#!/usr/bin/env bash
# Installs the finished build with `cmake --install` into a scratch prefix,
# runs the freedesktop validators on the desktop entry and the metainfo that
# landed there, and checks with check_tree.py that the installed pieces fit
# together and fit the program.
#
# Usage: validate_install.sh CMAKE BUILD_DIR APP_ID VERSION PYTHON CHECK_TREE WINDOW_CLASS GUIDE_DIR
set -euo pipefail
if [[ $# -ne 8 ]]; then
    echo "usage: $0 CMAKE BUILD_DIR APP_ID VERSION PYTHON CHECK_TREE WINDOW_CLASS GUIDE_DIR" >&2
    exit 2
fi
cmake=$1 build=$2 app_id=$3 version=$4 python=$5 check_tree=$6 window_class=$7 guide=$8

# The ids of appstreamcli's pedantic hints that are accepted, each for a
# reason: the id keeps the capitals of the program's name, the usual style
# of reverse-DNS ids on the desktop (org.gnome.TextEditor); lower case is
# only a recommendation, and an id cannot change after the first release.
allowed_pedantic=(cid-contains-uppercase-letter)

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "validate_install: ${tool%%:*} is missing; install the Debian package ${tool#*:} (scripts/setup does)" >&2
        exit 1
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Laid out as a system's root with the prefix /usr, which is where
# appstreamcli validate-tree looks.
root=$scratch/root
prefix=$root/usr

if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "validate_install: cmake --install failed" >&2
    exit 1
fi

failed=0
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

# desktop-file-validate exits 0 on warnings and hints; any of them fails here,
# so that new ones are seen when they appear, not when a desktop ignores the file.
if [[ -f $desktop ]]; then
    status=0
    output=$(desktop-file-validate "$desktop" 2>&1) || status=$?
    if [[ $status -ne 0 || -n $output ]]; then
        printf '%s\n' "$output" >&2
        echo "validate_install: desktop-file-validate found problems (exit $status)" >&2
        failed=1
    else
        echo "validate_install: desktop-file-validate: no findings"
    fi
fi

# validate-tree validates the metainfo and also looks up what it refers to
# in the installed tree: a launchable with no desktop entry beside it passes
# a plain validate but fails here. --strict fails on warnings and infos too;
# pedantic hints are listed and must be among the accepted ones.
if [[ -f $metainfo ]]; then
    status=0
    output=$(appstreamcli validate-tree --no-net --pedantic --strict "$root" 2>&1) || status=$?
    printf '%s\n' "$output"
    if [[ $status -ne 0 ]]; then
        echo "validate_install: appstreamcli validate-tree failed (exit $status)" >&2
        failed=1
    fi
    if ! grep -Fqx "$app_id.metainfo.xml" <<<"$output"; then
        echo "validate_install: appstreamcli validate-tree did not look at $app_id.metainfo.xml" >&2
        failed=1
    fi
    while read -r severity _ tag _; do
        [[ $severity == P: ]] || continue
        if [[ " ${allowed_pedantic[*]} " != *" $tag "* ]]; then
            echo "validate_install: appstreamcli pedantic hint $tag is not among the accepted ones" >&2
            failed=1
        fi
    done <<<"$output"
fi

"$python" "$check_tree" "$prefix" "$app_id" "$version" "$window_class" "$guide" || failed=1

exit "$failed"
