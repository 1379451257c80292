#!/usr/bin/env bash
# Drives zelkova-dbc and zelkova-lookup the way scripts use them.
set -u
dbc=$1 lookup=$2 sample=$3
source "$(dirname "$0")/check.sh"

cat > "$work/src.txt" <<'SRC'
;测试库
[province]
江苏省
[card]
 中国移动
[content]
010:11:北京
0755:12:广东深圳
07551:12:深圳南山
[binfile]
1390000-1399999:11:m.bin:0:4:8:0:8
SRC
printf '\001\001\000\000%.0s' $(seq 10000) > "$work/m.bin"
"$dbc" build "$work/src.txt" "$work/86.dat"; check "build status" 0 $?
check "dump round trip" "$(cat "$work/src.txt")" "$("$dbc" dump "$work/86.dat")"

# A refused line names file and line.
printf ';t\n[Content]\n' > "$work/bad.txt"
msg=$("$dbc" build "$work/bad.txt" "$work/bad.dat" 2>&1); status=$?
check "refusal status" 1 $status
check "refusal message" "$work/bad.txt:2: unknown section header" "${msg%% (*}"
[[ -e "$work/bad.dat" ]] && { echo "FAIL refused build left a file"; fail=1; }

check "arguments" $'北京\n江苏省 中国移动' "$("$lookup" --appdir "$work" 01012345678 13912345678)"
check "stdin, unknown and crlf lines" $'广东深圳\n\n深圳南山' \
  "$(printf '0755\r\n999\n075512345678\n' | ZELKOVA_HOME="$work" "$lookup")"
check "all matches persist while typing" $'12\t广东深圳\n\n12\t广东深圳' \
  "$(printf '0755\n07551\n' | "$lookup" --appdir "$work" --all)"

# Numbers as people write them, and as given with --exact.
check "written numbers" $'江苏省 中国移动\n北京\n江苏省 中国移动\n江苏省 中国移动' \
  "$("$lookup" --appdir "$work" "139 1234 5678" "(010) 1234-5678" " 13912345678" $'139\t1234-5678')"
check "exact" $'\n北京' "$("$lookup" --appdir "$work" --exact "139 1234 5678" 010)"
check "with number" $'139-1234-5678\t江苏省 中国移动\n0755\t广东深圳\n999\t' \
  "$(printf '139-1234-5678\n0755\r\n999' | "$lookup" --appdir "$work" --with-number)"
check "with number, all" $'0755\t12\t广东深圳' \
  "$(printf '0755\n' | "$lookup" --appdir "$work" --with-number --all)"
# A script that writes one number reads its answer before it writes the next.
coproc LOOKUP { "$lookup" --appdir "$work"; }
echo 010 >&"${LOOKUP[1]}"
read -t 10 -r answer <&"${LOOKUP[0]}" || answer="(no answer within 10 s)"
check "answers as it reads" "北京" "$answer"
exec {LOOKUP[1]}>&-
wait

"$lookup" --appdir "$work/none" 010 > /dev/null 2> "$work/err"; status=$?
check "missing database status" 2 $status
grep -q "cannot load database $work/none/86.dat" "$work/err" || { echo "FAIL missing db message"; fail=1; }

printf '\xff\xfe\r\x00\n\x000\x001\x000\x00:\x001\x001\x00:\x00Y\x00' > "$work/user.dat"
check "user file alone" "Y" "$("$lookup" --db "$work/none.dat" --user "$work/user.dat" 010 2>/dev/null)"

"$lookup" --bogus > /dev/null 2>&1; check "unknown option" 2 $?

# A batch streams through standard input.
out=$(seq 13900000000 13900099999 | "$lookup" --appdir "$work" | sort | uniq -c | tr -s ' ')
check "batch" " 100000 江苏省 中国移动" "$out"
# The sample database, compiled with its record file as a user would.
mkdir "$work/sample"
"$dbc" build "$sample/sample.txt" "$work/sample/86.dat" &&
  "$dbc" records "$sample/sample.txt" "$sample/sample-mobile.tsv" "$work/sample/sample-mobile.bin"
check "sample build" 0 $?
check "sample answers" $'江苏省苏州市 中国移动\n广东省深圳市 中国移动\n广东深圳\n江苏省南京市玄武区\n北京 邮编' \
  "$("$lookup" --appdir "$work/sample" 13856781234 +8613912345678 075588889999 320102198001011234 100000)"
exit $fail
