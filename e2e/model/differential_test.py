"""Runs the built whfix and evfix on thousands of random databases and
conversion files and compares every byte they write (console, new.pgn,
troubles.txt) with the model in velmora_model.py.

usage: differential_test.py WHFIX EVFIX [CASES] [SEED]"""

import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velmora_model as model  # noqa: E402

ABBREVIATIONS = [b"XY", b"ABC", b"QR", b"", b"ABCD", b"xy", b"Q", b"\xc4\xd6", b"A\tB"]
NAMES = [b"Example Chess Review", b"Alpha Bulletin", b"", b"Quiet Review",
         b"A name of a source that runs on well beyond the limit of forty bytes",
         "Шахматы в СССР".encode(), b"n" * 149 + "é".encode(), b"n" * 148 + "€".encode() + b"x",
         "€".encode() * 51, b"n" * 147 + "😀".encode(), b"n" * 149 + b"\xc3\xc3\xa9",
         b"\xe9" * 160]
EVENT_TOKENS = [b"XY", b"ABC", b"QR", b"QQ", b"xy", b"ABCD", b"ABCDE", b"#12", b"-3", b"XY#12",
                b"ABC-7", b"X-Y#12345", b"#-", b"1-2.p", b"2.c", b"1.hm", b"10.p", b"1.P",
                b"3.C", b"{a}", b"@b", b"{after", b"correction}", b"a#{b", b"XY#3.p", b".h",
                b"-", b"#", b".c", b".p", b".hm"]
WHITE_TOKENS = [b"Alpha,", b"Alpha", b"B.", b"GammaCD", b"Delta", b"XYZ", b"C.", b"GammaD.E.",
                b"GammaCd", b"Alpha,,", b"Gamma,CD", b"Alpha_Gamma,", b"B._CD", b",", b"a",
                b"O'NeilAB", b"\xc4\xe9Z", "Брон,".encode(), "В.А.".encode(),
                "СтукановскийВ".encode(), "ChXé".encode(), "СычовВП".encode(), "é".encode(),
                "AB€".encode(), "x😀".encode(), b"a\xed\xa0\x80", b"aB\x80", b"\xd0",
                b"a\xc0\x80", b"Ab\xc9"]
PREFIXES = [b"[Event ", b"[White ", b"[Event ", b"[White ", b"[event ", b" [Event ", b"[Event",
            b"[WhiteTitle ", b"[EventDate ", b"[Black ", b""]
ODD_BYTES = [b"\x00", b"\t", b"\x01", b"\x7f", b"\xff", b"\xa0", b"\n", b"\x1f", b"\\\"", b"\""]
ENDS = [b"\r\n"] * 12 + [b"\r", b"\n", b"\r\r\n", b""]
# The line ends of a file whose first line end is a lone LF.
LF_ENDS = [b"\n"] * 12 + [b"\r", b"\r\n", b"\n\r", b""]


def random_value(rng, tokens):
    parts = []
    for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 4, 6])):
        token = rng.choice(tokens)
        if rng.random() < 0.1:
            token += rng.choice(ODD_BYTES)
        parts.append(token)
    separators = [rng.choice([b" ", b" ", b"  ", b"\t ", b" \x01 "]) for _ in parts]
    value = b"".join(p + s for p, s in zip(parts, separators)).rstrip(b" ")
    if rng.random() < 0.1:
        value = b"  " + value + b"  "
    return value


def random_line(rng):
    prefix = rng.choice(PREFIXES)
    tokens = WHITE_TOKENS if prefix.startswith(b"[White") else EVENT_TOKENS
    value = random_value(rng, tokens)
    shape = rng.random()
    if shape < 0.8:
        line = prefix + b'"' + value + b'"]'
    elif shape < 0.85:
        line = prefix + value + b"]"
    elif shape < 0.9:
        line = prefix + b'"' + value
    elif shape < 0.95:
        line = prefix + b'"' + value + b'"] '
    else:
        line = b"1.e4 " + value + b" *"
    if rng.random() < 0.002:
        line += b"L" * rng.randint(100000, 300000)
    return line


def random_database(rng):
    lines = rng.choice([0, 1, 3, 10, 40, 200])
    if rng.random() < 0.03:
        lines = rng.choice([999, 1000, 2001])
    ends = LF_ENDS if rng.random() < 0.3 else ENDS
    data = b"".join(random_line(rng) + rng.choice(ends) for _ in range(lines))
    if rng.random() < 0.05:
        cut = rng.randint(0, len(data))
        data = data[:cut] + b"\x1a" + data[cut:]
    return data


def random_table(rng):
    lines = []
    for _ in range(rng.choice([0, 1, 4, 12])):
        kind = rng.random()
        if kind < 0.1:
            lines.append(b"/* a remark " + rng.choice(NAMES))
        elif kind < 0.13:
            lines.append(rng.choice([b"", b"ABCDE Long", b"NoSpaceAtAll", b"XY\tName"]))
        else:
            line = rng.choice(ABBREVIATIONS) + b" " * rng.randint(1, 3) + rng.choice(NAMES)
            if rng.random() < 0.05:
                line += b" /* a remark"
            if rng.random() < 0.05:
                line = b" " + line
            lines.append(line)
    end = rng.choice([b"\r\n"] * 8 + [b"\n", b"\r"])
    return b"".join(line + end for line in lines)


def run_program(path, workdir, database, table):
    with open(os.path.join(workdir, "in.pgn"), "wb") as f:
        f.write(database)
    for name in ("new.pgn", "troubles.txt", "evfix.txt"):
        if os.path.exists(os.path.join(workdir, name)):
            os.remove(os.path.join(workdir, name))
    if table is not None:
        with open(os.path.join(workdir, "evfix.txt"), "wb") as f:
            f.write(table)
    done = subprocess.run([path, "in.pgn"], cwd=workdir, stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)

    def read(name):
        full = os.path.join(workdir, name)
        if not os.path.exists(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    if read("in.pgn") != database:
        raise AssertionError("the input file was changed")
    return done.returncode, done.stdout, read("new.pgn"), read("troubles.txt")


def without_title(console):
    return console.split(b"\r\n", 1)[1] if b"\r\n" in console else console


def main():
    whfix, evfix = sys.argv[1], sys.argv[2]
    cases = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 20261212
    rng = random.Random(seed)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for case in range(cases):
            program = "whfix" if case % 2 == 0 else "evfix"
            database = random_database(rng)
            table = random_table(rng) if program == "evfix" else None
            status, console, new_pgn, troubles = run_program(
                whfix if program == "whfix" else evfix, workdir, database, table)
            want_console, want_new, want_troubles = model.run(program, database, table)
            problems = []
            if status != 0:
                problems.append("exit status %d" % status)
            if without_title(console) != without_title(want_console):
                problems.append("console %r, model %r" % (console[-300:], want_console[-300:]))
            if new_pgn != want_new:
                problems.append("new.pgn differs")
            if program == "evfix" and troubles != want_troubles:
                problems.append("troubles.txt %r, model %r" % ((troubles or b"")[:300], (want_troubles or b"")[:300]))
            if problems:
                failed += 1
                if failed <= 5:
                    print("case %d (%s, seed %d): %s" % (case, program, seed, "; ".join(problems)))
                    print("  database %r" % database[:400])
                    if table is not None:
                        print("  evfix.txt %r" % table[:400])
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
