#!/usr/bin/env bash
# The shipped database, as built, answers through zelkova-lookup: a few
# numbers of every kind, and each number written the ways people write it.
set -u
lookup=$1 dbc=$2 dir=$3
fail=0
check() {  # name expected actual
  if [[ "$2" != "$3" ]]; then
    echo "FAIL $1"; echo "  expected: $(printf %q "$2")"; echo "  actual:   $(printf %q "$3")"; fail=1
  fi
}
ask() { "$lookup" --appdir "$dir" --user /dev/null "$@"; }

title=$("$dbc" dump "$dir/86.dat" | head -n 1)
[[ "$title" == ";中国大陆号码归属地 "* ]] || { echo "FAIL title: $title"; fail=1; }

while IFS='|' read -r name number expected; do
  check "$name" "$expected" "$(ask "$number")"
done <<'CASES'
mobile with city|13912345678|江苏省常州市 中国移动
municipality|13800138000|北京市 中国移动
mobile 17x|17612345678|重庆市 中国联通
carrier only, from the segment list|14912345678|中国电信
carrier only, from libphonenumber|19912345678|中国电信
broadcast network|19212345678|中国广电
unallocated segment|15412345678|
three-digit code, 8-digit number|02012345678|广东省广州市
three-digit code while typing|020|广东省广州市
four-digit code, 7-digit number|07551234567|广东省深圳市
four-digit code, 8-digit number|075512345678|广东省深圳市
code of several cities: its main city|02412345678|辽宁省沈阳市
code of a renamed city|07101234567|湖北省襄阳市
code listing a former name twice|0710|湖北省襄阳市
code of an upgraded prefecture|08561234567|贵州省铜仁市
code listing a prefecture and a county|08921234567|西藏自治区日喀则市
code of a merged city|06341234567|山东省济南市
misspelt city in a list|07311234567|湖南省长沙市
autonomous region in full|07711234567|广西壮族自治区南宁市
mobile of a renamed city|13035201234|湖北省襄阳市 中国联通
mobile of a merged city|13002761234|山东省济南市 中国联通
abroad with +|+442079460000|英国
abroad with 00|00442079460000|英国
abroad while typing|+44|英国
shared code, region by leading digits|+441624123456|马恩岛
shared code, region by its number patterns|+441481256789|根西岛
+1 by area code: United States|+12025550123|美国
+1 by area code: Canada|+14165550123|加拿大
+1 by area code: Jamaica|+18765551234|牙买加
+7 by leading digits: Kazakhstan|+77012345678|哈萨克斯坦
+7 otherwise Russia|+74951234567|俄罗斯
Hong Kong|+85291234567|中国香港
Macau|0085361234567|中国澳门
Taiwan|+886212345678|中国台湾
code stored by a shorter prefix|03351234567|河北省秦皇岛市
code libphonenumber lacks|05671234567|安徽省亳州市
identity card|320102199001011234|江苏省南京市玄武区
identity card, municipality|110105198001011234|北京市朝阳区
identity card, retired code|110103198001011234|北京市崇文区
identity card, county under a province|429004199001011234|湖北省仙桃市
CASES

for written in +8613912345678 008613912345678 1795113912345678 17951013912345678 013912345678; do
  check "written as $written" "江苏省常州市 中国移动" "$(ask "$written")"
done
check "fixed line after +86" "广东省深圳市" "$(ask +8675512345678)"
check "fixed line after 0086" "北京市" "$(ask 00861012345678)"
exit $fail
