#!/usr/bin/env python3
"""Writes unicode_capitals.inc: the code points of the Unicode general
categories Lu (uppercase letter) and Lt (titlecase letter), which InitialsStart
counts as capitals, as ranges for a binary search.

    python3 core/text/unicode_capitals.py [UnicodeData.txt] > core/text/unicode_capitals.inc
    python3 core/text/unicode_capitals.py --check core/text/unicode_capitals.inc [UnicodeData.txt]

The table is made once from the Unicode Character Database of Debian's
unicode-data package and checked in, so that a build needs no data package;
--check makes it again and compares (status 0 same, 1 different, 77 no data).
"""
import sys

DEFAULT_DATA = "/usr/share/unicode/UnicodeData.txt"
WANTED = ("Lu", "Lt")


def capitals(path):
    points = []
    first = None
    with open(path, encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = code
                continue
            start = first if name.endswith(", Last>") else code
            first = None
            if category in WANTED:
                points.extend(range(start, code + 1))
    return points


def version(path):
    # The ReadMe beside UnicodeData.txt names the version; DerivedAge.txt's
    # first line does too ("# DerivedAge-15.0.0.txt").
    folder = path.rsplit("/", 1)[0] if "/" in path else "."
    try:
        with open(folder + "/DerivedAge.txt", encoding="utf-8") as age:
            head = age.readline().strip()
        return head.removeprefix("# DerivedAge-").removesuffix(".txt")
    except OSError:
        return "unknown"


def ranges(points):
    # Runs of code points a step of 1 or 2 apart: Latin and Cyrillic capitals
    # alternate with their small letters in long runs.
    out = []
    i = 0
    while i < len(points):
        j = i
        step = points[i + 1] - points[i] if i + 1 < len(points) else 1
        if step not in (1, 2):
            step = 1
        while j + 1 < len(points) and points[j + 1] - points[j] == step:
            j += 1
        out.append((points[i], points[j], step))
        i = j + 1
    return out


def table(path):
    points = capitals(path)
    lines = [
        "// unicode_capitals.inc: made by unicode_capitals.py from the Unicode",
        f"// Character Database {version(path)}; do not edit. The code points of the",
        "// general categories Lu and Lt, as {first, last, step}: every step-th code",
        f"// point from first to last. {len(points)} code points.",
    ]
    for first, last, step in ranges(points):
        lines.append(f"{{0x{first:04X}, 0x{last:04X}, {step}}},")
    return "\n".join(lines) + "\n"


def main(argv):
    check = argv[:1] == ["--check"]
    kept = argv[1] if check else None
    if check:
        argv = argv[2:]
    data = argv[0] if argv else DEFAULT_DATA
    try:
        made = table(data)
    except OSError as error:
        print(f"unicode_capitals.py: cannot read {data}: {error.strerror}", file=sys.stderr)
        return 77
    if not check:
        sys.stdout.write(made)
        return 0
    with open(kept, encoding="utf-8") as file:
        if file.read() == made:
            return 0
    print(f"{kept} differs from the table made from {data}; make it again", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
