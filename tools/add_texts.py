#!/usr/bin/env python3
"""Adds or replaces numbered texts in data/roamkit.txt and keeps the file in order.

Usage:
  tools/add_texts.py < new.tsv     lines "number<TAB>German<TAB>English" (UTF-8) are merged in
  tools/add_texts.py --check       checks order, uniqueness and both languages; exit 1 on a fault
  tools/add_texts.py --sort        rewrites the file sorted (after a merge)

The file itself is Windows-1252 with CR LF line ends, as the program reads it.
"""
import os
import sys

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "roamkit.txt")


def load():
    with open(PATH, "rb") as f:
        raw = f.read().decode("cp1252")
    lines = [l.rstrip("\r") for l in raw.split("\n")]
    header = lines[0]
    recs = {}
    dups = []
    order = []
    for l in lines[1:]:
        if not l.strip():
            continue
        num, _, rest = l.partition("\t")
        n = int(num)
        if n in recs and recs[n] != rest:
            dups.append(n)
        recs[n] = rest
        order.append(n)
    return header, recs, dups, order


def save(header, recs):
    out = header + "\r\n" + "".join("%d\t%s\r\n" % (n, recs[n]) for n in sorted(recs))
    with open(PATH, "wb") as f:
        f.write(out.encode("cp1252"))


def main():
    header, recs, dups, order = load()
    if "--check" in sys.argv:
        bad = []
        if dups:
            bad.append("numbers with two different texts: %s" % dups)
        if order != sorted(order) or len(order) != len(set(order)):
            bad.append("numbers not in ascending order or repeated")
        for n, rest in recs.items():
            f = rest.split("\t")
            if len(f) < 2 or not f[0] or not f[1]:
                bad.append("text %d lacks a German or an English text" % n)
            if any("\u00c3" in x for x in f):
                bad.append("text %d looks like UTF-8 read as Windows-1252" % n)
        for b in bad:
            print(b)
        sys.exit(1 if bad else 0)
    if "--sort" in sys.argv:
        save(header, recs)
        return
    for l in sys.stdin.read().splitlines():
        if not l.strip():
            continue
        f = l.split("\t")
        if len(f) != 3:
            sys.exit("need number<TAB>German<TAB>English: %r" % l)
        n = int(f[0])
        if n < 0 or n > 32767:
            sys.exit("text number out of range: %d" % n)
        recs[n] = f[1] + "\t" + f[2]
    save(header, recs)


if __name__ == "__main__":
    main()
