#!/usr/bin/env bash
# Runs the Windows tavlo-check.exe under Wine and the Linux tavlo-check on the
# same class of programs and exercise, and fails unless both give the same
# table, messages, exit code and report files, byte for byte:
# check_matches_linux.sh LINUX_CHECK WINDOWS_CHECK WORK_FOLDER
set -euo pipefail
linux=$1
windows=$2
work=$3

rm -rf "$work"
mkdir -p "$work/class/late" "$work/linux" "$work/windows"
cd "$work"
# Wine turns arguments and names into UTF-16 from the locale's encoding.
export LC_ALL=C.UTF-8

sum='get a\r\nstra 0007\r\nget a\r\nadd 0007\r\nput a\r\nhalt\r\n\r\n0'
printf "$sum" >class/good.txt
printf "$sum" >'class/生徒 さくら.txt'
printf "$sum" >class/late/good-too.txt
printf 'get a\r\nput a\r\nhalt\r\n' >class/wrong.txt
printf 'jmp 0000' >class/endless.txt
printf 'div 0001\r\n0' >class/fails.txt
printf 'halt' >class/=cmd.txt
head -c 9999 /dev/zero | tr '\0' h >class/too-large.txt
printf 'halt' >class/.hidden
printf '# 和\nsteps 5000\ncase 3と4\nget 3 4\nput 7\ncase 負\nget -5 2\nput -3\n' >sum.txt
printf 'case a\nput seven\n' >bad.txt

cases=(
    "--csv OUT/class.csv --junit OUT/class.xml sum.txt class"
    "--quiet --shard 2/3 --csv OUT/shard.csv sum.txt class"
    "sum.txt class/good.txt class/late"
    "sum.txt class/missing.txt"
    "bad.txt class"
    "--shard 4/3 sum.txt class"
)
failures=0
for entry in "${cases[@]}"; do
    read -r -a linux_args <<<"${entry//OUT/linux}"
    read -r -a windows_args <<<"${entry//OUT/windows}"
    set +e
    timeout 60 "$linux" "${linux_args[@]}" >linux.out 2>linux.err
    linux_code=$?
    timeout 120 wine "$windows" "${windows_args[@]}" >windows.out 2>windows.err
    windows_code=$?
    set -e
    if [[ $linux_code -ne $windows_code ]] || ! cmp -s linux.out windows.out || ! cmp -s linux.err windows.err; then
        echo "DIFFERS: tavlo-check $entry (exit $linux_code on Linux, $windows_code on Windows)"
        diff linux.out windows.out || true
        diff linux.err windows.err || true
        failures=$((failures + 1))
    fi
done
for report in class.csv class.xml shard.csv; do
    if ! cmp -s "linux/$report" "windows/$report"; then
        echo "DIFFERS: $report"
        diff "linux/$report" "windows/$report" || true
        failures=$((failures + 1))
    fi
done
echo "${#cases[@]} runs compared, $failures differ"
[[ $failures -eq 0 ]]
