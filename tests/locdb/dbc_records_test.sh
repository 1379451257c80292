#!/usr/bin/env bash
# zelkova-dbc records and stats, driven as the data build drives them.
set -u
dbc=$1 lookup=$2
source "$(dirname "$0")/check.sh"

cat > "$work/src.txt" <<'SRC'
;测试 2026
[province]
江苏省
[city]
南京市
[card]
 中国移动
中国移动
[binfile]
1390000-1390009:11:m.bin:0:3:4:4:4
[content]
010:11:北京
SRC
printf 'first\tlast\tprovince\tcity\tcard\n1390000\t1390004\t江苏省\t南京市\t 中国移动\n1390005\t1390005\t\t\t中国移动\n' \
  > "$work/m.tsv"
"$dbc" records "$work/src.txt" "$work/m.tsv" "$work/m.bin"; check "records status" 0 $?
check "record file size" 31 "$(stat -c %s "$work/m.bin")"
"$dbc" build "$work/src.txt" "$work/86.dat"
check "answers" $'江苏省南京市 中国移动\n中国移动\n' \
  "$("$lookup" --appdir "$work" 13900041234 13900051234 13900061234)"$'\n'
check "stats" "86.dat: $(stat -c %s "$work/86.dat") bytes" "$("$dbc" stats "$work/86.dat" | tail -n 1)"
check "stats records" "m.bin: 31 bytes; records with a city 5, with a province only 0, with only a carrier 1, with no name 4, unreadable 0" \
  "$("$dbc" stats "$work/86.dat" | grep '^m.bin')"

# Refusals name the file and line at fault and leave no file behind.
printf 'first\tlast\tprovince\tcity\tcard\n1390000\t1390000\t江苏省\t苏州市\t\n' > "$work/bad.tsv"
mkdir "$work/x"
msg=$("$dbc" records "$work/src.txt" "$work/bad.tsv" "$work/x/m.bin" 2>&1); status=$?
check "table refusal status" 1 $status
check "table refusal" "$work/bad.tsv:2: city \"苏州市\" is not a line of the source's [city]" "$msg"
[[ -e "$work/x/m.bin" ]] && { echo "FAIL refused records left a file"; fail=1; }
sed 's/:3:4:4:4$/:1:4:4:4/' "$work/src.txt" > "$work/narrow.txt"
msg=$("$dbc" records "$work/narrow.txt" "$work/m.tsv" "$work/x/m.bin" 2>&1)
check "layout refusal" "$work/narrow.txt:10: the bit widths (12) do not fit a record of 1 bytes read as 4" "$msg"
msg=$("$dbc" records "$work/src.txt" "$work/m.tsv" "$work/other.bin" 2>&1)
check "unknown record file" "$work/src.txt:0: no [binfile] line names other.bin" "$msg"
exit $fail
