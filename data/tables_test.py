#!/usr/bin/python3
"""The table rules refuse each kind of bad row, naming file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402

GOOD = {
    "sources.tsv": "package\tversion\tpublished\tlicence\tintegrity\n"
                   "p\t1.0\t2026-01-01\tMIT\tsha512-x\n",
    "carrier-segments.tsv": "# hand kept\nsegment\tcarrier\tsource\n"
                            "139\t中国移动\tx\n1530\t中国电信\tx\n1531\t中国电信\tx\n",
    "mobile.tsv": "first\tlast\tprovince\tcity\tcarrier\n"
                  "1390000\t1390009\t江苏省\t南京市\t中国移动\n"
                  "1390010\t1399999\t\t\t中国移动\n"
                  "1530000\t1531999\t北京市\t\t中国电信\n",
    "areacodes.tsv": "prefix\ttotal_length\tprovince\tcity\tsource\n"
                     "010\t11\t北京市\t\tl\n033\t12\t河北省\t秦皇岛市\tl\n0755\t12\t广东省\t深圳市\tl\n",
    "idcard.tsv": "code\tprovince\tcity\tcounty\tsource\n"
                  "110000\t北京市\t\t\tprovince-city-china\n"
                  "110101\t北京市\t\t东城区\tprovince-city-china\n"
                  "110103\t北京市\t\t崇文区\tid-validator\n"
                  "130000\t河北省\t\t\tprovince-city-china\n"
                  "130300\t河北省\t秦皇岛市\t\tprovince-city-china\n"
                  "320000\t江苏省\t\t\tprovince-city-china\n"
                  "320100\t江苏省\t南京市\t\tprovince-city-china\n"
                  "420000\t湖北省\t\t\tprovince-city-china\n"
                  "420600\t湖北省\t襄阳市\t\tprovince-city-china\n"
                  "440000\t广东省\t\t\tprovince-city-china\n"
                  "440300\t广东省\t深圳市\t\tprovince-city-china\n",
    "crosswalk.tsv": "old_code\told_name\tnew_code\tnew_name\tkind\tyear\tsource\n"
                     "420600\t襄樊市\t420600\t襄阳市\trenamed\t2010\ts\n",
    "place-exceptions.tsv": "name\treason\n",
    "abroad.tsv": "prefix\ttotal_length\tregion\tname\tsource\n"
                  "001\t17\tUS\t美国\tl\n001416\t17\tCA\t加拿大\tl\n0044\t17\tGB\t英国\tl\n"
                  "00852\t17\tHK\t中国香港\tl\n",
}

# name, table, text replaced, replacement, expected "file:line: reason" start
CASES = [
    ("NoTrailingLineFeed", "idcard.tsv", "深圳市\t\tprovince-city-china\n",
     "深圳市\t\tprovince-city-china", "idcard.tsv:12: last line"),
    ("CarriageReturn", "idcard.tsv", "东城区\tprovince-city-china\n",
     "东城区\tprovince-city-china\r\n", "idcard.tsv:3: carriage"),
    ("WrongHeader", "mobile.tsv", "carrier\n", "card\n", "mobile.tsv:1: header"),
    ("FieldMissing", "areacodes.tsv", "北京市\t\tl\n", "北京市\t\n", "areacodes.tsv:2: 4 fields"),
    ("SegmentsOverlap", "carrier-segments.tsv", "1530\t", "1390\t", "carrier-segments.tsv:4: "
     "segment 1390 overlaps segment 139"),
    ("SegmentOutside13to19", "carrier-segments.tsv", "1531\t", "1231\t",
     "carrier-segments.tsv:5: segment '1231'"),
    ("SegmentWithoutSource", "carrier-segments.tsv", "1531\t中国电信\tx", "1531\t中国电信\t",
     "carrier-segments.tsv:5: carrier and source"),
    ("MobileOverlap", "mobile.tsv", "1390010\t", "1390009\t", "mobile.tsv:3: range 1390009"),
    ("MobileOutOfOrder", "mobile.tsv", "1530000\t1531999", "1380000\t1389999",
     "mobile.tsv:4: range 1380000-1389999 is out of order"),
    ("MobileInUnallocatedBlock", "mobile.tsv", "1531999", "1532000",
     "mobile.tsv:4: range 1530000-1532000 runs outside"),
    ("MobileWithoutCarrier", "mobile.tsv", "\t\t中国移动", "\t\t", "mobile.tsv:3: every"),
    ("CityWithoutProvince", "mobile.tsv", "江苏省\t南京市", "\t南京市", "mobile.tsv:2: city"),
    ("MobileShortPrefix", "mobile.tsv", "1390000\t", "139000\t", "mobile.tsv:2: first and last"),
    ("NameLikeAComment", "mobile.tsv", "北京市\t\t", ";北京市\t\t", "mobile.tsv:4: province"),
    ("NameWithColon", "mobile.tsv", "南京市", "南京:市", "mobile.tsv:2: city"),
    ("ThreeDigitCodeAsTwelve", "areacodes.tsv", "010\t11", "010\t12",
     "areacodes.tsv:2: total length of 010 must be 11"),
    ("FourDigitCodeAsEleven", "areacodes.tsv", "0755\t12", "0755\t11",
     "areacodes.tsv:4: total length of 0755 must be 12"),
    ("CodeUnderShorterPrefix", "areacodes.tsv", "0755\t", "0335\t",
     "areacodes.tsv:4: prefix 0335 lies under 033"),
    ("CodeWithoutTrunkZero", "areacodes.tsv", "0755\t", "755\t", "areacodes.tsv:4: prefix '755'"),
    ("IdCodeShort", "idcard.tsv", "110101", "11010", "idcard.tsv:3: code '11010'"),
    ("IdCodeRepeated", "idcard.tsv", "110101", "110000", "idcard.tsv:3: code 110000"),
    ("IdWithoutPlace", "idcard.tsv", "北京市\t\t东城区", "\t\t", "idcard.tsv:3: no place"),
    ("FormerCityName", "mobile.tsv", "江苏省\t南京市", "湖北省\t襄樊市",
     "mobile.tsv:2: 湖北省襄樊市 is not a division name of today"),
    ("CityOfAnotherProvince", "mobile.tsv", "江苏省\t南京市", "湖北省\t南京市",
     "mobile.tsv:2: 湖北省南京市 is not"),
    ("ProvinceShortForm", "areacodes.tsv", "河北省\t秦皇岛市", "河北\t秦皇岛市",
     "areacodes.tsv:3: 河北秦皇岛市 is not"),
    ("RetiredCountyCode", "mobile.tsv", "北京市\t\t", "北京市\t崇文区\t",
     "mobile.tsv:4: 北京市崇文区 is not"),
    ("AreaCodeListOfCities", "areacodes.tsv", "\t深圳市", "\t深圳市、东莞市",
     "areacodes.tsv:4: city '深圳市、东莞市' cannot be stored"),
    ("CrosswalkToNoCurrentCity", "crosswalk.tsv", "\t襄阳市\t", "\t襄州市\t",
     "crosswalk.tsv:2: 420600 襄州市 is not a division of today"),
    ("UpgradeKeepingItsCode", "crosswalk.tsv", "renamed", "upgraded",
     "crosswalk.tsv:2: a renamed or misspelt city keeps its code"),
    ("CrosswalkFromCurrentName", "crosswalk.tsv", "\t襄樊市\t", "\t襄阳市\t",
     "crosswalk.tsv:2: 襄阳市 is still"),
    ("CrosswalkWithoutYear", "crosswalk.tsv", "\t2010\t", "\t\t", "crosswalk.tsv:2: year"),
    ("AbroadPrefixOfTheMainland", "abroad.tsv", "0044\t", "0086\t", "abroad.tsv:4: prefix '0086'"),
    ("AbroadPrefixWithoutZeroZero", "abroad.tsv", "0044\t", "44\t", "abroad.tsv:4: prefix '44'"),
    ("AbroadTotalLength", "abroad.tsv", "0044\t17", "0044\t12",
     "abroad.tsv:4: total length of 0044 must be 17"),
    ("AbroadOutOfOrder", "abroad.tsv", "00852\t", "0043\t", "abroad.tsv:5: prefix 0043"),
    ("AbroadWithoutName", "abroad.tsv", "GB\t英国", "GB\t", "abroad.tsv:4: region, name"),
]


class TableRules(unittest.TestCase):
    def write(self, directory, *changes):
        for name, text in GOOD.items():
            for table, old, new in changes:
                if table == name:
                    self.assertIn(old, text, "fixture does not hold the text to replace")
                    text = text.replace(old, new, 1)
            with open(os.path.join(directory, name), "w", encoding="utf-8", newline="") as f:
                f.write(text)

    def test_good_tables_pass(self):
        with tempfile.TemporaryDirectory() as d:
            self.write(d)
            counts = tables.check_all(d)
        self.assertEqual(counts["mobile blocks"], 10000 + 2000)
        self.assertEqual(counts["mobile blocks with a place"], 10 + 2000)

    def test_bad_rows_are_refused_with_their_line(self):
        for name, table, old, new, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as d:
                self.write(d, (table, old, new))
                with self.assertRaises(tables.TableError) as caught:
                    tables.check_all(d)
                self.assertTrue(str(caught.exception).startswith(expected),
                                str(caught.exception))

    def test_listed_exception_allows_a_name(self):
        with tempfile.TemporaryDirectory() as d:
            self.write(d, ("mobile.tsv", "江苏省\t南京市", "江苏省\t测试市"),
                       ("place-exceptions.tsv", "reason\n", "reason\n测试市\twhy\n"))
            tables.check_all(d)

    def test_case_names_are_unique(self):
        names = [c[0] for c in CASES]
        self.assertEqual(len(names), len(set(names)))


# The shipped crosswalk and division names: libphonenumber's place text ->
# the name of today. name, text, expected (province, city)
NAMED_AS_TODAY = [
    ("Current", "江苏省南京市", ("江苏省", "南京市")),
    ("RegionInFull", "广西南宁市", ("广西壮族自治区", "南宁市")),
    ("MunicipalityWithoutShi", "天津", ("天津市", "")),
    ("RenamedByCode", "湖北省襄樊市", ("湖北省", "襄阳市")),
    ("UpgradedPrefecture", "贵州省铜仁地区", ("贵州省", "铜仁市")),
    ("UpgradedInRegion", "西藏那曲地区", ("西藏自治区", "那曲市")),
    ("Merged", "山东省莱芜市", ("山东省", "济南市")),
    ("SplitToFormerSeat", "安徽省巢湖市", ("安徽省", "合肥市")),
    ("Misspelt", "湖南省株州市", ("湖南省", "株洲市")),
    ("CodeListingFormerNameTwice", "湖北省襄樊市、襄樊市", ("湖北省", "襄阳市")),
    ("CodeListingMisspeltCity", "湖南省长沙市、湘潭市、株州市", ("湖南省", "长沙市")),
    ("CodeListingPrefectureAndCounty", "西藏日喀则地区、仲巴县", ("西藏自治区", "日喀则市")),
    ("CountyDirectlyUnderRegion", "西藏索县", ("西藏自治区", "索县")),
]


class ShippedNames(unittest.TestCase):
    def test_places_are_named_as_today(self):
        names = tables.read_names()
        for name, text, expected in NAMED_AS_TODAY:
            with self.subTest(name):
                got = names.of_text(text)
                self.assertEqual(got, expected)
                self.assertTrue(names.is_current(*got))

    def test_unknown_province_is_refused(self):
        with self.assertRaises(ValueError):
            tables.read_names().of_text("火星省某市")


if __name__ == "__main__":
    unittest.main()
