#!/usr/bin/env python3
"""Writes a fixed mix of numbers, one per line, as users and telephones give
them: mobile and fixed-line numbers with and without country and carrier
prefixes, identity cards, postal codes, numbers still being typed, and text
that matches nothing. The same count always gives the same lines, on any
Python, so the answers to them can be compared across builds by checksum.

usage: mixed_numbers.py [COUNT]   (default 100000)
"""
import sys

MASK = (1 << 64) - 1


class SplitMix64:
    """A tiny generator of our own: Python's random module may change its
    algorithms between versions, this never does."""

    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def digits(self, count):
        return "".join(str(self.below(10)) for _ in range(count))

    def pick(self, items):
        return items[self.below(len(items))]


AREA_CODES = ["010", "020", "021", "022", "023", "024", "025", "027", "028", "029",
              "0311", "0335", "0371", "0411", "0512", "0531", "0551", "0567", "0571",
              "0591", "0731", "0755", "0757", "0769", "0851", "0871", "0898", "0931",
              "0991", "0999"]
CARRIERS = ["17951", "17911", "17909", "12593", "10193"]


def mobile(r):
    return "1" + str(3 + r.below(7)) + r.digits(9)


def fixed(r):
    code = r.pick(AREA_CODES)
    return code + str(2 + r.below(8)) + r.digits(7 if len(code) == 3 else 6 + r.below(2))


def identity_card(r):
    region = str(110000 + r.below(550000))
    return region + "19" + r.digits(9) + r.pick(list("0123456789X"))


def one(r):
    kind = r.below(100)
    if kind < 30:
        return mobile(r)
    if kind < 45:
        return fixed(r)
    if kind < 50:
        return "+86" + mobile(r)
    if kind < 53:
        return "+86" + fixed(r)[1:]
    if kind < 56:
        return "0086" + r.pick([mobile, fixed])(r)
    if kind < 61:
        return r.pick(CARRIERS) + r.pick([mobile, fixed])(r)
    if kind < 64:
        return r.pick(CARRIERS) + "0" + mobile(r)
    if kind < 67:
        return "0" + mobile(r)
    if kind < 73:
        return identity_card(r)
    if kind < 77:
        return str(100000 + r.below(900000))  # postal codes
    if kind < 88:
        # A number still being typed: any leading part of the others.
        whole = r.pick([mobile, fixed, identity_card])(r)
        return whole[:1 + r.below(len(whole))]
    if kind < 92:
        return r.digits(20 + r.below(5))  # too long to search
    if kind < 96:
        return r.pick(["400", "800", "955", "106", "00", "12"]) + r.digits(r.below(12))
    # Text that is no number.
    return "".join(r.pick(list("abcxyz+#*09")) for _ in range(1 + r.below(14)))


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    r = SplitMix64(20261213)
    out = sys.stdout
    for _ in range(count):
        out.write(one(r))
        out.write("\n")


if __name__ == "__main__":
    main()
