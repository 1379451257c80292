#!/usr/bin/python3
"""Turns the tables of data/ into the source of the shipped database.

    make_source.py OUTDIR

writes OUTDIR/86.txt, the lines of "86.dat" before scrambling (compiled by
`zelkova-dbc build 86.txt 86.dat`), and OUTDIR/86mobile.tsv, the mobile
records by name (packed by `zelkova-dbc records 86.txt 86mobile.tsv
86mobile.bin`). Reads only committed tables: no network, no npm.
"""

import os
import sys

import tables

TITLE = "中国大陆号码归属地"
RECORD_FILE = "86mobile.bin"
MOBILE_LENGTH = 11
IDCARD_LENGTH = 18
RECORD_TABLE_COLUMNS = ["first", "last", "province", "city", "card"]


def bits_for(count):
    """Bits that hold every index 0..count (0 is "no name")."""
    return max(1, count.bit_length())


def card_name(carrier, after_place):
    # Names are joined without separators: a carrier after a place reads
    # "江苏省南京市 中国移动", a carrier alone reads "中国移动".
    return " " + carrier if after_place else carrier


def build(directory=tables.HERE):
    tables.check_all(directory)
    mobile = [r for _, r in tables.read_table("mobile.tsv", directory)]
    areas = [r for _, r in tables.read_table("areacodes.tsv", directory)]
    cards = [r for _, r in tables.read_table("idcard.tsv", directory)]
    abroad = [r for _, r in tables.read_table("abroad.tsv", directory)]
    sources = [r for _, r in tables.read_table("sources.tsv", directory)]

    provinces = sorted({r["province"] for r in mobile if r["province"]})
    cities = sorted({r["city"] for r in mobile if r["city"]})
    card_names = sorted({card_name(r["carrier"], bool(r["province"])) for r in mobile})
    province_bits = bits_for(len(provinces))
    city_bits = bits_for(len(cities))
    card_bits = bits_for(len(card_names))
    total_bits = province_bits + city_bits + card_bits
    if total_bits > 31:
        raise SystemExit(f"make_source.py: {total_bits} bits do not fit a record")
    record_size = (total_bits + 7) // 8

    # One [binfile] line per run of consecutive allocated blocks, all in one
    # record file: unallocated segments get no line, so numbers there fall
    # through to whatever else matches them.
    runs = []
    for r in mobile:
        first, last = int(r["first"]), int(r["last"])
        if runs and runs[-1][1] == first - 1:
            runs[-1][1] = last
        else:
            runs.append([first, last])
    binfile = []
    offset = 0
    for first, last in runs:
        binfile.append(f"{first}-{last}:{MOBILE_LENGTH}:{RECORD_FILE}:{offset}:"
                       f"{record_size}:{province_bits}:{city_bits}:{card_bits}")
        offset += (last - first + 1) * record_size

    date = max(s["published"] for s in sources)
    lines = [f";{TITLE} {date}",
             "; Sources: " + ", ".join(f"{s['package']} {s['version']}" for s in sources)
             + "; see data/README.md for licences."]
    lines.append("[province]")
    lines += provinces
    lines.append("[city]")
    lines += cities
    lines.append("[card]")
    lines += card_names
    lines.append("[binfile]")
    lines += binfile
    lines.append("[content]")
    for r in areas:
        lines.append(f"{r['prefix']}:{r['total_length']}:{r['province']}{r['city']}")
    for r in abroad:
        lines.append(f"{r['prefix']}:{r['total_length']}:{r['name']}")
    for r in cards:
        lines.append(f"{r['code']}:{IDCARD_LENGTH}:{r['province']}{r['city']}{r['county']}")

    records = ["\t".join(RECORD_TABLE_COLUMNS)]
    for r in mobile:
        records.append("\t".join([r["first"], r["last"], r["province"], r["city"],
                                  card_name(r["carrier"], bool(r["province"]))]))
    return "\n".join(lines) + "\n", "\n".join(records) + "\n"


def main(argv):
    if len(argv) != 2:
        print("usage: make_source.py OUTDIR", file=sys.stderr)
        return 2
    try:
        source, records = build()
    except (tables.TableError, OSError) as e:
        print(f"make_source.py: {e}", file=sys.stderr)
        return 1
    os.makedirs(argv[1], exist_ok=True)
    for name, text in (("86.txt", source), ("86mobile.tsv", records)):
        path = os.path.join(argv[1], name)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
