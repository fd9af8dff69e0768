#!/usr/bin/env python3
"""guide_check.py: keeps README.md and the manual pages true to the programs.

usage: guide_check.py examples SOURCE_DIR EVFIX WHFIX
       guide_check.py snippet  SOURCE_DIR EVFIX WHFIX

examples: runs both programs on examples/studies.pgn, as a user would, and
checks every example the guide gives: each before and after pair of tag
lines, each row of a value table of the manual pages, each troubles.txt line
and each console count.

snippet: takes the script snippet out of README.md, checks that the manual
pages hold the same text, and runs it as a shell script on the example
database named db.pgn, on a complete run and on runs that stop, checking
that it moves new.pgn only after a complete run.

Each check prints one line; the exit status is 1 when any failed.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

# A value may hold escape pairs (\" and \\), as the programs write them.
TAG = re.compile(r'\[(Event|White) "((?:[^"\\]|\\.)*)"\]')
PROGRAM_OF_TAG = {"Event": "evfix", "White": "whfix"}
TROUBLE = re.compile(r"^(unknown|to long): \S")
CONSOLE_COUNT = re.compile(
    r"^(Database converted \d+ studies\.|The conversion file evfix\.txt read, \d+ lines\."
    r"|Not converted sources: \d+|Long sources: \d+)$")
# Escapes that the example lines of the manual pages use; any other backslash
# in such a line fails the check rather than being misread. They are read in
# one pass from the left, as roff does: `\e\(dq` is a backslash and a quote.
ROFF_ESCAPES = {"\\-": "-", "\\(dq": '"', "\\(aq": "'", "\\&": "", "\\ ": " ",
                "\\[:o]": "\u00f6", "\\e": "\\"}
ROFF_ESCAPE = re.compile("|".join(re.escape(escape) for escape in ROFF_ESCAPES))
# The snippet's first line; it runs on the database db.pgn and keeps the
# results as KEPT.
SNIPPET_START = "evfix db.pgn "
DATABASE = "db.pgn"
KEPT = ("events.pgn", "db-fixed.pgn")

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1
    return ok


def read_bytes(path, limit=-1):
    with open(path, "rb") as f:
        return f.read(limit)


def lines_of(data):
    """The lines of a file the programs wrote: every line ends in CR LF."""
    # As the guide is read: UTF-8, any other byte kept apart.
    text = data.decode("utf-8", errors="surrogateescape")
    assert text == "" or text.endswith("\r\n"), "a written file must end in CR LF"
    return text[:-2].split("\r\n") if text else []


def run(program, argument, cwd):
    """Runs a program as a user would; gives its exit status and console."""
    done = subprocess.run([program, argument], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout.decode("latin-1")


def unescape_roff(line):
    return ROFF_ESCAPE.sub(lambda escape: ROFF_ESCAPES[escape.group(0)], line)


def has_unknown_roff_escape(line):
    return "\\" in ROFF_ESCAPE.sub("", line)


def render_man(path):
    """The manual page as its reader sees it, one paragraph a line."""
    source = open(path, encoding="ascii").read()
    source = source.replace("@PROJECT_VERSION@", "VERSION").replace("@VELMORA_MAN_DATE@", "DATE")
    done = subprocess.run(["groff", "-man", "-Tascii", "-rLL=400n", "-P-cbou", "-ww"],
                          input=source.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=True)
    return done.stdout.decode("ascii").splitlines()


def man_value_tables(path):
    """Rows of the value tables that a roff comment `example-values TAG` marks:
    (tag, line number, [columns]); a row that starts with blanks continues
    the row before it with a troubles.txt line."""
    rows = []
    tag = None
    for number, raw in enumerate(open(path, encoding="ascii"), 1):
        raw = raw.rstrip("\n")
        marker = re.match(r'^\.\\" example-values (Event|White)\b', raw)
        if marker:
            tag = marker.group(1)
            continue
        if tag is None or raw == ".EX":
            continue
        if raw == ".EE":
            tag = None
            continue
        rows.append((tag, number, raw))
    return rows


class ExampleRuns:
    """Both programs run once on the example, in a directory of their own."""

    def __init__(self, source_dir, programs, work):
        self.examples = os.path.join(source_dir, "examples")
        self.database = read_bytes(os.path.join(self.examples, "studies.pgn"))
        self.input_lines = lines_of(self.database)
        self.output = {}
        self.console = {}
        for name, program in programs.items():
            directory = os.path.join(work, name)
            os.mkdir(directory)
            for file in ("studies.pgn", "evfix.txt"):
                shutil.copy(os.path.join(self.examples, file), directory)
            status, console = run(program, "studies.pgn", directory)
            check(status == 0 and "Database converted " in console,
                  f"{name} completes on the example database")
            check(read_bytes(os.path.join(directory, "studies.pgn")) == self.database,
                  f"{name} leaves the example database unchanged")
            self.output[name] = lines_of(read_bytes(os.path.join(directory, "new.pgn")))
            self.console[name] = console.split("\r\n")
            if name == "evfix":
                self.troubles = lines_of(read_bytes(os.path.join(directory, "troubles.txt")))
        check(len(self.output["evfix"]) == len(self.input_lines) == len(self.output["whfix"]),
              "both programs write one line for each line of the example")

    def check_pair(self, where, before, after):
        tag = TAG.fullmatch(before).group(1)
        program = PROGRAM_OF_TAG[tag]
        positions = [i for i, line in enumerate(self.input_lines) if line == before]
        if not check(bool(positions), f"{where}: {before} is a line of examples/studies.pgn"):
            return
        written = sorted({self.output[program][i] for i in positions})
        check(written == [after], f"{where}: {program} writes {after} (wrote {' '.join(written)})")

    def check_trouble(self, where, line):
        check(line in self.troubles, f"{where}: troubles.txt holds {line}")

    def check_console(self, where, line):
        check(any(line in lines for lines in self.console.values()),
              f"{where}: the console shows {line}")


def check_text_lines(runs, name, lines):
    """Pairs of tag lines, troubles.txt lines and console counts in any text."""
    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        stripped = line.strip().strip("`")
        if TROUBLE.match(stripped):
            # The manual page's list of the two kinds, with a word in italics.
            if stripped not in ("unknown: source", "to long: line"):
                runs.check_trouble(where, stripped)
            continue
        if CONSOLE_COUNT.match(stripped):
            runs.check_console(where, stripped)
            continue
        tags = [m.group(0) for m in TAG.finditer(line) if m.group(2) != "..."]
        if not tags:
            continue
        if not check(len(tags) % 2 == 0, f"{where}: tag lines come in before and after pairs"):
            continue
        for before, after in zip(tags[0::2], tags[1::2]):
            check(TAG.fullmatch(before).group(1) == TAG.fullmatch(after).group(1),
                  f"{where}: {before} and {after} are the same tag")
            runs.check_pair(where, before, after)


def check_value_table(runs, path, name):
    rows = man_value_tables(path)
    check(len(rows) >= 5, f"{name}: has its table of example values")
    for tag, number, raw in rows:
        where = f"{name}:{number}"
        line = unescape_roff(raw)
        if not check(not has_unknown_roff_escape(raw),
                     f"{where}: no other roff escape in {line.strip()}"):
            continue
        if line.startswith(" "):
            runs.check_trouble(where, line.strip())
            continue
        columns = re.split(r"\s{2,}", line.strip())
        if not check(len(columns) in (2, 3), f"{where}: value read, value written[, trouble]"):
            continue
        runs.check_pair(where, f'[{tag} "{columns[0]}"]', f'[{tag} "{columns[1]}"]')
        if len(columns) == 3:
            runs.check_trouble(where, columns[2])


def check_examples(source_dir, programs):
    with tempfile.TemporaryDirectory() as work:
        runs = ExampleRuns(source_dir, programs, work)
        readme = open(os.path.join(source_dir, "README.md"), encoding="utf-8").read()
        check_text_lines(runs, "README.md", readme.splitlines())
        for page in ("evfix.1.in", "whfix.1.in"):
            path = os.path.join(source_dir, "man", page)
            check_text_lines(runs, page, render_man(path))
            check_value_table(runs, path, page)

        # whfix may be run again on its own output; the guide says so.
        again = os.path.join(work, "whfix-again")
        os.mkdir(again)
        first = "\r\n".join(runs.output["whfix"]).encode("utf-8", errors="surrogateescape") + b"\r\n"
        with open(os.path.join(again, "first.pgn"), "wb") as f:
            f.write(first)
        status, _ = run(programs["whfix"], "first.pgn", again)
        check(status == 0 and read_bytes(os.path.join(again, "new.pgn")) == first,
              "whfix on its own output gives the same file")


def readme_snippet(source_dir):
    readme = open(os.path.join(source_dir, "README.md"), encoding="utf-8").read()
    blocks = re.findall(r"^```sh\n(.*?)^```$", readme, re.S | re.M)
    found = [b for b in blocks if b.startswith(SNIPPET_START)]
    check(len(found) == 1, "README.md has one script snippet")
    return found[0] if found else ""


def man_snippet(path):
    lines = open(path, encoding="ascii").read().split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith(SNIPPET_START)]
    if len(starts) != 1:
        return None
    end = lines.index(".EE", starts[0])
    return "".join(unescape_roff(line) + "\n" for line in lines[starts[0]:end])


def check_snippet(source_dir, programs):
    snippet = readme_snippet(source_dir)
    for page in ("evfix.1.in", "whfix.1.in"):
        check(man_snippet(os.path.join(source_dir, "man", page)) == snippet,
              f"{page} holds the README's script snippet")
    examples = os.path.join(source_dir, "examples")
    database = read_bytes(os.path.join(examples, "studies.pgn"))
    stale = b"[Event \"stale\"]\r\n"
    earlier = b"[Event \"an earlier run\"]\r\n"

    path = os.pathsep.join([os.path.dirname(programs["evfix"]),
                            os.path.dirname(programs["whfix"]), os.environ.get("PATH", "")])

    def write(directory, file, data):
        with open(os.path.join(directory, file), "wb") as f:
            f.write(data)

    def scenario(name, arrange):
        """A directory with the example as db.pgn, files of earlier runs that
        the snippet must not take for its results, and what arrange sets up;
        the snippet run there as a shell script. Gives the directory and the
        exit status."""
        directory = os.path.join(work, name)
        os.mkdir(directory)
        shutil.copy(os.path.join(examples, "studies.pgn"), os.path.join(directory, DATABASE))
        shutil.copy(os.path.join(examples, "evfix.txt"), directory)
        for file in KEPT:
            write(directory, file, stale)
        write(directory, "new.pgn", earlier)
        arrange(directory)
        # A wrong snippet may give a program /dev/full to read, which never
        # ends: each process gets 10 s of CPU (the example takes milliseconds),
        # and the whole group is killed when the snippet outlasts its time.
        shell = subprocess.Popen(
            ["sh", "-c", snippet], cwd=directory, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=dict(os.environ, PATH=path), start_new_session=True,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CPU, (10, 11)))
        try:
            shell.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            os.killpg(shell.pid, signal.SIGKILL)
            shell.communicate()
            check(False, f"{name}: the snippet ends within 120 s")
        if os.path.exists(os.path.join(directory, DATABASE)):
            check(read_bytes(os.path.join(directory, DATABASE)) == database,
                  f"{name}: the database is unchanged")
        return directory, shell.returncode

    def kept_nothing(name, directory, status):
        check(status != 0, f"{name}: the snippet ends with a status other than 0")
        for file in KEPT:
            # Bounded: a wrongly kept new.pgn may be a link to /dev/full.
            kept = os.path.join(directory, file)
            check(not os.path.islink(kept) and read_bytes(kept, len(stale) + 1) == stale,
                  f"{name}: {file} is left as it was")

    def replace(file, data):
        def arrange(directory):
            if os.path.lexists(os.path.join(directory, file)):
                os.remove(os.path.join(directory, file))
            if data is not None:
                write(directory, file, data)
        return arrange

    with tempfile.TemporaryDirectory() as work:
        # What the programs write when run by hand, to compare with.
        by_hand = os.path.join(work, "by-hand")
        os.mkdir(by_hand)
        for file in ("studies.pgn", "evfix.txt"):
            shutil.copy(os.path.join(examples, file), by_hand)
        status, _ = run(programs["evfix"], "studies.pgn", by_hand)
        os.rename(os.path.join(by_hand, "new.pgn"), os.path.join(by_hand, "events.pgn"))
        status_whfix, _ = run(programs["whfix"], "events.pgn", by_hand)
        check(status == status_whfix == 0, "by hand: both programs complete on the example")

        directory, status = scenario("complete", lambda d: None)
        check(status == 0, "complete: the snippet ends with status 0")
        check(read_bytes(os.path.join(directory, KEPT[0]))
              == read_bytes(os.path.join(by_hand, "events.pgn")),
              f"complete: {KEPT[0]} is evfix's new.pgn")
        check(read_bytes(os.path.join(directory, KEPT[1]))
              == read_bytes(os.path.join(by_hand, "new.pgn")),
              f"complete: {KEPT[1]} is whfix's new.pgn of {KEPT[0]}")
        check(not os.path.exists(os.path.join(directory, "new.pgn")),
              "complete: no new.pgn is left behind")

        # Runs that stop before new.pgn is created leave the new.pgn of an
        # earlier run; the others leave an empty or cut short one.
        name = "no conversion file"
        directory, status = scenario(name, replace("evfix.txt", None))
        kept_nothing(name, directory, status)

        name = "bad conversion file"
        directory, status = scenario(name, replace("evfix.txt", b"ChR Chess Review\r\nBad\r\n"))
        kept_nothing(name, directory, status)

        name = "missing database"
        directory, status = scenario(name, replace(DATABASE, None))
        kept_nothing(name, directory, status)

        name = "read-only new.pgn"
        directory, status = scenario(
            name, lambda d: os.chmod(os.path.join(d, "new.pgn"), 0o444))
        kept_nothing(name, directory, status)

        def read_only_troubles(d):
            write(d, "troubles.txt", b"")
            os.chmod(os.path.join(d, "troubles.txt"), 0o444)
        name = "read-only troubles.txt"
        directory, status = scenario(name, read_only_troubles)
        kept_nothing(name, directory, status)

        # A full disk: the run stops with "Cannot write to output database"
        # (under new.pgn) or the error report (under troubles.txt), after
        # new.pgn was created.
        if os.path.exists("/dev/full"):
            def full_new_pgn(d):
                os.remove(os.path.join(d, "new.pgn"))
                os.symlink("/dev/full", os.path.join(d, "new.pgn"))
            name = "full disk under new.pgn"
            directory, status = scenario(name, full_new_pgn)
            kept_nothing(name, directory, status)
            name = "full disk under troubles.txt"
            directory, status = scenario(
                name, lambda d: os.symlink("/dev/full", os.path.join(d, "troubles.txt")))
            kept_nothing(name, directory, status)


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("examples", "snippet"):
        sys.exit(__doc__)
    source_dir = sys.argv[2]
    programs = {"evfix": os.path.abspath(sys.argv[3]), "whfix": os.path.abspath(sys.argv[4])}
    if sys.argv[1] == "examples":
        check_examples(source_dir, programs)
    else:
        check_snippet(source_dir, programs)
    print(f"{failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
