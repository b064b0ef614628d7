#!/usr/bin/env bash
# Runs the Windows tavlo-trace.exe under Wine and the Linux tavlo-trace on the
# same programs, arguments and input, and fails unless both give the same
# standard output and standard error, byte for byte, and the same exit code:
# trace_matches_linux.sh LINUX_TRACE WINDOWS_TRACE EXAMPLES_FOLDER WORK_FOLDER
#
# Both run in WORK_FOLDER with relative file names, so that the names their
# messages quote are the same text on both systems.
set -euo pipefail
linux=$1
windows=$2
examples=$3
work=$4

rm -rf "$work"
mkdir -p "$work"
cp "$examples"/*.txt "$work"/
cd "$work"
# Wine turns arguments and names into UTF-16 from the locale's encoding.
export LC_ALL=C.UTF-8

# Programs that reach the corners: every register stored and read back, get
# fed CR LF lines, a lone CR, a Ctrl-Z byte and text after it (a text-mode
# standard input would stop there), a step that fails, the same with
# --keep-going, bytes that are not ASCII, a zero byte, the listing shown.
printf 'loda 0004\r\nstra 0004\r\nput a\r\nhalt\r\n5' >store.txt
printf 'get a\nget r\nget u\nput a\nput r\nput u\nhalt' >get.txt
printf 'inc 5\ninc a\nput a\nhalt' >fails.txt
printf 'stra 0002\r\nhalt\nold\r\n' >listing.txt
printf '\x81\x40\xff\r\r\n\x80halt\n' >bytes.txt
printf 'halt\0ignored' >zero.txt
printf 'jmp 0000' >loop.txt
printf 'put a\nhalt' >'プログラム-é.txt'
head -c 9999 /dev/zero | tr '\0' h >too-large.txt
printf 'halt%9994s' '' >just-fits.txt
printf '12\r\n-5\r\n7\r\n3\n1\n' >numbers.in
printf '\r\n12ab\r\n-5\x1a\n123456789\n\r7' >ctrl-z.in
printf '4\r\x1a3\n' >lone-cr.in
: >empty.in
mkdir folder

cases=()
add() { cases+=("$1|$2"); }
for example in "$examples"/*.txt; do
    add numbers.in "--max-steps 10000 $(basename "$example")"
    add numbers.in "--show-listing --max-steps 10000 $(basename "$example")"
done
add empty.in "store.txt"
add empty.in "--show-listing store.txt"
add ctrl-z.in "get.txt"
add lone-cr.in "get.txt"
add empty.in "get.txt"
add empty.in "fails.txt"
add empty.in "--keep-going fails.txt"
add empty.in "--keep-going --max-steps 5 fails.txt"
add empty.in "--show-listing listing.txt"
add empty.in "--show-listing bytes.txt"
add empty.in "zero.txt"
add empty.in "--max-steps 3 loop.txt"
add empty.in "--max-steps=0 loop.txt"
add empty.in "too-large.txt"
add empty.in "just-fits.txt"
add empty.in "missing.txt"
add empty.in "folder"
add empty.in "no-such-folder/p.txt"
add empty.in "プログラム-é.txt"
add empty.in "欠けている.txt"
add empty.in "--bad-option store.txt"
add empty.in "--max-steps x store.txt"
add empty.in "--max-steps 99999999999999999999 store.txt"
add empty.in "store.txt get.txt"
add empty.in ""
add empty.in "-- store.txt"

failures=0
for entry in "${cases[@]}"; do
    input=${entry%%|*}
    read -r -a args <<<"${entry#*|}"
    set +e
    timeout 20 "$linux" "${args[@]}" <"$input" >linux.out 2>linux.err
    linux_code=$?
    timeout 60 wine "$windows" "${args[@]}" <"$input" >windows.out 2>windows.err
    windows_code=$?
    set -e
    if [[ $linux_code -ne $windows_code ]] || ! cmp -s linux.out windows.out || ! cmp -s linux.err windows.err; then
        echo "DIFFERS: tavlo-trace ${args[*]} < $input (exit $linux_code on Linux, $windows_code on Windows)"
        cmp linux.out windows.out || true
        diff linux.err windows.err || true
        failures=$((failures + 1))
    fi
done
echo "${#cases[@]} runs compared, $failures differ"
[[ $failures -eq 0 ]]
