"""Runs the built whfix and evfix on thousands of random databases and
conversion files and compares every byte they give (exit status, console,
new.pgn, troubles.txt) with the model in velmora_model.py. It also checks
that every rewritten tag value in new.pgn is a valid PGN string.

usage: differential_test.py [--plain] WHFIX EVFIX [CASES] [SEED]

--plain generates only files that the rules for lone LF, Ctrl-Z, the byte
order mark, blanks after a tag line, escapes and message stops leave alone:
line ends CR LF and lone CR, Ctrl-Z bytes at the very end alone, no byte
order mark, nothing after the closing "] of a tag line, no quote or backslash
in a tag value or full name, and no missing or bad file. It helps to tell a
fault in those rules from one elsewhere."""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velmora_model as model  # noqa: E402

ABBREVIATIONS = [b"XY", b"ABC", b"QR", b"", b"ABCD", b"xy", b"Q", b"\xc4\xd6", b"A\tB",
                 b'"Q"', b"A\\B", b"XY\\"]
NAMES = [b"Example Chess Review", b"Alpha Bulletin", b"", b"Quiet Review",
         b"A name of a source that runs on well beyond the limit of forty bytes",
         "Шахматы в СССР".encode(), b"n" * 149 + "é".encode(), b"n" * 148 + "€".encode() + b"x",
         "€".encode() * 51, b"n" * 147 + "😀".encode(), b"n" * 149 + b"\xc3\xc3\xa9",
         b"\xe9" * 160,
         b'Magyar "Benedek-60"', b"Back\\slash Review", b"Ends in a backslash\\",
         b'\\"Paired\\" and "lone"', b'"', b"\\", b'"Quoted" ' * 4, b"Q" * 38 + b'"',
         b"Q" * 39 + b"\\", b'A \\\\ B']
EVENT_TOKENS = [b"XY", b"ABC", b"QR", b"QQ", b"xy", b"ABCD", b"ABCDE", b"#12", b"-3", b"XY#12",
                b"ABC-7", b"X-Y#12345", b"#-", b"1-2.p", b"2.c", b"1.hm", b"10.p", b"1.P",
                b"3.C", b"{a}", b"@b", b"{after", b"correction}", b"a#{b", b"XY#3.p", b".h",
                b"-", b"#", b".c", b".p", b".hm",
                b'"Q"', b"A\\B", b"XY\\", b'Ma"gyar', b'"Benedek-60"', b'\\"', b"\\\\",
                b'"', b"\\", b'XY#1\\"', b'{a"b}', b"C:\\dir\\", b'2.c"']
WHITE_TOKENS = [b"Alpha,", b"Alpha", b"B.", b"GammaCD", b"Delta", b"XYZ", b"C.", b"GammaD.E.",
                b"GammaCd", b"Alpha,,", b"Gamma,CD", b"Alpha_Gamma,", b"B._CD", b",", b"a",
                b"O'NeilAB", b"\xc4\xe9Z", "Брон,".encode(), "В.А.".encode(),
                "СтукановскийВ".encode(), "ChXé".encode(), "СычовВП".encode(), "é".encode(),
                "AB€".encode(), "x😀".encode(), b"a\xed\xa0\x80", b"aB\x80", b"\xd0",
                b"a\xc0\x80", b"Ab\xc9",
                # Words that end in an escape pair, and some that only seem to.
                b'GammaCD\\"', b'Delta\\"', b"Delta\\\\", b"GammaCD\\\\", b'\\"', b"\\\\",
                b'AB\\\\\\"', b'AB\\\\"', b"X\\\\\\", b"X\\", b'"', b'"Quoted"', b'O\\"NeilAB',
                b'Alpha\\",', b'B.\\"', b"Gam\\CD"]
PREFIXES = [b"[Event ", b"[White ", b"[Event ", b"[White ", b"[event ", b" [Event ", b"[Event",
            b"[WhiteTitle ", b"[EventDate ", b"[Black ", b""]
ODD_BYTES = [b"\x00", b"\t", b"\x01", b"\x7f", b"\xff", b"\xa0", b"\n", b"\r", b"\x1a",
             b"\x1f", b"\\\"", b"\"", b"\\", b"\\\\"]
# Blanks after the closing "] of a tag line.
TAIL_BLANKS = [b" ", b"  ", b"\t", b" \t ", b"\x00", b"\x1f", b"\t\x01 "]
# Line ends are mixed freely within a file: each file leans to one of these...
MAIN_ENDS = [b"\r\n", b"\r\n", b"\n", b"\r"]
# ...and mixes in any of these. Ctrl-Z bytes inside are left out when read,
# so CR, Ctrl-Z, LF is one line end; an empty end joins two lines.
OTHER_ENDS = [b"\r\n", b"\n", b"\r", b"\r\r\n", b"\n\r", b"\n\n", b"\r\x1a\n", b"\x1a\r\n",
              b"\r\n\x1a", b"\r\x1a\x1a\n", b""]
# Those of a conversion file: an empty line there is a bad line, which the
# bad lines of Generator.table bring often enough.
OTHER_TABLE_ENDS = [b"\r\n", b"\n", b"\r", b"\r\x1a\n", b"\x1a\r\n", b"\r\n\x1a", b"\r\x1a\x1a\n"]
# With --plain: no lone LF, no Ctrl-Z, no empty end (it would join two tag
# lines, and the quotes of the second would stand in the first one's value),
# and no empty line in a conversion file.
PLAIN_ENDS = [b"\r\n"] * 12 + [b"\r", b"\r\r\n"]
PLAIN_TABLE_ENDS = [b"\r\n"] * 12 + [b"\r"]


def has_quote_or_backslash(text):
    return b'"' in text or b"\\" in text


class Generator:
    """Random databases and conversion files; with `plain`, only the plain
    files that the text at the top of this module describes."""

    def __init__(self, rng, plain):
        self.rng = rng
        self.plain = plain

        def usable(items):
            return [t for t in items if not (plain and has_quote_or_backslash(t))]

        self.abbreviations = usable(ABBREVIATIONS)
        self.names = usable(NAMES)
        self.event_tokens = usable(EVENT_TOKENS)
        self.white_tokens = usable(WHITE_TOKENS)
        self.odd_bytes = [b for b in usable(ODD_BYTES) if not (plain and b in (b"\n", b"\x1a"))]

    def value(self, tokens):
        rng = self.rng
        parts = []
        for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 4, 6])):
            token = rng.choice(tokens)
            if rng.random() < 0.1:
                token += rng.choice(self.odd_bytes)
            parts.append(token)
        separators = [rng.choice([b" ", b" ", b"  ", b"\t ", b" \x01 "]) for _ in parts]
        value = b"".join(p + s for p, s in zip(parts, separators)).rstrip(b" ")
        if rng.random() < 0.1:
            value = b"  " + value + b"  "
        if not self.plain and rng.random() < 0.05:
            value += b"\\"
        return value

    def line(self):
        rng = self.rng
        prefix = rng.choice(PREFIXES)
        tokens = self.white_tokens if prefix.startswith(b"[White") else self.event_tokens
        value = self.value(tokens)
        shape = rng.random()
        if shape < 0.7 or (self.plain and shape < 0.85):
            line = prefix + b'"' + value + b'"]'
        elif shape < 0.8:
            line = prefix + b'"' + value + b'"]' + rng.choice(TAIL_BLANKS)
        elif shape < 0.85:
            # Not blanks alone after the tail, or no "] before the blanks,
            # or a second "] that the blanks follow.
            line = prefix + b'"' + value + rng.choice(
                [b'"] x', b'"]" ', b'"]\t"', b'"] "]  ', b'"]"]\t', b"] "])
        elif shape < 0.89:
            line = prefix + value + b"]"
        elif shape < 0.93:
            line = prefix + b'"' + value
        elif shape < 0.95:
            line = prefix + b'"' + value + b'"]' + (b"" if self.plain else b"\x1a ")
        else:
            line = b"1.e4 " + value + b" *"
        if rng.random() < 0.002:
            # A very long line: the run of L stands after its end, or inside
            # the value, right after the first quote.
            long_run = b"L" * rng.randint(100000, 300000)
            if self.plain or rng.random() < 0.5:
                line = line.replace(b'"', b'"' + long_run, 1) if b'"' in line else line + long_run
            else:
                line += long_run
        return line

    def ends(self, others, plain_ends):
        """A function that gives one line end after another."""
        rng = self.rng
        if self.plain:
            return lambda: rng.choice(plain_ends)
        main = rng.choice(MAIN_ENDS)
        mix = rng.choice([0.0, 0.05, 0.2, 0.5, 1.0])
        return lambda: rng.choice(others) if rng.random() < mix else main

    def with_ctrl_z_and_bom(self, data):
        """Ctrl-Z bytes in mid-file and at the end, a byte order mark at the
        start (or one that is none: cut, late, or after another)."""
        rng = self.rng
        if self.plain:
            if rng.random() < 0.05:
                data += b"\x1a" * rng.randint(1, 3)
            return data
        for _ in range(rng.choice([0, 0, 0, 1, 2, 5])):
            cut = rng.randint(0, len(data))
            data = data[:cut] + b"\x1a" + data[cut:]
        if rng.random() < 0.1:
            data += b"\x1a" * rng.randint(1, 3)
        kind = rng.random()
        if kind < 0.15:
            data = model.BOM + data
        elif kind < 0.17:
            data = rng.choice([b"\x1a" + model.BOM, b"\xef\x1a\xbb\xbf", model.BOM + model.BOM,
                               b"\xef\xbb", model.BOM[1:], b" " + model.BOM]) + data
        elif kind < 0.19:
            cut = rng.randint(0, len(data))
            data = data[:cut] + model.BOM + data[cut:]
        return data

    def database(self):
        rng = self.rng
        lines = rng.choice([0, 1, 3, 10, 40, 200])
        if rng.random() < 0.03:
            lines = rng.choice([999, 1000, 2001])
        end = self.ends(OTHER_ENDS, PLAIN_ENDS)
        data = b"".join(self.line() + end() for _ in range(lines))
        return self.with_ctrl_z_and_bom(data)

    def entry(self):
        rng = self.rng
        line = rng.choice(self.abbreviations) + b" " * rng.randint(1, 3) + rng.choice(self.names)
        if rng.random() < 0.05:
            line = b" " + line
        return line

    def table(self):
        rng = self.rng
        if not self.plain and rng.random() < 0.01:
            # Just at the limit of 4000 entries, or one beyond it; comment
            # lines do not count.
            lines = [self.entry() for _ in range(rng.choice([4000, 4001]))]
            for _ in range(rng.choice([0, 3])):
                lines.insert(rng.randint(0, len(lines)), b"/* a remark")
        else:
            lines = []
            for _ in range(rng.choice([0, 1, 4, 12])):
                kind = rng.random()
                if kind < 0.1:
                    lines.append(b"/* a remark " + rng.choice(self.names))
                elif kind < 0.13 and not self.plain:
                    lines.append(rng.choice([b"", b"ABCDE Long", b"NoSpaceAtAll", b"XY\tName"]))
                elif kind < 0.15:
                    lines.append(self.entry() + b" /* a remark")
                else:
                    lines.append(self.entry())
        end = self.ends(OTHER_TABLE_ENDS, PLAIN_TABLE_ENDS)
        return self.with_ctrl_z_and_bom(b"".join(line + end() for line in lines))

    def files(self, program):
        """(database or None, evfix.txt or None, names that cannot be
        created): now and then a file is missing or an output is blocked."""
        rng = self.rng
        database = self.database()
        table = self.table() if program == "evfix" else None
        blocked = ()
        if not self.plain:
            kind = rng.random()
            if kind < 0.01:
                database = None
            elif kind < 0.02 and program == "evfix":
                table = None
            elif kind < 0.03:
                blocked = ("new.pgn",)
            elif kind < 0.04 and program == "evfix":
                blocked = ("troubles.txt",)
        return database, table, blocked


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def run_program(path, workdir, database, table, blocked):
    for name in ("in.pgn", "new.pgn", "troubles.txt", "evfix.txt"):
        remove(os.path.join(workdir, name))
    if database is not None:
        with open(os.path.join(workdir, "in.pgn"), "wb") as f:
            f.write(database)
    if table is not None:
        with open(os.path.join(workdir, "evfix.txt"), "wb") as f:
            f.write(table)
    for name in blocked:
        # A folder of that name cannot be created as a file.
        os.mkdir(os.path.join(workdir, name))
    done = subprocess.run([path, "in.pgn"], cwd=workdir, stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)

    def read(name):
        full = os.path.join(workdir, name)
        if not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    if read("in.pgn") != database:
        raise AssertionError("the input file was changed")
    return done.returncode, done.stdout, read("new.pgn"), read("troubles.txt")


def without_title(console):
    return console.split(b"\r\n", 1)[1] if b"\r\n" in console else console


def invalid_values(program, database, new_pgn):
    """Problems with the rewritten tag lines of the new.pgn of a completed
    run: each must be the rebuilt line, its value a valid PGN string, and
    then only blanks."""
    if new_pgn is None:
        return ["no new.pgn"]
    prefix = b"[White " if program == "whfix" else b"[Event "
    bom, lines = model.read_database(database)
    if not new_pgn.startswith(bom):
        return ["new.pgn does not begin with the byte order mark of the input"]
    written = new_pgn[len(bom):].split(b"\r\n")[:-1]
    if len(written) != len(lines):
        return ["new.pgn holds %d lines, the input %d" % (len(written), len(lines))]
    problems = []
    for line, out in zip(lines, written):
        if not line.startswith(prefix):
            continue
        rebuilt = out.rstrip(model.BLANKS)
        value = rebuilt[rebuilt.find(b'"') + 1:-2]
        if not rebuilt.endswith(b'"]') or not model.is_valid_pgn_string(value):
            problems.append("not a valid PGN string: %r" % out[:200])
    return problems[:3]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plain", action="store_true",
                        help="generate only plain files (see the module's text)")
    parser.add_argument("whfix")
    parser.add_argument("evfix")
    parser.add_argument("cases", nargs="?", type=int, default=1000)
    parser.add_argument("seed", nargs="?", type=int, default=20261212)
    args = parser.parse_args()
    seed = args.seed
    generate = Generator(random.Random(seed), args.plain)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for case in range(args.cases):
            program = "whfix" if case % 2 == 0 else "evfix"
            database, table, blocked = generate.files(program)
            status, console, new_pgn, troubles = run_program(
                args.whfix if program == "whfix" else args.evfix, workdir, database, table, blocked)
            want_status, want_console, want_new, want_troubles = model.run(program, database, table, blocked)
            problems = []
            if status != want_status:
                problems.append("exit status %d, model %d" % (status, want_status))
            if without_title(console) != without_title(want_console):
                problems.append("console %r, model %r" % (console[-300:], want_console[-300:]))
            if new_pgn != want_new:
                problems.append("new.pgn differs")
            if program == "evfix" and troubles != want_troubles:
                problems.append("troubles.txt %r, model %r" % ((troubles or b"")[:300], (want_troubles or b"")[:300]))
            if status == want_status == 0:
                problems += invalid_values(program, database, new_pgn)
            if problems:
                failed += 1
                if failed <= 5:
                    print("case %d (%s, seed %d): %s" % (case, program, seed, "; ".join(problems)))
                    print("  database %r" % (database[:400] if database is not None else None))
                    if program == "evfix":
                        print("  evfix.txt %r" % (table[:400] if table is not None else None))
                    if blocked:
                        print("  cannot be created: %s" % ", ".join(blocked))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
