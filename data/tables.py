"""Reading and checking the source tables of the shipped location database.

Every table in data/ is UTF-8 text, tab-separated, with '#' comment lines, one
header row naming the columns, then data rows. The functions here are shared by
regenerate.py (which writes the tables), make_source.py (which turns them into
the database source that zelkova-dbc compiles) and the table check that runs
in the tests (`python3 data/tables.py check`).
"""

import bisect
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Column names, in file order, of each table.
COLUMNS = {
    "sources.tsv": ["package", "version", "published", "licence", "integrity"],
    "carrier-segments.tsv": ["segment", "carrier", "source"],
    "mobile.tsv": ["first", "last", "province", "city", "carrier"],
    "areacodes.tsv": ["prefix", "total_length", "place", "source"],
    "idcard.tsv": ["code", "province", "city", "county", "source"],
}

MOBILE_FIRST = 1300000
MOBILE_LAST = 1999999


class TableError(Exception):
    """A table breaks one of its rules; the message names file and line."""


def read_table(name, directory=HERE):
    """Returns the rows of data/<name> as (line number, dict) pairs."""
    path = os.path.join(directory, name)
    columns = COLUMNS[name]
    rows = []
    header_seen = False
    with open(path, encoding="utf-8", newline="") as f:
        for number, raw in enumerate(f, 1):
            if not raw.endswith("\n"):
                raise TableError(f"{name}:{number}: last line has no line feed")
            line = raw[:-1]
            if "\r" in line:
                raise TableError(f"{name}:{number}: carriage return in line")
            if line.startswith("#"):
                continue
            fields = line.split("\t")
            if not header_seen:
                if fields != columns:
                    raise TableError(f"{name}:{number}: header must be {columns}")
                header_seen = True
                continue
            if len(fields) != len(columns):
                raise TableError(
                    f"{name}:{number}: {len(fields)} fields, expected {len(columns)}")
            rows.append((number, dict(zip(columns, fields))))
    if not header_seen:
        raise TableError(f"{name}: no header row")
    return rows


def write_table(name, comments, rows, directory=HERE):
    """Writes data/<name>: comment lines, the header, then the rows (dicts)."""
    columns = COLUMNS[name]
    path = os.path.join(directory, name)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for c in comments:
            f.write(f"# {c}\n" if c else "#\n")
        f.write("\t".join(columns) + "\n")
        for row in rows:
            values = [str(row[c]) for c in columns]
            for v in values:
                if "\t" in v or "\n" in v or "\r" in v:
                    raise TableError(f"{name}: field {v!r} holds a separator")
            f.write("\t".join(values) + "\n")


def _fail(name, number, message):
    raise TableError(f"{name}:{number}: {message}")


# Names end up as lines of the database source: nothing that would start a
# comment or a section there, nothing that splits a line.
_BAD_NAME = re.compile(r"^[;\[]|[\x00-\x1f:]")


def _check_name(name, number, column, value, allow_colon=False):
    pattern = r"^[;\[]|[\x00-\x1f]" if allow_colon else _BAD_NAME
    if value and re.search(pattern, value):
        _fail(name, number, f"{column} {value!r} cannot be stored as a name")
    if value != value.strip():
        _fail(name, number, f"{column} {value!r} has surrounding blanks")


def check_segments(rows, name="carrier-segments.tsv"):
    seen = {}
    for number, r in rows:
        seg = r["segment"]
        if not re.fullmatch(r"1[3-9]\d{1,5}", seg):
            _fail(name, number, f"segment {seg!r} is not 3-7 digits in 13x-19x")
        for other in seen:
            if seg.startswith(other) or other.startswith(seg):
                _fail(name, number, f"segment {seg} overlaps segment {other} "
                      f"(line {seen[other]})")
        if not r["carrier"] or not r["source"]:
            _fail(name, number, "carrier and source are required")
        _check_name(name, number, "carrier", r["carrier"])
        seen[seg] = number
    keys = [r["segment"] for _, r in rows]
    if keys != sorted(keys):
        _fail(name, rows[0][0] if rows else 0, "segments are not sorted")


def check_mobile(rows, segments, name="mobile.tsv"):
    """Sorted, non-overlapping 7-digit ranges inside allocated segments, each
    with a carrier; a city never without its province."""
    # The allocated blocks as sorted, merged (first, last) intervals.
    allocated = []
    for seg in sorted(r["segment"] for _, r in segments):
        scale = 10 ** (7 - len(seg))
        lo, hi = int(seg) * scale, (int(seg) + 1) * scale - 1
        if allocated and lo == allocated[-1][1] + 1:
            allocated[-1] = (allocated[-1][0], hi)
        else:
            allocated.append((lo, hi))
    previous_last = MOBILE_FIRST - 1
    for number, r in rows:
        first, last = r["first"], r["last"]
        if not (re.fullmatch(r"\d{7}", first) and re.fullmatch(r"\d{7}", last)):
            _fail(name, number, "first and last must be 7 digits")
        a, b = int(first), int(last)
        if not (MOBILE_FIRST <= a <= b <= MOBILE_LAST):
            _fail(name, number, f"range {first}-{last} is empty or outside "
                  f"{MOBILE_FIRST}-{MOBILE_LAST}")
        if a <= previous_last:
            _fail(name, number, f"range {first}-{last} is out of order or overlaps")
        previous_last = b
        if not r["carrier"]:
            _fail(name, number, "every allocated block needs its carrier")
        if r["city"] and not r["province"]:
            _fail(name, number, "city without province")
        for column in ("province", "city", "carrier"):
            _check_name(name, number, column, r[column])
        i = bisect.bisect_right(allocated, (a, MOBILE_LAST)) - 1
        if i < 0 or b > allocated[i][1]:
            _fail(name, number, f"range {first}-{last} runs outside the allocated segments")


def check_areacodes(rows, name="areacodes.tsv"):
    previous = ""
    for number, r in rows:
        prefix, total = r["prefix"], r["total_length"]
        if not re.fullmatch(r"0[1-9]\d{1,2}", prefix):
            _fail(name, number, f"prefix {prefix!r} is not 0 and 2-3 digits")
        expected = "11" if re.fullmatch(r"0(10|2\d)", prefix) else "12"
        if total != expected:
            _fail(name, number, f"total length of {prefix} must be {expected}")
        if prefix <= previous:
            _fail(name, number, f"prefix {prefix} is out of order or repeated")
        if previous and prefix.startswith(previous):
            _fail(name, number, f"prefix {prefix} lies under {previous}")
        previous = prefix
        if not r["place"] or not r["source"]:
            _fail(name, number, "place and source are required")
        _check_name(name, number, "place", r["place"])


def check_idcard(rows, name="idcard.tsv"):
    previous = ""
    for number, r in rows:
        code = r["code"]
        if not re.fullmatch(r"[1-9]\d{5}", code):
            _fail(name, number, f"code {code!r} is not 6 digits")
        if code <= previous:
            _fail(name, number, f"code {code} is out of order or repeated")
        previous = code
        if not (r["province"] or r["city"] or r["county"]):
            _fail(name, number, "no place")
        if not r["source"]:
            _fail(name, number, "source is required")
        for column in ("province", "city", "county"):
            _check_name(name, number, column, r[column])


def check_all(directory=HERE):
    """Reads and checks every table; returns a dict of counts."""
    segments = read_table("carrier-segments.tsv", directory)
    check_segments(segments)
    mobile = read_table("mobile.tsv", directory)
    check_mobile(mobile, segments)
    areas = read_table("areacodes.tsv", directory)
    check_areacodes(areas)
    cards = read_table("idcard.tsv", directory)
    check_idcard(cards)
    read_table("sources.tsv", directory)
    blocks = sum(int(r["last"]) - int(r["first"]) + 1 for _, r in mobile)
    with_city = sum(int(r["last"]) - int(r["first"]) + 1
                    for _, r in mobile if r["province"])
    return {
        "segments": len(segments),
        "mobile ranges": len(mobile),
        "mobile blocks": blocks,
        "mobile blocks with a place": with_city,
        "mobile blocks with only a carrier": blocks - with_city,
        "area codes": len(areas),
        "identity-card codes": len(cards),
    }


def main(argv):
    if len(argv) != 2 or argv[1] != "check":
        print("usage: tables.py check", file=sys.stderr)
        return 2
    try:
        counts = check_all()
    except (TableError, OSError) as e:
        print(f"tables.py: {e}", file=sys.stderr)
        return 1
    for k, v in counts.items():
        print(f"{k}: {v}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
