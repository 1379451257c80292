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
    "areacodes.tsv": "prefix\ttotal_length\tplace\tsource\n"
                     "010\t11\t北京市\tl\n033\t12\t河北省秦皇岛市\tl\n0755\t12\t广东省深圳市\tl\n",
    "idcard.tsv": "code\tprovince\tcity\tcounty\tsource\n"
                  "110000\t北京市\t\t\tp\n110101\t北京市\t\t东城区\tp\n",
}

# name, table, text replaced, replacement, expected "file:line: reason" start
CASES = [
    ("NoTrailingLineFeed", "idcard.tsv", "东城区\tp\n", "东城区\tp", "idcard.tsv:3: last line"),
    ("CarriageReturn", "idcard.tsv", "东城区\tp\n", "东城区\tp\r\n", "idcard.tsv:3: carriage"),
    ("WrongHeader", "mobile.tsv", "carrier\n", "card\n", "mobile.tsv:1: header"),
    ("FieldMissing", "areacodes.tsv", "北京市\tl\n", "北京市\n", "areacodes.tsv:2: 3 fields"),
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
]


class TableRules(unittest.TestCase):
    def write(self, directory, changed=None):
        for name, text in GOOD.items():
            if changed and changed[0] == name:
                self.assertIn(changed[1], text, "fixture does not hold the text to replace")
                text = text.replace(changed[1], changed[2], 1)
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

    def test_case_names_are_unique(self):
        names = [c[0] for c in CASES]
        self.assertEqual(len(names), len(set(names)))


if __name__ == "__main__":
    unittest.main()
