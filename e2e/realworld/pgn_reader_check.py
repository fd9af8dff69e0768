#!/usr/bin/env python3
"""pgn_reader_check.py: real-world damage to a study database loses no game.

usage: pgn_reader_check.py EXAMPLES_DIR EVFIX WHFIX PGN_EXTRACT

Builds, from the example database and conversion file, the files that users
really have: one LF-only game pasted into a CR LF database, two files joined
byte for byte (the first ending in Ctrl-Z), a database and a conversion file
saved with a UTF-8 byte order mark, two such files joined, a Ctrl-Z with no
line end before it, blanks after the closing bracket of tag lines, a second
tag or a comment after it, lines that begin with a tag prefix but are no tag
lines, and full names and White values that hold double quotes and
backslashes. Runs both programs on each as a user would, then checks that
the run completed (exit status 0), that new.pgn holds as many Event and
White lines as the input, that a PGN reader (pgn-extract) finds as many
games in new.pgn as in the input and reports no error, and that the input
is unchanged.

Each check prints one line; the exit status is 1 when any failed.
"""
import os
import re
import subprocess
import sys
import tempfile

# The guide check's way of reporting a check and reading a file.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "guide"))
import guide_check  # noqa: E402
from guide_check import check, read_bytes  # noqa: E402


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def games_read(pgn_extract, path):
    """How many games the PGN reader finds in `path`, and its diagnostics."""
    # It lists each game on standard output, and the count and any error on
    # standard error.
    done = subprocess.run([pgn_extract, "-r", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=120)
    text = done.stderr.decode("utf-8", "replace")
    found = re.search(r"(\d+) games? matched out of (\d+)", text)
    count = int(found.group(2)) if found else -1
    # Its diagnostics name the file and line they were met at, or what was
    # missing; the rest is its list of games and progress.
    diagnostics = [line for line in text.splitlines()
                   if re.search(r"Line number|Missing|[Uu]nexpected|[Ee]rror|[Ii]llegal", line)]
    return count, diagnostics


def tag_lines(data, tag):
    """The lines of `data` that begin with the tag, whatever ends them, after
    a byte order mark at their start."""
    # A Ctrl-Z run between two bytes of text ends a line; other Ctrl-Z bytes go.
    text = re.sub(rb"(?<=[^\r\n\x1a])\x1a+(?=[^\r\n\x1a])", b"\n", data).replace(b"\x1a", b"")
    text = text.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    lines = [line[3:] if line.startswith(b"\xef\xbb\xbf") else line for line in text.split(b"\n")]
    return sum(1 for line in lines if line.startswith(tag))


def variants(database, table):
    """(name, database, conversion file) for each kind of damage."""
    lf = database.replace(b"\r\n", b"\n")
    games = database.split(b"\r\n[Event ")
    middle = len(games) // 2
    pasted_game = (b"[Event " + games[1] + b"\r\n").replace(b"\r\n", b"\n")
    pasted = b"\r\n[Event ".join(games[:middle]) + b"\r\n" + pasted_game + b"[Event " + \
        b"\r\n[Event ".join(games[middle:])

    def blanks_after(data):
        out = []
        for i, line in enumerate(data.split(b"\r\n")):
            if line.startswith((b"[Event ", b"[White ")) and line.endswith(b'"]'):
                line += [b" ", b"  ", b"\t", b" \t "][i % 4]
            out.append(line)
        return b"\r\n".join(out)

    quoted_table = re.sub(rb"^(ChR .*)$", rb'\1 "Benedek-60"', table, flags=re.M)
    quoted_table = re.sub(rb"^(ShM .*)$", rb"\1 \\", quoted_table, flags=re.M)
    quoted = re.sub(rb'\[White "([^"\r\n]*)"\]',
                    lambda m: b'[White "' + m.group(1) + b' \\"Gamma\\""]', database, count=40)
    def tails_and_shapes(data, no_tags):
        """Tag lines with a second tag, a comment or a blank before the
        bracket; with `no_tags`, also lines that are no tag lines."""
        out = []
        for i, line in enumerate(data.split(b"\r\n")):
            if line.startswith((b"[Event ", b"[White ")) and line.endswith(b'"]'):
                kind = i % (5 if no_tags else 3)
                if kind == 0:
                    line += b' [Annotator "Velmora"]'
                elif kind == 1:
                    line += b" ; checked"
                elif kind == 2:
                    line = line[:-2] + b'" ]'
                elif kind == 3:
                    line = line[:-2]  # the closing quote and bracket forgotten
                else:
                    line = line.replace(b'"', b"")
            out.append(line)
        return b"\r\n".join(out)

    mark = b"\xef\xbb\xbf"
    return [
        ("an LF game pasted into a CR LF database", pasted, table),
        ("two files joined, the first ending in Ctrl-Z without a line end before it",
         database.rstrip(b"\r\n") + b"\x1a" + database, table),
        ("two files with byte order marks joined", mark + database + mark + database,
         mark + table + mark + table),
        ("second tags, comments and blanks before the bracket", tails_and_shapes(database, False),
         table),
        ("lines that begin with a tag prefix but are no tag lines",
         tails_and_shapes(database, True), table),
        ("two files joined, the first ending in Ctrl-Z", database + b"\x1a" + database, table),
        ("a CR LF and an LF database joined", database + lf, table),
        ("a database and evfix.txt with a byte order mark", b"\xef\xbb\xbf" + database,
         b"\xef\xbb\xbf" + table),
        ("blanks after the closing bracket", blanks_after(database), table),
        ("quotes and backslashes in full names and White values", quoted, quoted_table),
    ]


def main():
    examples, evfix, whfix, pgn_extract = [os.path.abspath(a) for a in sys.argv[1:5]]
    database = read_bytes(os.path.join(examples, "studies.pgn"))
    table = read_bytes(os.path.join(examples, "evfix.txt"))
    for name, data, conversion in variants(database, table):
        for program, tag in ((evfix, b"[Event "), (whfix, b"[White ")):
            what = "%s, %s" % (os.path.basename(program), name)
            with tempfile.TemporaryDirectory() as work:
                source = os.path.join(work, "db.pgn")
                write_bytes(source, data)
                write_bytes(os.path.join(work, "evfix.txt"), conversion)
                done = subprocess.run([program, "db.pgn"], cwd=work, capture_output=True,
                                      timeout=120)
                if not check(done.returncode == 0, what + ": exit status 0"):
                    print(done.stdout.decode("utf-8", "replace"))
                    continue
                check(read_bytes(source) == data, what + ": input unchanged")
                written = read_bytes(os.path.join(work, "new.pgn"))
                for counted in (b"[Event ", b"[White "):
                    want, got = tag_lines(data, counted), tag_lines(written, counted)
                    check(want == got, "%s: %s lines in %d, out %d" % (
                        what, counted.decode().strip(), want, got))
                games_in, diagnostics_in = games_read(pgn_extract, source)
                games_out, diagnostics = games_read(pgn_extract, os.path.join(work, "new.pgn"))
                if diagnostics_in:
                    # Lines that the reader already finds fault with in the
                    # input come out as they were: no more games, no more
                    # complaints.
                    check(games_out == games_in, "%s: the PGN reader finds %d games in new.pgn "
                          "(input: %d)" % (what, games_out, games_in))
                    check(len(diagnostics) <= len(diagnostics_in),
                          "%s: the PGN reader reports %d things on new.pgn (input: %d)"
                          % (what, len(diagnostics), len(diagnostics_in)))
                    continue
                want_games = tag_lines(data, b"[Event ")
                check(games_out == want_games,
                      "%s: the PGN reader finds %d games in new.pgn (input: %d, Event lines: %d)"
                      % (what, games_out, games_in, want_games))
                check(not diagnostics, what + ": the PGN reader reports nothing on new.pgn" +
                      "".join("\n     " + d for d in diagnostics[:5]))
                console = done.stdout.decode("utf-8", "replace")
                check("Database converted %d studies." % tag_lines(data, tag) in console,
                      what + ": every tag line counted")
    sys.exit(1 if guide_check.failures else 0)


if __name__ == "__main__":
    main()
