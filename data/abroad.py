"""Prefixes of numbers from abroad (00 + country calling code ...) and the
country or region each belongs to, from libphonenumber's metadata as Debian's
python3-phonenumbers carries it, named in Chinese from CLDR.

Where several regions share a calling code, libphonenumber tells them apart
in two ways, and so does this module: a region with leading digits (+1 268
Antigua, +7 7 Kazakhstan) owns the prefixes those digits spell; a region
without them (+1 Canada, +44 Guernsey) owns the numbers its own number
patterns accept, found here by asking libphonenumber which region a set of
sample numbers under each prefix belongs to. The code's main region answers
for everything else.
"""

import itertools
import re

import phonenumbers
from phonenumbers import PhoneNumber
from phonenumbers.phonemetadata import PhoneMetadata

PHONENUMBERS_VERSION = "8.12.57"
MAINLAND = 86
NON_GEOGRAPHIC = "001"
# Mainland usage for the names CLDR gives as 中国香港特别行政区, 中国澳门特别行政区, 台湾.
MAINLAND_NAMES = {"HK": "中国香港", "MO": "中国澳门", "TW": "中国台湾"}
# Leading digits are spelled out up to this many digits (the longest in the
# metadata has five: +39 06698, +44 74576).
LEADING_DIGITS_MAX = 5
# Regions without leading digits are probed at this depth of national digits,
# deeper only under a prefix whose samples belong to more than one region.
PROBE_DEPTH = {1: 3}
PROBE_DEFAULT_DEPTH = 4
PROBE_MAX_DEPTH = 6
PROBE_TAILS = ("5555555555", "2345678901", "8765432109")


def check_version():
    if phonenumbers.__version__ != PHONENUMBERS_VERSION:
        raise SystemExit(f"regenerate.py: python3-phonenumbers {phonenumbers.__version__}, "
                         f"expected the pinned {PHONENUMBERS_VERSION}")


def spell_leading_digits(pattern):
    """The shortest digit strings that match `pattern` whole: every number
    starting with one of them, and no other, has these leading digits."""
    regex = re.compile(pattern)
    found = []
    for length in range(1, LEADING_DIGITS_MAX + 1):
        for digits in itertools.product("0123456789", repeat=length):
            s = "".join(digits)
            if regex.fullmatch(s) and not any(s.startswith(f) for f in found):
                found.append(s)
    if not found:
        raise SystemExit(f"regenerate.py: leading digits {pattern!r} spell no prefix")
    return found


def _region_of(code, national):
    number = PhoneNumber(country_code=code, national_number=int(national))
    if national.startswith("0"):
        number.italian_leading_zero = True
        number.number_of_leading_zeros = len(national) - len(national.lstrip("0"))
    return phonenumbers.region_code_for_number(number)


def _probe(code, prefix, lengths, probed):
    """The probed regions libphonenumber gives sample numbers under `prefix`
    (any other region counts as the main one, None)."""
    seen = set()
    for length in lengths:
        if length <= len(prefix):
            continue
        for first in "0123456789":
            for tail in PROBE_TAILS:
                national = (prefix + first + tail)[:length]
                region = _region_of(code, national)
                if region is not None:
                    seen.add(region if region in probed else None)
    return seen


def probe_regions(code, probed):
    """{national prefix: region} for the regions in `probed` (those without
    leading digits), refined where a prefix's samples disagree."""
    # Fixed lines and mobiles: the numbers people are called from.
    lengths = set()
    for region in probed:
        metadata = PhoneMetadata.metadata_for_region(region)
        for desc in (metadata.fixed_line, metadata.mobile):
            lengths.update(desc.possible_length or metadata.general_desc.possible_length)
    lengths = sorted(lengths)
    out = {}

    def visit(prefix):
        seen = _probe(code, prefix, lengths, probed)
        if len(seen) > 1 and len(prefix) < PROBE_MAX_DEPTH:
            for d in "0123456789":
                visit(prefix + d)
            return
        owner = next(iter(seen)) if len(seen) == 1 else None
        if owner is not None:
            out[prefix] = owner

    depth = PROBE_DEPTH.get(code, PROBE_DEFAULT_DEPTH)
    for digits in itertools.product("0123456789", repeat=depth):
        visit("".join(digits))
    return out


def territory_names(territories):
    """CLDR's zh territory names, with the mainland's usage where it differs."""
    names = {k: v for k, v in territories.items() if "-alt-" not in k}
    names.update(MAINLAND_NAMES)
    return names


def build(territories, source):
    """abroad.tsv's rows: every calling code but 86 and the non-geographic
    ones, as 00 + code (the main region) and 00 + code + the prefixes of the
    regions that share it."""
    check_version()
    names = territory_names(territories)
    rows = {}

    def add(prefix, region):
        if region not in names:
            raise SystemExit(f"regenerate.py: CLDR has no zh name for region {region}")
        if prefix in rows and rows[prefix]["region"] != region:
            raise SystemExit(f"regenerate.py: prefix {prefix} is both "
                             f"{rows[prefix]['region']} and {region}")
        rows[prefix] = {"prefix": prefix, "total_length": 17, "region": region,
                        "name": names[region], "source": source}

    for code, regions in sorted(phonenumbers.COUNTRY_CODE_TO_REGION_CODE.items()):
        if code == MAINLAND or NON_GEOGRAPHIC in regions:
            continue
        head = "00" + str(code)
        add(head, regions[0])
        probed = []
        for region in regions[1:]:
            digits = PhoneMetadata.metadata_for_region(region).leading_digits
            if digits:
                for p in spell_leading_digits(digits):
                    add(head + p, region)
            else:
                probed.append(region)
        if probed:
            for p, region in probe_regions(code, probed).items():
                add(head + p, region)
    return [rows[k] for k in sorted(rows)]
