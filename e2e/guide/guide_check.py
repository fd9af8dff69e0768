#!/usr/bin/env python3
"""guide_check.py: keeps README.md and the manual pages true to the programs.

usage: guide_check.py examples SOURCE_DIR PROGRAMS_DIR
       guide_check.py snippet  SOURCE_DIR PROGRAMS_DIR
       guide_check.py windows  ZIP_FOLDER PROGRAMS_DIR
       guide_check.py browser  ZIP_FOLDER SCREENSHOT_DIR
       guide_check.py installed DOC_FOLDER README_NAME

PROGRAMS_DIR holds the Linux programs of cmake/programs.txt, by name. Each
program's tag prefix is what TagPrefix() returns in NAME/NAME_program.h, and
its manual page is man/NAME.1.in; the checks take in every program of the
list.

README.md and the manual pages hold the text of both systems: blocks marked
as Linux or Windows alone are kept or left out by cmake/doc-file.cmake, which
this script runs (the cmake of VELMORA_CMAKE, or the one on the PATH) to
read each text as its readers get it. A manual page takes in the sections
that every program shares from man/shared/ (".so shared/NAME.man"), which
doc-file.cmake fills in for the program as the build does.

examples: runs every program on examples/studies.pgn, as a user would,
checks that it copies every line that does not begin with its tag prefix
unchanged and counts those that do, and checks every example the guide
gives, for Linux and for Windows: each before and after pair of tag lines
(of every program's tag in README.md, of its own program's in a manual
page), each row of the value table of a manual page, each troubles.txt line
and each console count. A line where files joined without a line end meet,
a game's result right before a tag (`1.Rh7# *[Event "..."]`), is checked by
joining the example's two parts there, with cat and as DOS copy does, and
running every program on the result. The example saved as UTF-16 and
evfix.txt saved so are run too: the messages they stop with must stand in
the README and among the messages that stop a run in the manual page of
each program that gives them. Checks too that each rule is written once
(no line of prose stands in two sources of the manual pages, and every page
takes in every shared section), that the README's steps come first and
that each of its links leads to a file of the tree and a section there.

snippet: takes the script snippet out of the Linux manual pages, where one
shared section holds it, checks that every page of a program it runs holds
it, and runs it as a shell script on the example database named db.pgn, on
a complete run and on runs that stop (the UTF-16 ones among them), checking
that it moves new.pgn only after a complete run. Checks too that the
Windows pages hold one batch file likewise. Then runs the commands of the
README's steps, one by one, on the example as db.pgn: the check writes no
file, and the conversion leaves what the programs run by hand leave.

windows: the unpacked Windows zip, with its programs run under Wine (in the
WINEPREFIX of the environment). Checks that no text of the zip names a Linux
command, path or error code; that README.html, the guide, is rendered (no
Markdown left) and README.txt plain text that points to it; that every link
of an HTML file leads to a file of the zip and a heading there, that every
mention of another HTML file is such a link, and that the manual pages keep
their lines whole in preformatted text and their text to a readable width;
types the first commands of README.txt, which README.html begins with too,
line by line, in the folder itself, and compares the files with those of
the Linux programs EVFIX and WHFIX run the same way; runs the commands of
README.html's steps likewise on the example as db.pgn; and runs the batch
file of the HTML pages of the programs it runs with Wine's cmd on a
complete run and on runs that stop, checking that it keeps new.pgn only
after the complete run.

installed: the README as a package installs it in DOC_FOLDER: every link
leads to a file installed beside it, or to one of its headings.

browser: opens every HTML file of the unpacked zip in Chromium, headless,
and keeps a screenshot of each in SCREENSHOT_DIR: the page must show text,
in a column narrower than a wide window.

Each check prints one line; the exit status is 1 when any failed.
"""
import html
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import zlib

SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def listed_programs():
    """The tag programs of cmake/programs.txt, in its order, each with the
    tag whose lines it rewrites: {name: tag}."""
    with open(os.path.join(SOURCE_ROOT, "cmake", "programs.txt")) as lines:
        return dict(line.split()[:2] for line in lines if line[:1].isalpha())


TAG_OF_PROGRAM = listed_programs()
PROGRAMS = list(TAG_OF_PROGRAM)
PROGRAM_OF_TAG = {tag: name for name, tag in TAG_OF_PROGRAM.items()}


def tag_pattern(tags):
    """A tag line of one of these tags; a value may hold escape pairs (\\" and
    \\\\), as the programs write them."""
    return re.compile(r'\[(' + "|".join(map(re.escape, tags)) + r') "((?:[^"\\]|\\.)*)"\]')


TAG = tag_pattern(PROGRAM_OF_TAG)
TROUBLE = re.compile(r"^(unknown|to long): \S")
CONSOLE_COUNT = re.compile(
    r"^(Database converted \d+ studies\.|The conversion file evfix\.txt read, \d+ lines\."
    r"|Not converted sources: \d+|Long sources: \d+)$")
# Escapes that the example lines of the manual pages use, and \[uXXXX] for any
# other character; any other backslash in such a line fails the check rather
# than being misread. They are read in one pass from the left, as roff does:
# `\e\(dq` is a backslash and a quote.
ROFF_ESCAPES = {"\\-": "-", "\\(dq": '"', "\\(aq": "'", "\\&": "", "\\ ": " ",
                "\\[:o]": "\u00f6", "\\e": "\\"}
ROFF_ESCAPE = re.compile("|".join(re.escape(escape) for escape in ROFF_ESCAPES)
                         + r"|\\\[u([0-9A-F]{4,6})\]")
# A game's result right before a tag: where two files joined without a line
# end meet. The result stands at the text's start or after a blank.
RESULT_BEFORE = re.compile(r"(?:^|(?<=[\s`]))(1-0|0-1|1/2-1/2|\*)$")
# The stops of a database and of a conversion file saved as UTF-16, and the
# program that reads the conversion file.
UTF16_DATABASE = "Input PGN database is UTF-16, save it as UTF-8"
UTF16_CONVERSION_FILE = "evfix.txt is UTF-16, save it as UTF-8"
CONVERSION_PROGRAM = "evfix"
# The line of a manual page that begins the messages that stop a run.
STOP_MESSAGES = "The following messages stop the run with exit status 1."
# The README's steps: their heading, which the first screen must show, and
# the option of the check, which their first commands give.
STEPS_HEADING = "## Convert your database"
FIRST_SCREEN = 30
CHECK_OPTION = "--check"
# The snippet's first line; it runs on the database db.pgn and keeps the
# results as KEPT. The Windows batch file begins with WINDOWS_SNIPPET_START.
SNIPPET_START = "evfix db.pgn "
WINDOWS_SNIPPET_START = "@echo off\nevfix.exe db.pgn\n"
DATABASE = "db.pgn"
KEPT = ("events.pgn", "db-fixed.pgn")
PAGES = {name: f"{name}.1.in" for name in PROGRAMS}
DOC_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                        "doc-file.cmake")
# The sections that every manual page takes in, in man/.
SHARED = "shared"

# What no text for Windows users may hold: Linux commands, paths and error
# codes. Each pattern comes with a line of the Linux texts that it catches,
# so that a pattern that catches nothing fails the check.
LINUX_ONLY = [
    (r"\bapt(-get)?\b|\bdpkg\b|\bsudo\b", "sudo apt install ./velmora-tools_1.0.0_amd64.deb"),
    (r"\.deb\b|\.tar\.gz\b|\bLinux\b", "From the .tar.gz, unpacked in the current directory:"),
    (r"/usr/|/dev/|/etc/|/tmp/|~/", "cp /usr/share/doc/velmora-tools/examples/* ."),
    (r"^\s*\$ ", "$ evfix studies.pgn"),
    (r"```(sh|console)\b|\b(sh|bash) \S", "sh examples/run.sh"),
    (r"\b(mv|cp|cat|rm|ln|chmod|tar|ls) \S|\bmkdir -p\b", "evfix db.pgn && mv new.pgn events.pgn &&"),
    (rf"\bman ({'|'.join(PROGRAMS)}|-)|\b({'|'.join(PROGRAMS)})\(1\)",
     "`man evfix`, `man whfix` and the rest"),
    (r"\bI/O error 28\b|\berrno\b|\bE(NOENT|NOTDIR|ACCES|PERM|MFILE|NFILE|NOSPC)\b",
     "In `I/O error N.`, N is the system's error number: `I/O error 28.` is a"),
    (r"\bnamed pipe\b|\bfor root\b", "it is a named pipe that no program reads,"),
    (r"\bcmake\b", "After `cmake --install` with a prefix P, the example is in"),
]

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


def utf16(data, big_endian=False):
    """A UTF-8 file as Notepad saves it with "Unicode": UTF-16, byte order
    mark first."""
    text = data.decode("utf-8")
    return b"\xfe\xff" + text.encode("utf-16-be") if big_endian \
        else b"\xff\xfe" + text.encode("utf-16-le")


def unescape_roff(line):
    return ROFF_ESCAPE.sub(lambda escape: chr(int(escape.group(1), 16)) if escape.group(1)
                           else ROFF_ESCAPES[escape.group(0)], line)


def has_unknown_roff_escape(line):
    return "\\" in ROFF_ESCAPE.sub("", line)


def platform_text(path, platform, program=None):
    """The file as the readers on that platform get it: its Linux or its
    Windows blocks kept, as the build makes the installed documents; for a
    program's manual page, with the shared sections filled in for it."""
    cmake = os.environ.get("VELMORA_CMAKE") or "cmake"
    options = []
    if program:
        options = [f"-DPROGRAM={program}", f"-DTAG={TAG_OF_PROGRAM[program]}",
                   f"-DINCLUDE_DIR={os.path.dirname(os.path.abspath(path))}"]
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out")
        done = subprocess.run([cmake, f"-DIN={path}", f"-DOUT={out}", f"-DPLATFORM={platform}"]
                              + options + ["-P", DOC_FILE],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"{cmake} -P doc-file.cmake failed on {path}: {done.stderr.decode()}")
        return open(out, encoding="utf-8").read()


def page_text(source_dir, program, platform):
    """A program's manual page as its readers on that platform get it."""
    return platform_text(os.path.join(source_dir, "man", PAGES[program]), platform, program)


def render_man(text):
    """The manual page as its reader sees it, one paragraph a line."""
    source = text.replace("@PROJECT_VERSION@", "VERSION").replace("@VELMORA_MAN_DATE@", "DATE")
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
        marker = re.match(r'^\.\\" example-values (\w+)\b', raw)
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
    """Every program run once on the example, in a directory of its own."""

    def __init__(self, source_dir, programs, work):
        self.examples = os.path.join(source_dir, "examples")
        self.database = read_bytes(os.path.join(self.examples, "studies.pgn"))
        self.input_lines = lines_of(self.database)
        self.programs = programs
        self.work = work
        self.output = {}
        self.console = {}
        self.joined = {}
        for name, program in programs.items():
            directory = self.directory_with_example(name)
            status, console = run(program, "studies.pgn", directory)
            check(status == 0 and "Database converted " in console,
                  f"{name} completes on the example database")
            check(read_bytes(os.path.join(directory, "studies.pgn")) == self.database,
                  f"{name} leaves the example database unchanged")
            self.output[name] = lines_of(read_bytes(os.path.join(directory, "new.pgn")))
            self.console[name] = console.split("\r\n")
            if name == "evfix":
                self.troubles = lines_of(read_bytes(os.path.join(directory, "troubles.txt")))
            self.check_rewrites_its_tag_alone(name)

    def directory_with_example(self, name):
        """A new directory of the work folder with the example database and
        its conversion file."""
        directory = os.path.join(self.work, name)
        os.mkdir(directory)
        for file in ("studies.pgn", "evfix.txt"):
            shutil.copy(os.path.join(self.examples, file), directory)
        return directory

    def check_rewrites_its_tag_alone(self, name):
        """The program writes one line for each line of the example, every
        line that does not begin with its tag prefix as it was, and counts
        those that do."""
        prefix = f"[{TAG_OF_PROGRAM[name]} "
        output = self.output[name]
        if not check(len(output) == len(self.input_lines),
                     f"{name} writes one line for each line of the example"):
            return
        changed = [number for number, (before, after) in enumerate(zip(self.input_lines, output), 1)
                   if not before.startswith(prefix) and before != after]
        check(not changed, f"{name} copies every line that does not begin with {prefix} unchanged"
                           + (f" (changed: line {changed[0]})" if changed else ""))
        count = sum(line.startswith(prefix) for line in self.input_lines)
        check(f"Database converted {count} studies." in self.console[name],
              f"{name} counts the {count} lines that begin with {prefix}")

    def distinct_values(self, tag):
        """How many different tag lines of that tag the example holds."""
        pattern = tag_pattern([tag])
        return len({line for line in self.input_lines if pattern.fullmatch(line)})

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

    def check_joined(self, where, before, result, tag_line):
        """A line where two files joined without a line end meet: the text
        before the result (it ends as the result's line begins), the result
        and the tag. It must be where two parts of the example meet, a line
        that ends in the result and, after blank lines, the tag; joined
        there, the parts must convert as the example does, without those
        blank lines."""
        shown = f"{result}{tag_line}"
        places = []
        for i, line in enumerate(self.input_lines):
            if not RESULT_BEFORE.search(line) or not line.endswith(result) \
                    or not before.endswith(line[:-len(result)]):
                continue
            j = i + 1
            while j < len(self.input_lines) and self.input_lines[j] == "":
                j += 1
            if j < len(self.input_lines) and self.input_lines[j] == tag_line:
                places.append((i, j))
        if not check(len(places) == 1,
                     f"{where}: ...{shown} is where two parts of examples/studies.pgn meet"):
            return
        if places[0] not in self.joined:
            self.joined[places[0]] = self.join_at(*places[0])
        for failure in self.joined[places[0]]:
            check(False, f"{where}: {failure}")
        if not self.joined[places[0]]:
            check(True, f"{where}: the example joined at ...{shown} converts whole,"
                        f" joined by cat and by copy")

    def join_at(self, i, j):
        """Joins the example's lines up to i, without a line end, and those
        from j on, as cat does and as DOS copy does (a Ctrl-Z at the end),
        runs every program on each and gives what went wrong."""
        def encoded(lines):
            return "\r\n".join(lines).encode("utf-8", errors="surrogateescape")
        first = encoded(self.input_lines[:i + 1])
        second = encoded(self.input_lines[j:]) + b"\r\n"
        failures = []
        for how, data in (("cat", first + second), ("copy", first + second + b"\x1a")):
            for name, program in self.programs.items():
                directory = self.directory_with_example(f"joined-{i}-{how}-{name}")
                write(directory, "all.pgn", data)
                status, console = run(program, "all.pgn", directory)
                written = lines_of(read_bytes(os.path.join(directory, "new.pgn")))
                expected = self.output[name][:i + 1] + self.output[name][j:]
                counts = [line for line in console.split("\r\n") if line.startswith("Database ")]
                if status != 0 or written != expected:
                    failures.append(f"{name} converts the parts joined by {how} otherwise"
                                    f" (status {status})")
                if not counts or counts[0] not in self.console[name]:
                    failures.append(f"{name} counts the parts joined by {how} otherwise: {counts}")
        return failures


def check_text_lines(runs, name, lines, tags):
    """Pairs of tag lines of these tags, troubles.txt lines and console
    counts in any text."""
    pattern = tag_pattern(tags)
    for number, line in enumerate(lines, 1):
        where = f"{name}:{number}"
        if CHECK_FINDING.match(line):
            continue  # the check's output, held against a real check apart
        for joined in TAG.finditer(line):
            result = RESULT_BEFORE.search(line[:joined.start()])
            if result:
                runs.check_joined(where, line[:result.start()], result.group(1),
                                  joined.group(0))
        stripped = line.strip().strip("`")
        if TROUBLE.match(stripped):
            # The manual page's list of the two kinds, with a word in italics.
            if stripped not in ("unknown: source", "to long: tag"):
                runs.check_trouble(where, stripped)
            continue
        if CONSOLE_COUNT.match(stripped):
            runs.check_console(where, stripped)
            continue
        found = [m.group(0) for m in pattern.finditer(line) if m.group(2) != "..."]
        if not found:
            continue
        if not check(len(found) % 2 == 0, f"{where}: tag lines come in before and after pairs"):
            continue
        for before, after in zip(found[0::2], found[1::2]):
            check(TAG.fullmatch(before).group(1) == TAG.fullmatch(after).group(1),
                  f"{where}: {before} and {after} are the same tag")
            runs.check_pair(where, before, after)


def check_value_table(runs, path, name, program):
    """The table of example values of a program's page: real rows of its own
    tag, five of them, or every value of that tag when the example holds
    fewer."""
    rows = man_value_tables(path)
    tag = TAG_OF_PROGRAM[program]
    needed = min(5, runs.distinct_values(tag))
    check(sum(row_tag == tag for row_tag, _, _ in rows) >= needed,
          f"{name}: has its table of example values of {tag}, {needed} rows at least")
    others = sorted({row_tag for row_tag, _, _ in rows if row_tag != tag})
    check(not others, f"{name}: its table of example values is of {program}'s tag {tag}"
                      + (f" (not of {' '.join(others)})" if others else ""))
    for row_tag, number, raw in rows:
        if row_tag != tag:
            continue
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


def check_hidden_blocks(readme):
    """GitHub shows README.md with the Windows blocks hidden in an HTML
    comment, which the first `-->` ends."""
    inside = None
    for number, line in enumerate(readme.splitlines(), 1):
        if line == "<!-- windows":
            inside = number
        elif inside is not None and line == "/windows -->":
            inside = None
        elif inside is not None:
            check("-->" not in line, f"README.md:{number}: no --> in the hidden block of line {inside}")


def stop_messages(page):
    """The messages that stop a run, as a rendered manual page lists them:
    its lines from STOP_MESSAGES to the next section heading."""
    stripped = [line.strip() for line in page]
    if STOP_MESSAGES not in stripped:
        return []
    first = stripped.index(STOP_MESSAGES) + 1
    last = next((i for i in range(first, len(page)) if page[i][:1].isalpha()), len(page))
    return stripped[first:last]


def check_utf16_stops(runs, texts):
    """Every program on the example saved as UTF-16 (both byte orders), and
    evfix with its conversion file saved so: the run stops with its message
    and status 1 before it creates a file, leaving the new.pgn and
    troubles.txt of an earlier run as they were. The manual page of each
    program that stops with it lists the message among those that stop the
    run with exit status 1, and the README names it, as the user reads it
    on the console. texts: the README's and each program's page's lines, by
    name, for each platform."""
    earlier = {"new.pgn": b"[Event \"an earlier run\"]\r\n", "troubles.txt": b"unknown: Earlier\r\n"}
    table = read_bytes(os.path.join(runs.examples, "evfix.txt"))
    cases = [(name, f"the example saved as UTF-16 {order}", {"studies.pgn": data}, UTF16_DATABASE)
             for name in runs.programs
             for order, data in (("LE", utf16(runs.database)), ("BE", utf16(runs.database, True)))]
    if CONVERSION_PROGRAM in runs.programs:
        cases.append((CONVERSION_PROGRAM, "evfix.txt saved as UTF-16", {"evfix.txt": utf16(table)},
                      UTF16_CONVERSION_FILE))
    for number, (name, what, files, message) in enumerate(cases):
        directory = runs.directory_with_example(f"utf16-{number}-{name}")
        for file, data in list(files.items()) + list(earlier.items()):
            write(directory, file, data)
        before = {file: read_bytes(os.path.join(directory, file)) for file in os.listdir(directory)}
        status, console = run(runs.programs[name], "studies.pgn", directory)
        lines = [line for line in console.split("\r\n") if line]
        check(status == 1 and lines[-1:] == [message],
              f"{name} on {what} stops with {message} (status {status}, last line {lines[-1:]})")
        after = {file: read_bytes(os.path.join(directory, file)) for file in os.listdir(directory)}
        check(after == before, f"{name} on {what} creates and changes no file")
    for platform in ("linux", "windows"):
        readme = "\n".join(texts[platform]["README.md"])
        for message in sorted({message for _, _, _, message in cases}):
            check(f"`{message}`" in readme, f"README.md ({platform}) names {message}")
        for name, message in sorted({(name, message) for name, _, _, message in cases}):
            page = texts[platform].get(PAGES[name])
            if page is not None:
                check(message in stop_messages(page),
                      f"{PAGES[name]} ({platform}) lists {message} among the messages"
                      f" that stop the run")


def manual_sources(source_dir):
    """The sources of the manual pages, by their path in man/: each
    program's page, then the shared sections."""
    shared = os.path.join(source_dir, "man", SHARED)
    return [PAGES[program] for program in PROGRAMS] + sorted(
        f"{SHARED}/{name}" for name in os.listdir(shared) if name.endswith(".man"))


def check_one_source(source_dir):
    """Each rule is written once: no line of prose (outside examples, of 40
    characters or more) stands in two sources of the manual pages, and
    every page takes in every shared section, once."""
    sources = manual_sources(source_dir)
    places = {}
    for source in sources:
        example = False
        for number, line in enumerate(open(os.path.join(source_dir, "man", source),
                                           encoding="utf-8"), 1):
            line = line.rstrip("\n")
            if line in (".EX", ".EE"):
                example = line == ".EX"
            elif not example and not line.startswith((".", "'")) and len(line) >= 40:
                places.setdefault(line, []).append((source, number))
    doubled = [f"man/{where[0][0]}:{where[0][1]} and man/{where[1][0]}:{where[1][1]}: {line}"
               for line, where in places.items() if len({source for source, _ in where}) > 1]
    check(not doubled, "no line of prose stands in two sources of the manual pages"
                       + "".join("\n       " + place for place in doubled))
    shared = [source for source in sources if source.startswith(SHARED + "/")]
    for program, page in PAGES.items():
        lines = open(os.path.join(source_dir, "man", page), encoding="utf-8").read().split("\n")
        taken = [line[len(".so "):] for line in lines if line.startswith(".so ")]
        check(sorted(taken) == shared,
              f"man/{page} takes in every shared section once ({' '.join(taken)})")


def github_ids(markdown):
    """The ids GitHub gives the headings of a Markdown text."""
    ids = []
    for heading in re.findall(r"^#{1,6} (.*)$", markdown, re.M):
        plain = re.sub(r"[^a-z0-9 _-]", "", re.sub(r"`|\*", "", heading).lower())
        base = plain.replace(" ", "-")
        unique, count = base, 0
        while unique in ids:
            count += 1
            unique = f"{base}-{count}"
        ids.append(unique)
    return ids


def page_sections(source_dir, program):
    """The ids of a manual page's sections, as mandoc gives them (the
    heading, blanks made underscores), from its Linux and Windows texts."""
    ids = set()
    for platform in ("linux", "windows"):
        for heading in re.findall(r"^\.SH (.*)$", page_text(source_dir, program, platform), re.M):
            ids.add(heading.strip('"').replace(" ", "_"))
    return ids


def check_readme(source_dir, texts):
    """The steps come first, on the reader's first screen, and every link
    of README.md leads to a file of the tree, to a heading of the README or
    to a section of a manual page, as GitHub shows it."""
    for platform in ("linux", "windows"):
        lines = texts[platform]["README.md"]
        at = lines.index(STEPS_HEADING) + 1 if STEPS_HEADING in lines else None
        check(at is not None and at <= FIRST_SCREEN and not any(
            line.startswith("## ") for line in lines[:at - 1]),
            f"README.md ({platform}): the first heading, in its first {FIRST_SCREEN} lines,"
            f" is {STEPS_HEADING} (line {at})")
    # As GitHub shows it: the Windows blocks are hidden there, and their
    # links lead into the zip (checked there).
    readme = "\n".join(texts["linux"]["README.md"])
    ids = github_ids(readme)
    sections = {}
    links = re.findall(r"\]\(([^)\s]+)\)", readme)
    check(bool(links), "README.md has links")
    for link in links:
        target, _, anchor = link.partition("#")
        if re.match(r"[a-z]+:", target):
            check(False, f"README.md links only to files of the tree: {link}")
            continue
        if not target:
            check(anchor in ids, f"README.md: {link} leads to a heading of the README")
            continue
        if not check(os.path.exists(os.path.join(source_dir, target)),
                     f"README.md: {link} leads to a file of the tree"):
            continue
        page = re.fullmatch(r"man/(\w+)\.1\.in", target)
        if page and page.group(1) in PAGES:
            if page.group(1) not in sections:
                sections[page.group(1)] = page_sections(source_dir, page.group(1))
            check(not anchor or anchor in sections[page.group(1)],
                  f"README.md: {link} leads to a section of that page")
        else:
            check(not anchor, f"README.md: {link} leads to a file, not into it")


def check_usage(source_dir, programs):
    """The usage lines that each manual page shows are those that the
    program prints for --help, after its title lines."""
    for program, path in programs.items():
        with tempfile.TemporaryDirectory() as scratch:
            _, console = run(path, "--help", scratch)
        lines = console.split("\r\n")
        usage = lines[lines.index("") + 1:] if "" in lines else []
        while usage and usage[-1] == "":
            usage.pop()
        for platform in ("linux", "windows"):
            shown = man_snippets(page_text(source_dir, program, platform), "using: ")
            check(bool(usage) and [block.rstrip("\n").split("\n") for block in shown] == [usage],
                  f"{PAGES[program]} ({platform}) shows the usage lines of {program} --help")


def check_examples(source_dir, programs):
    with tempfile.TemporaryDirectory() as work:
        runs = ExampleRuns(source_dir, programs, work)
        path = os.path.join(source_dir, "README.md")
        readme = open(path, encoding="utf-8").read()
        check_hidden_blocks(readme)
        texts = {"linux": {}, "windows": {}}
        for platform in ("linux", "windows"):
            texts[platform]["README.md"] = platform_text(path, platform).splitlines()
            check_text_lines(runs, f"README.md ({platform})", texts[platform]["README.md"],
                             PROGRAM_OF_TAG)
        check_readme(source_dir, texts)
        for program, page in PAGES.items():
            path = os.path.join(source_dir, "man", page)
            if not check(os.path.exists(path), f"man/{page}, the manual page of {program}, exists"):
                continue
            for platform in ("linux", "windows"):
                texts[platform][page] = render_man(page_text(source_dir, program, platform))
                check_text_lines(runs, f"{page} ({platform})", texts[platform][page],
                                 [TAG_OF_PROGRAM[program]])
            check_value_table(runs, path, page, program)
        check_one_source(source_dir)
        check_usage(source_dir, programs)
        check_utf16_stops(runs, texts)
        check_check_examples(source_dir, programs, texts)

        # whfix may be run again on its own output; the guide says so.
        again = os.path.join(work, "whfix-again")
        os.mkdir(again)
        first = "\r\n".join(runs.output["whfix"]).encode("utf-8", errors="surrogateescape") + b"\r\n"
        with open(os.path.join(again, "first.pgn"), "wb") as f:
            f.write(first)
        status, _ = run(programs["whfix"], "first.pgn", again)
        check(status == 0 and read_bytes(os.path.join(again, "new.pgn")) == first,
              "whfix on its own output gives the same file")


CHECK_FINDING = re.compile(r"^\s*((?:studies\.pgn|evfix\.txt):[0-9]+: .*|\S+ /\* [0-9]+ times?, "
                           r"first in line [0-9]+ \*/)\s*$")


def check_check_examples(source_dir, programs, texts):
    """Every line of the check's output that a guide shows is one that the
    check gives on the example: a finding or a line of evfix's list of
    unknown sources."""
    outputs = {}
    with tempfile.TemporaryDirectory() as work:
        for name, program in programs.items():
            directory = os.path.join(work, name)
            shutil.copytree(os.path.join(source_dir, "examples"), directory)
            done = subprocess.run([program, CHECK_OPTION, "studies.pgn"], cwd=directory,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            check(done.returncode == 2, f"{name} {CHECK_OPTION} finds something in the example")
            outputs[name] = {line.strip() for line in
                             done.stdout.decode("utf-8", errors="surrogateescape").splitlines()}
    for platform, documents in texts.items():
        for document, lines in documents.items():
            shown = [m.group(1) for m in map(CHECK_FINDING.match, lines) if m]
            owners = [p for p, page in PAGES.items() if page == document] or list(outputs)
            for line in shown:
                check(any(line in outputs.get(p, ()) for p in owners),
                      f"{document} ({platform}): the check gives {line}")
            if document == "README.md" or document in PAGES.values():
                check(bool(shown), f"{document} ({platform}) shows the check's output")


def man_snippets(text, start):
    """The examples of a manual page's source that begin with start."""
    lines = text.split("\n")
    first = start.split("\n")[0]
    starts = [i for i, line in enumerate(lines)
              if line == first or (first == start and line.startswith(start))]
    return ["".join(unescape_roff(line) + "\n" for line in lines[i:lines.index(".EE", i)])
            for i in starts]


def html_snippets(text):
    """The preformatted blocks of an HTML manual page, as its reader sees them."""
    blocks = re.findall(r"<pre>(.*?)</pre>", text.replace("\r\n", "\n"), re.S)
    return [html.unescape(re.sub(r"<[^>]*>\n?", "", block)) for block in blocks]


def html_markdown_blocks(text):
    """README.html's headings and code blocks as Markdown again, so that
    readme_steps finds the steps there as in README.md."""
    text = text.replace("\r\n", "\n")
    text = re.sub(r"<h2[^>]*>(.*?)</h2>", lambda m: "## " + html.unescape(m.group(1)), text)
    return re.sub(r'<pre><code class="language-(\w+)">(.*?)</code></pre>',
                  lambda m: f"```{m.group(1)}\n{html.unescape(m.group(2))}```", text, flags=re.S)


def html_code_blocks(text, language):
    """The code blocks of that language of README.html, as its reader sees them."""
    blocks = re.findall(rf'<pre><code class="language-{language}">(.*?)</code></pre>',
                        text.replace("\r\n", "\n"), re.S)
    return [html.unescape(block) for block in blocks]


def write(directory, file, data):
    with open(os.path.join(directory, file), "wb") as f:
        f.write(data)


def run_group(command, cwd, env, timeout, preexec_fn=None):
    """Runs command in a process group of its own, killed whole when it
    outlasts timeout; gives its exit status and console, or None and the
    console so far."""
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                               start_new_session=True, preexec_fn=preexec_fn)
    try:
        out, _ = process.communicate(timeout=timeout)
        return process.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
        return None, out


def by_hand(work, evfix_txt, database, programs):
    """The files of the Linux programs run one after the other on the
    example, new.pgn moved aside in between: events.pgn, new.pgn and
    troubles.txt, and the console of each program."""
    directory = os.path.join(work, "by-hand")
    os.mkdir(directory)
    shutil.copy(database, os.path.join(directory, "studies.pgn"))
    shutil.copy(evfix_txt, os.path.join(directory, "evfix.txt"))
    status, evfix_console = run(programs["evfix"], "studies.pgn", directory)
    os.rename(os.path.join(directory, "new.pgn"), os.path.join(directory, "events.pgn"))
    status_whfix, whfix_console = run(programs["whfix"], "events.pgn", directory)
    check(status == status_whfix == 0, "by hand: both programs complete on the example")
    files = {file: read_bytes(os.path.join(directory, file))
             for file in ("events.pgn", "new.pgn", "troubles.txt")}
    return files, {"evfix": evfix_console, "whfix": whfix_console}


def check_kept_only_after_complete(work, evfix_txt, database, expected, run_snippet, full_disk):
    """The snippet on a complete run and on runs that stop. Each runs in a
    directory with the example as db.pgn, files of earlier runs that the
    snippet must not take for its results, and what the case arranges;
    run_snippet(directory) runs it there and gives its exit status (None
    when it did not end). expected: the files of a run by hand."""
    stale = b"[Event \"stale\"]\r\n"
    earlier = b"[Event \"an earlier run\"]\r\n"

    def scenario(name, arrange):
        directory = os.path.join(work, name)
        os.mkdir(directory)
        shutil.copy(database, os.path.join(directory, DATABASE))
        shutil.copy(evfix_txt, os.path.join(directory, "evfix.txt"))
        for file in KEPT:
            write(directory, file, stale)
        write(directory, "new.pgn", earlier)
        arrange(directory)
        given = os.path.join(directory, DATABASE)
        original = read_bytes(given) if os.path.exists(given) else None
        status = run_snippet(directory)
        check(status is not None, f"{name}: the snippet ends in time")
        if original is not None:
            check(read_bytes(given) == original, f"{name}: the database is unchanged")
        return directory, status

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

    directory, status = scenario("complete", lambda d: None)
    check(status == 0, "complete: the snippet ends with status 0")
    check(read_bytes(os.path.join(directory, KEPT[0])) == expected["events.pgn"],
          f"complete: {KEPT[0]} is evfix's new.pgn")
    check(read_bytes(os.path.join(directory, KEPT[1])) == expected["new.pgn"],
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

    name = "UTF-16 database"
    directory, status = scenario(name, replace(DATABASE, utf16(read_bytes(database))))
    kept_nothing(name, directory, status)

    name = "UTF-16 conversion file"
    directory, status = scenario(name, replace("evfix.txt", utf16(read_bytes(evfix_txt))))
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
    if full_disk:
        def full_new_pgn(d):
            os.remove(os.path.join(d, "new.pgn"))
            os.symlink(full_disk, os.path.join(d, "new.pgn"))
        name = "full disk under new.pgn"
        directory, status = scenario(name, full_new_pgn)
        kept_nothing(name, directory, status)
        name = "full disk under troubles.txt"
        directory, status = scenario(
            name, lambda d: os.symlink(full_disk, os.path.join(d, "troubles.txt")))
        kept_nothing(name, directory, status)


def programs_run_by(script):
    """The programs of the list that a script or batch file runs."""
    words = set(re.findall(r"[\w.-]+", script))
    return [name for name in PROGRAMS if name in words or f"{name}.exe" in words]


def check_page_snippet(page, program, held, snippet, what):
    """The page of a program that the snippet runs holds it, once; any other
    page holds it word for word or not at all. held: the page's examples
    that begin as the snippet does."""
    if program in programs_run_by(snippet):
        check(held == [snippet], f"{page} holds the {what}")
    else:
        check(held in ([], [snippet]), f"{page} holds the {what} word for word or not at all")


def begins_snippet(line, start):
    """Whether a line of a page's source is the first of a snippet that
    begins with start (a whole first line, or the start of one)."""
    first = start.split("\n")[0]
    return line == first or (first == start and line.startswith(start))


def shared_snippet(source_dir, platform, start, what):
    """The snippet that begins with start, as the pages of that platform
    hold it: one source of the manual pages holds it (a shared section),
    and each page of a program that it runs holds it once."""
    holders = [source for source in manual_sources(source_dir)
               if any(begins_snippet(line, start) for line in
                      open(os.path.join(source_dir, "man", source), encoding="utf-8").read().split("\n"))]
    check(len(holders) == 1, f"one source of the manual pages holds the {what}"
                             f" (held by: {' '.join(holders)})")
    held = {program: man_snippets(page_text(source_dir, program, platform), start)
            for program in PROGRAMS}
    found = [snippet for snippets in held.values() for snippet in snippets]
    if not check(bool(found), f"the manual pages ({platform}) hold the {what}"):
        return ""
    for program, page in PAGES.items():
        check_page_snippet(f"{page} ({platform})", program, held[program], found[0], what)
    return found[0]


def readme_steps(name, readme, language):
    """The commands of the README's steps, one a line: the one block of that
    language under STEPS_HEADING."""
    section = readme.replace("\r\n", "\n").partition(STEPS_HEADING + "\n")[2].split("\n## ")[0]
    blocks = re.findall(rf"^```{language}\n(.*?)^```$", section, re.S | re.M)
    check(len(blocks) == 1, f"{name}: the steps have one block of commands")
    return [line.strip() for line in blocks[0].splitlines() if line.strip()] if blocks else []


def folder_state(directory):
    """Every file of a folder: its bytes and when it was last written."""
    return {name: (read_bytes(os.path.join(directory, name)),
                   os.stat(os.path.join(directory, name)).st_mtime_ns)
            for name in sorted(os.listdir(directory))}


def steps_results(by_hand_files):
    """What the README's steps leave, from the files of the programs run by
    hand: each conversion goes to the file its -o names, and no new.pgn is
    written."""
    return {"events.pgn": by_hand_files["events.pgn"], "final.pgn": by_hand_files["new.pgn"],
            "troubles.txt": by_hand_files["troubles.txt"]}


def check_steps(name, commands, directory, run_command, expected):
    """The README's steps typed one by one in a folder that holds the
    example as db.pgn and its evfix.txt: first the check of every program,
    which leaves every file as it was and ends with status 0 or 2; then the
    conversion, each command with status 0, which leaves the files of the
    programs run by hand (expected). run_command(command) gives the exit
    status."""
    checks = [command for command in commands if CHECK_OPTION in command.split()]
    check(bool(checks) and commands[:len(checks)] == checks
          and programs_run_by("\n".join(checks)) == PROGRAMS,
          f"{name}: the steps begin with the check of every program: {checks}")
    database = read_bytes(os.path.join(directory, DATABASE))
    for command in commands:
        before = folder_state(directory)
        status = run_command(command)
        if command in checks:
            check(folder_state(directory) == before,
                  f"{name}: {command} leaves every file of the folder as it was")
            check(status in (0, 2), f"{name}: {command} ends with status 0 or 2 (status {status})")
        else:
            check(status == 0, f"{name}: {command} ends with status 0 (status {status})")
    for file, data in expected.items():
        check(os.path.exists(os.path.join(directory, file))
              and read_bytes(os.path.join(directory, file)) == data,
              f"{name}: the steps leave the {file} of the programs run by hand")
    if "new.pgn" not in expected:
        check(not os.path.exists(os.path.join(directory, "new.pgn")),
              f"{name}: the steps write no new.pgn")
    check(read_bytes(os.path.join(directory, DATABASE)) == database,
          f"{name}: {DATABASE} is unchanged")


def check_snippet(source_dir, programs):
    snippet = shared_snippet(source_dir, "linux", SNIPPET_START, "script snippet")
    shared_snippet(source_dir, "windows", WINDOWS_SNIPPET_START, "batch file")
    examples = os.path.join(source_dir, "examples")
    evfix_txt = os.path.join(examples, "evfix.txt")
    database = os.path.join(examples, "studies.pgn")
    env = dict(os.environ, PATH=os.pathsep.join(
        [os.path.dirname(programs[name]) for name in PROGRAMS]
        + [os.environ.get("PATH", "")]))

    def run_shell(script, directory):
        # A wrong snippet may give a program /dev/full to read, which never
        # ends: each process gets 10 s of CPU (the example takes milliseconds),
        # and the whole group is killed when the snippet outlasts its time.
        status, _ = run_group(
            ["sh", "-c", script], directory, env, 120,
            lambda: resource.setrlimit(resource.RLIMIT_CPU, (10, 11)))
        return status

    with tempfile.TemporaryDirectory() as work:
        expected, _ = by_hand(work, evfix_txt, database, programs)
        check_kept_only_after_complete(work, evfix_txt, database, expected,
                                       lambda directory: run_shell(snippet, directory),
                                       "/dev/full" if os.path.exists("/dev/full") else None)

        readme = platform_text(os.path.join(source_dir, "README.md"), "linux")
        commands = readme_steps("README.md (linux)", readme, "sh")
        directory = os.path.join(work, "steps")
        os.mkdir(directory)
        shutil.copy(database, os.path.join(directory, DATABASE))
        shutil.copy(evfix_txt, os.path.join(directory, "evfix.txt"))
        check_steps("README.md (linux)", commands, directory,
                    lambda command: run_shell(command, directory), steps_results(expected))


def text_of(path):
    """What the reader of a text file of the zip sees, one line an item: an
    HTML page without its markup, style and comments."""
    text = read_bytes(path).decode("utf-8", errors="replace").replace("\r\n", "\n")
    if path.endswith(".html"):
        text = re.sub(r"<style>.*?</style>|<!--.*?-->", "", text, flags=re.S)
        text = html.unescape(re.sub(r"<[^>]*>", "", text))
    return text.split("\n")


# Markdown that a reader of README.html or README.txt should never see: a
# heading mark, a table row, a link, a code fence.
MARKDOWN = re.compile(r"^\s*#{1,6} |^\s*\|.*\|\s*$|\]\(|^\s*```")


def check_rendered(folder):
    """README.html shows no Markdown; README.txt is plain text that points to
    it."""
    page = read_bytes(os.path.join(folder, "README.html")).decode("utf-8")
    for name in ("README.html", "README.txt"):
        hits = [f"{name}:{number}: {line.strip()}"
                for number, line in enumerate(text_of(os.path.join(folder, name)), 1)
                if MARKDOWN.search(line)]
        check(not hits, f"{name} shows no Markdown" + "".join("\n       " + hit for hit in hits))
    check("<table>" in page, "README.html renders the tables")
    note = read_bytes(os.path.join(folder, "README.txt")).decode("utf-8").replace("\r\n", "\n")
    check("README.html" in note, "README.txt points to README.html")


def check_links(folder, names):
    """Every link of every HTML file of the zip leads to a file of the zip,
    and to a heading there when it names one; every mention of another HTML
    file of the zip is such a link."""
    pages = [name for name in names if name.endswith(".html")]
    html_of = {name: read_bytes(os.path.join(folder, name)).decode("utf-8") for name in pages}
    ids = {name: set(re.findall(r'\sid="([^"]+)"', text)) for name, text in html_of.items()}
    for name, text in html_of.items():
        links = re.findall(r'href="([^"]+)"', text)
        broken = []
        for link in links:
            target, _, anchor = link.partition("#")
            target = target or name
            if target not in names or (anchor and anchor not in ids.get(target, set())):
                broken.append(link)
        check(bool(links) and not broken,
              f"every link of {name} leads to a file of the zip and a heading there"
              f" (broken: {' '.join(broken)})")
        unlinked = re.sub(r"<a\s[^>]*>.*?</a>", "", text, flags=re.S)
        unlinked = re.sub(r"<style>.*?</style>|<title>.*?</title>|<!--.*?-->|<[^>]*>", "",
                          unlinked, flags=re.S)
        mentioned = sorted({other for other in pages if other != name
                            and re.search(rf"(?<![\w.-]){re.escape(other)}(?![\w-])",
                                          html.unescape(unlinked))})
        check(not mentioned, f"{name} names another page only in a link"
                             f" (not so: {' '.join(mentioned)})")


def check_manual_html(folder, page):
    """An HTML manual page keeps each line of its examples whole (no line
    break inside preformatted text) and its text to a readable width."""
    text = read_bytes(os.path.join(folder, page)).decode("utf-8")
    blocks = re.findall(r"<pre>(.*?)</pre>", text, re.S)
    broken = [block.split("\n")[0] for block in blocks if "<br" in block]
    check(bool(blocks) and not broken,
          f"{page}: no line break inside preformatted text (broken: {broken})")
    style = "".join(re.findall(r"<style>(.*?)</style>", text, re.S))
    check(re.search(r"body\s*\{[^}]*max-width:\s*[\d.]+em", style) is not None,
          f"{page}: its style sheet limits the width of the text")


def readme_txt_commands(folder):
    """The first commands of README.txt: its first block of lines indented by
    four blanks."""
    note = read_bytes(os.path.join(folder, "README.txt")).decode("utf-8").replace("\r\n", "\n")
    found = re.search(r"(?:^    \S.*\n)+", note, re.M)
    return [line.strip() for line in found.group(0).splitlines()] if found else []


def check_windows(folder, programs):
    names = sorted(os.listdir(folder))
    texts = [n for n in names if n.endswith((".txt", ".html"))]
    pages = {program: f"{program}.html" for program in programs}
    check(all(n in texts for n in ["README.html", "README.txt"] + list(pages.values())),
          f"the zip holds README.html, README.txt and the HTML pages ({' '.join(names)})")

    for pattern, example in LINUX_ONLY:
        check(re.search(pattern, example, re.M) is not None,
              f"the pattern {pattern} catches: {example}")
    for name in texts:
        hits = [f"{name}:{number}: {line.strip()}"
                for number, line in enumerate(text_of(os.path.join(folder, name)), 1)
                if any(re.search(pattern, line) for pattern, _ in LINUX_ONLY)]
        check(not hits, f"{name} names no Linux command, path or error code"
                        + "".join("\n       " + hit for hit in hits))

    check_rendered(folder)
    check_links(folder, names)
    readme = read_bytes(os.path.join(folder, "README.html")).decode("utf-8")
    bat_blocks = html_code_blocks(readme, "bat")
    # The batch file: in the HTML page of each program it runs, from one
    # shared section.
    held = {}
    for program, page in pages.items():
        if os.path.exists(os.path.join(folder, page)):
            check_manual_html(folder, page)
            text = read_bytes(os.path.join(folder, page)).decode("utf-8")
            held[program] = [b for b in html_snippets(text) if b.startswith(WINDOWS_SNIPPET_START)]
    found = [batch for batches in held.values() for batch in batches]
    check(bool(found), "the HTML pages hold a batch file")
    batch = found[0] if found else ""
    for program, batches in held.items():
        check_page_snippet(pages[program], program, batches, batch, "batch file")
    commands = readme_txt_commands(folder)
    first = [line for line in bat_blocks[0].split("\n") if line.strip()] if bat_blocks else []
    check(commands == first, "README.txt and README.html begin with the same commands")

    if not shutil.which("wine"):
        check(False, "wine is there to run the programs of the zip")
        return
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    database = os.path.join(folder, "studies.pgn")
    evfix_txt = os.path.join(folder, "evfix.txt")
    original = read_bytes(database)

    with tempfile.TemporaryDirectory() as work:
        expected, consoles = by_hand(work, evfix_txt, database, programs)

        # The first commands of README.txt, typed one by one at a command
        # prompt in the unpacked folder.
        check(len(commands) >= 3, f"README.txt begins with commands: {commands}")
        for command in commands:
            if not check('"' not in command and not command.lower().startswith("rem"),
                         f"README.txt command understood: {command}"):
                continue
            status, console = run_group(["wine", "cmd", "/c"] + command.split(), folder, env, 300)
            check(status == 0, f"unpacked zip: {command} ends with status 0 (status {status})")
            program = command.split()[0].lower().removesuffix(".exe")
            if program in consoles:
                check(console.decode("latin-1") == consoles[program],
                      f"unpacked zip: {command} shows what the Linux {program} shows")
        for file, data in expected.items():
            check(os.path.exists(os.path.join(folder, file))
                  and read_bytes(os.path.join(folder, file)) == data,
                  f"unpacked zip: the commands leave the {file} of the Linux programs")
        check(read_bytes(database) == original, "unpacked zip: studies.pgn is unchanged")

        def run_snippet(directory):
            # As README.html says: the batch file in the folder of the
            # programs, beside db.pgn and evfix.txt, with CR LF line ends.
            for program in programs_run_by(batch):
                shutil.copy(os.path.join(folder, f"{program}.exe"), directory)
            write(directory, "convert.bat", batch.replace("\n", "\r\n").encode("ascii"))
            status, _ = run_group(["wine", "cmd", "/c", "convert.bat"], directory, env, 300)
            return status

        batch_work = os.path.join(work, "batch")
        os.mkdir(batch_work)
        check_kept_only_after_complete(batch_work, evfix_txt, database, expected, run_snippet,
                                       "/dev/full")

        # The steps of README.html, typed one by one at a command prompt in
        # a folder with the programs, the example as db.pgn and evfix.txt.
        steps = os.path.join(work, "steps")
        os.mkdir(steps)
        for program in programs:
            shutil.copy(os.path.join(folder, f"{program}.exe"), steps)
        shutil.copy(database, os.path.join(steps, DATABASE))
        shutil.copy(evfix_txt, os.path.join(steps, "evfix.txt"))
        check_steps("README.html", readme_steps("README.html", html_markdown_blocks(readme), "bat"),
                    steps,
                    lambda command: run_group(["wine", "cmd", "/c"] + command.split(), steps, env,
                                              300)[0],
                    steps_results(expected))


def check_installed(folder, name):
    """The README as a package installs it, in folder: every link leads to a
    file installed beside it or to one of its headings."""
    readme = read_bytes(os.path.join(folder, name)).decode("utf-8")
    ids = github_ids(readme)
    for link in re.findall(r"\]\(([^)\s]+)\)", readme):
        target, _, anchor = link.partition("#")
        if target:
            check(not re.match(r"[a-z]+:", target) and not anchor
                  and os.path.isfile(os.path.join(folder, target)),
                  f"{name}: {link} leads to a file installed beside it")
        else:
            check(anchor in ids, f"{name}: {link} leads to one of its headings")


def png_rows(path):
    """The rows of a PNG image of 8-bit RGB or RGBA pixels, not interlaced,
    as a browser writes screenshots: (width, height, [bytes of each row],
    bytes per pixel)."""
    data = read_bytes(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, header = 8, b"", None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    if depth != 8 or colour not in (2, 6) or interlace:
        return None
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                best = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - corner), 2, corner))[2]
                row[x] = (row[x] + best) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows, step


# The browser's window for the screenshots, and how wide the column of text
# may be in it: a reader's eye should not travel the width of the screen.
WINDOW = (1600, 1000)
TEXT_WIDTH = 0.7


def check_browser(folder, shots):
    """Every HTML file of the zip in Chromium, headless: a screenshot of
    each, kept in shots, must show text (pixels other than the background),
    and all of it within a column of at most TEXT_WIDTH of the window."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not check(chromium is not None, "chromium is there to render the pages"):
        return
    os.makedirs(shots, exist_ok=True)
    pages = sorted(name for name in os.listdir(folder) if name.endswith(".html"))
    check(bool(pages), f"the zip holds HTML pages ({' '.join(pages)})")
    for page in pages:
        shot = os.path.join(os.path.abspath(shots), page.replace(".html", ".png"))
        if os.path.exists(shot):
            os.remove(shot)
        with tempfile.TemporaryDirectory() as profile:
            status, _ = run_group(
                [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--hide-scrollbars", f"--window-size={WINDOW[0]},{WINDOW[1]}",
                 f"--screenshot={shot}", "file://" + os.path.abspath(os.path.join(folder, page))],
                profile, dict(os.environ), 180)
        image = png_rows(shot) if os.path.exists(shot) else None
        if not check(status == 0 and image is not None,
                     f"chromium renders {page} into {shot} (status {status})"):
            continue
        width, height, rows, step = image
        check((width, height) == WINDOW, f"{page}: the screenshot is {width}x{height}")
        background = rows[0][:3]
        columns = set()
        for row in rows:
            for x in range(0, width * step, step):
                if row[x:x + 3] != background:
                    columns.add(x // step)
        if not check(len(columns) > width // 10, f"{page}: the page shows text"):
            continue
        left, right = min(columns), max(columns)
        check(right - left <= TEXT_WIDTH * width,
              f"{page}: its text stands in a column of {right - left + 1} of {width} pixels,"
              f" from {left} to {right}")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("examples", "snippet", "windows", "browser",
                                                 "installed"):
        sys.exit(__doc__)
    source_dir = sys.argv[2]
    programs = {name: os.path.join(os.path.abspath(sys.argv[3]), name) for name in PROGRAMS}
    if sys.argv[1] == "browser":
        check_browser(source_dir, sys.argv[3])
    elif sys.argv[1] == "installed":
        check_installed(source_dir, sys.argv[3])
    elif sys.argv[1] == "examples":
        check_examples(source_dir, programs)
    elif sys.argv[1] == "snippet":
        check_snippet(source_dir, programs)
    else:
        check_windows(source_dir, programs)
    print(f"{failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
