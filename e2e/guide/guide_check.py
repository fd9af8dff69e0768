#!/usr/bin/env python3
"""guide_check.py: keeps README.md and the manual pages true to the programs.

usage: guide_check.py docs      SOURCE_DIR PROGRAMS_DIR
       guide_check.py scripts   SOURCE_DIR PROGRAMS_DIR
       guide_check.py zip       ZIP_FOLDER PROGRAMS_DIR
       guide_check.py installed DOC_FOLDER

PROGRAMS_DIR holds the Linux programs of cmake/programs.txt, by name; each
program's page is man/NAME.1, read as "soelim -r" resolves its ".so" lines.

docs: every example is a real run of the example database: each before and
after pair of tag lines, each row of a page's table of values, each
troubles.txt line, console count, usage line, check finding and the line
where two files joined without a line end meet; the messages of UTF-16
files stand in the README and among the page's stops. Each rule is written
once (no line of prose in two sources of the pages). The pages pass
mandoc -T lint and groff -ww, name the programs' version, and man/NAME.html
is what mandoc makes of them; the style sheets keep the text to a column.
The README's steps come first and every link leads to a page of the tree.

scripts: the script of EXIT STATUS keeps its results only after a complete
run, on a complete run and on runs that stop; the README's steps, typed one
by one, leave what the programs run by hand leave.

zip: the unpacked Windows zip under Wine (WINEPREFIX of the environment):
its README.txt is README.md, its pages those of the tree, every link of its
HTML leads to a file of the zip; the README's commands, the steps and the
batch file of EXIT STATUS run there as on Linux.

installed: every link of README.md as a package installs it in DOC_FOLDER
leads to a file beside it.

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

SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
with open(os.path.join(SOURCE_ROOT, "cmake", "programs.txt")) as listed:
    TAG_OF_PROGRAM = dict(line.split()[:2] for line in listed if line[:1].isalpha())
PROGRAMS = list(TAG_OF_PROGRAM)
PROGRAM_OF_TAG = {tag: name for name, tag in TAG_OF_PROGRAM.items()}


def tag_pattern(tags):
    """A tag line of one of these tags; a value may hold escape pairs."""
    return re.compile(r'\[(' + "|".join(map(re.escape, tags)) + r') "((?:[^"\\]|\\.)*)"\]')


TAG = tag_pattern(PROGRAM_OF_TAG)
TROUBLE = re.compile(r"^(unknown|to long): \S")
CONSOLE_COUNT = re.compile(
    r"^(Database converted \d+ studies\.|The conversion file evfix\.txt read, \d+ lines\."
    r"|Not converted sources: \d+|Long sources: \d+)$")
CHECK_FINDING = re.compile(r"^\s*((?:studies\.pgn|evfix\.txt):[0-9]+: .*|\S+ /\* [0-9]+ times?, "
                           r"first in line [0-9]+ \*/)\s*$")
# Escapes that the example rows of the pages use, and \[uXXXX]; any other
# backslash in such a row fails the check rather than being misread.
ROFF_ESCAPES = {"\\-": "-", "\\(dq": '"', "\\(aq": "'", "\\&": "", "\\ ": " ",
                "\\[:o]": "\u00f6", "\\e": "\\"}
ROFF_ESCAPE = re.compile("|".join(map(re.escape, ROFF_ESCAPES)) + r"|\\\[u([0-9A-F]{4,6})\]")
# A game's result right before a tag: where two files joined without a line
# end meet.
RESULT_BEFORE = re.compile(r"(?:^|(?<=[\s`]))(1-0|0-1|1/2-1/2|\*)$")
UTF16_STOPS = {"Input PGN database is UTF-16, save it as UTF-8": PROGRAMS,
               "evfix.txt is UTF-16, save it as UTF-8": ["evfix"]}
STOP_MESSAGES = "The following messages stop the run with exit status 1."
STEPS_HEADING = "## Convert your database"
FIRST_SCREEN = 30
SNIPPET_START = "evfix db.pgn "
BATCH_START = "@echo off"
DATABASE = "db.pgn"
KEPT = ("events.pgn", "db-fixed.pgn")
# The widest column of text the style sheets may set, in em.
WIDEST = {"man/manual-page.css": 50, "packaging/readme-page.html.in": 60}

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += not ok
    return ok


def read_bytes(path, limit=-1):
    with open(path, "rb") as f:
        return f.read(limit)


def write(directory, file, data):
    with open(os.path.join(directory, file), "wb") as f:
        f.write(data)


def lines_of(data):
    """The lines of a file the programs wrote: every line ends in CR LF."""
    text = data.decode("utf-8", errors="surrogateescape")
    return text[:-2].split("\r\n") if text else []


def run(command, cwd, env=None, timeout=120, limit_cpu=False):
    """Runs a command in a process group of its own, killed whole when it
    outlasts timeout; gives its exit status (None when killed) and console."""
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env, start_new_session=True,
                               preexec_fn=(lambda: resource.setrlimit(resource.RLIMIT_CPU, (10, 11)))
                               if limit_cpu else None)
    try:
        out, _ = process.communicate(timeout=timeout)
        return process.returncode, out.decode("latin-1")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        return None, process.communicate()[0].decode("latin-1")


def utf16(data, big_endian=False):
    """A UTF-8 file as Notepad saves it as "Unicode"."""
    text = data.decode("utf-8")
    return b"\xfe\xff" + text.encode("utf-16-be") if big_endian \
        else b"\xff\xfe" + text.encode("utf-16-le")


def unescape_roff(line):
    return ROFF_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)) if m.group(1)
                           else ROFF_ESCAPES[m.group(0)], line)


def page_source(program):
    """The page with its .so lines resolved, as man and mandoc read it."""
    return subprocess.run(["soelim", "-r", f"man/{program}.1"], cwd=SOURCE_ROOT, check=True,
                          stdout=subprocess.PIPE).stdout.decode("utf-8")


def quiet(command, source):
    """What a checker writes about the page source (nothing when it is clean)."""
    done = subprocess.run(command, input=source.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    return done.stdout.decode(errors="replace").strip()


def render(source):
    """The page as its reader sees it, one paragraph a line."""
    return subprocess.run(["groff", "-man", "-Tutf8", "-rLL=400n", "-P-cbou"],
                          input=source.encode(), stdout=subprocess.PIPE,
                          check=True).stdout.decode("utf-8").splitlines()


def examples_of(source, first):
    """The example blocks (.EX ... .EE) of a page source whose first line
    begins with first, as the reader sees them."""
    lines = source.split("\n")
    return ["\n".join(unescape_roff(line) for line in lines[i + 1:lines.index(".EE", i)])
            for i, line in enumerate(lines[:-1]) if line == ".EX" and lines[i + 1].startswith(first)]


def html_text(page):
    """The text of an HTML page's preformatted blocks."""
    return [html.unescape(re.sub(r"<[^>]*>", "", block))
            for block in re.findall(r"<pre>(.*?)</pre>", page.replace("\r\n", "\n"), re.S)]


def links_of(markdown):
    return re.findall(r"\]\(([^)\s]+)\)", markdown)


def check_links(name, links, folder):
    """Every link leads to a file of folder that a browser shows as a page
    (HTML or Markdown, never a roff source), and to a heading there."""
    check(bool(links), f"{name} has links")
    for link in links:
        target, _, anchor = link.partition("#")
        path = os.path.join(folder, target)
        ok = target.endswith((".html", ".md")) and os.path.isfile(path)
        if ok and anchor:
            ok = f'id="{anchor}"' in read_bytes(path).decode("utf-8", errors="replace")
        check(ok, f"{name}: {link} leads to a page beside it" + (" and a heading there" if anchor else ""))


class ExampleRuns:
    """Every program run once on the example, each in a directory of its own."""

    def __init__(self, programs, work):
        self.examples = os.path.join(SOURCE_ROOT, "examples")
        self.database = read_bytes(os.path.join(self.examples, "studies.pgn"))
        self.input_lines = lines_of(self.database)
        self.programs, self.work = programs, work
        self.output, self.console, self.joined = {}, {}, {}
        for name, program in programs.items():
            directory = self.with_example(name)
            status, console = run([program, "studies.pgn"], directory)
            check(status == 0 and read_bytes(os.path.join(directory, "studies.pgn")) == self.database,
                  f"{name} completes on the example and leaves it unchanged")
            self.output[name] = lines_of(read_bytes(os.path.join(directory, "new.pgn")))
            self.console[name] = console.split("\r\n")
            if name == "evfix":
                self.troubles = lines_of(read_bytes(os.path.join(directory, "troubles.txt")))

    def with_example(self, name):
        directory = os.path.join(self.work, name)
        os.mkdir(directory)
        for file in ("studies.pgn", "evfix.txt"):
            shutil.copy(os.path.join(self.examples, file), directory)
        return directory

    def check_pair(self, where, before, after):
        program = PROGRAM_OF_TAG[TAG.fullmatch(before).group(1)]
        places = [i for i, line in enumerate(self.input_lines) if line == before]
        if check(bool(places), f"{where}: {before} is a line of the example"):
            written = sorted({self.output[program][i] for i in places})
            check(written == [after], f"{where}: {program} writes {after} (wrote {' '.join(written)})")

    def check_trouble(self, where, line):
        check(line in self.troubles, f"{where}: troubles.txt holds {line}")

    def check_joined(self, where, before, result, tag_line):
        """The example's parts joined where a line ends in the result and the
        tag line follows after blank lines, by cat and as DOS copy does (a
        Ctrl-Z at the end), convert as the example does."""
        lines = self.input_lines
        places = []
        for i, line in enumerate(lines):
            if RESULT_BEFORE.search(line) and line.endswith(result) \
                    and before.endswith(line[:-len(result)]):
                j = i + 1
                while j < len(lines) and lines[j] == "":
                    j += 1
                if j < len(lines) and lines[j] == tag_line:
                    places.append((i, j))
        shown = f"...{result}{tag_line}"
        if not check(len(places) == 1, f"{where}: {shown} is where two parts of the example meet"):
            return
        i, j = places[0]
        if (i, j) in self.joined:
            return
        self.joined[(i, j)] = True
        first = "\r\n".join(lines[:i + 1]).encode("utf-8", errors="surrogateescape")
        second = "\r\n".join(lines[j:]).encode("utf-8", errors="surrogateescape") + b"\r\n"
        for how, data in (("cat", first + second), ("copy", first + second + b"\x1a")):
            for name, program in self.programs.items():
                directory = self.with_example(f"joined-{i}-{how}-{name}")
                write(directory, "all.pgn", data)
                status, console = run([program, "all.pgn"], directory)
                written = lines_of(read_bytes(os.path.join(directory, "new.pgn")))
                counts = [line for line in console.split("\r\n") if line.startswith("Database ")]
                check(status == 0 and written == self.output[name][:i + 1] + self.output[name][j:]
                      and counts[:1] == [c for c in self.console[name] if c.startswith("Database ")],
                      f"{where}: {name} converts the example joined at {shown} by {how} whole")

    def check_text(self, name, lines, tags):
        """Pairs of tag lines (side by side, or with "becomes" between),
        joined lines, troubles.txt lines and console counts of any text."""
        pattern = tag_pattern(tags)
        for number, line in enumerate(lines, 1):
            where = f"{name}:{number}"
            if CHECK_FINDING.match(line):
                continue  # held against a real check apart
            for tag in TAG.finditer(line):
                result = RESULT_BEFORE.search(line[:tag.start()])
                if result:
                    self.check_joined(where, line[:result.start()], result.group(1), tag.group(0))
            stripped = line.strip().strip("`")
            if TROUBLE.match(stripped) and stripped not in ("unknown: source", "to long: tag"):
                self.check_trouble(where, stripped)
            elif CONSOLE_COUNT.match(stripped):
                check(any(stripped in c for c in self.console.values()),
                      f"{where}: the console shows {stripped}")
            found = list(pattern.finditer(line))
            for before, after in zip(found, found[1:]):
                between = line[before.end():after.start()].strip(" `|")
                if between in ("", "becomes") and before.group(1) == after.group(1):
                    self.check_pair(where, before.group(0), after.group(0))

    def check_value_table(self, program, source):
        """The rows of the table a comment "example-values TAG" marks: value
        read, value written and the troubles.txt line; a row that begins with
        blanks is a troubles.txt line alone."""
        tag = TAG_OF_PROGRAM[program]
        rows = re.findall(rf'^\.\\" example-values {tag}\b[^\n]*\n\.EX\n(.*?)\n\.EE$', source, re.S | re.M)
        check(len(rows) == 1 and rows[0].count("\n") >= 4,
              f"man/{program}.1 has its table of example values of {tag}")
        for raw in (rows[0].split("\n") if rows else []):
            where = f"man/{program}.1 table row {raw.strip()}"
            line = unescape_roff(raw)
            if not check("\\" not in ROFF_ESCAPE.sub("", raw), f"{where}: no other roff escape"):
                continue
            if line.startswith(" "):
                self.check_trouble(where, line.strip())
                continue
            columns = re.split(r"\s{2,}", line.strip())
            if check(len(columns) in (2, 3), f"{where}: value read, value written[, trouble]"):
                self.check_pair(where, f'[{tag} "{columns[0]}"]', f'[{tag} "{columns[1]}"]')
                if len(columns) == 3:
                    self.check_trouble(where, columns[2])


def check_one_source():
    """Each rule is written once: no line of prose (outside examples, of 40
    characters or more) stands in two sources of the pages, and every page
    takes in every shared section once."""
    shared = sorted(f"man/shared/{n}" for n in os.listdir(os.path.join(SOURCE_ROOT, "man", "shared")))
    places = {}
    for source in [f"man/{p}.1" for p in PROGRAMS] + shared:
        example = False
        for number, line in enumerate(open(os.path.join(SOURCE_ROOT, source), encoding="utf-8"), 1):
            line = line.rstrip("\n")
            if line in (".EX", ".EE"):
                example = line == ".EX"
            elif not example and not line.startswith((".", "'")) and len(line) >= 40:
                places.setdefault(line, []).append(f"{source}:{number}")
    doubled = [" and ".join(where) + f": {line}" for line, where in places.items()
               if len({w.split(":")[0] for w in where}) > 1]
    check(not doubled, "no line of prose stands in two sources of the pages"
                       + "".join("\n       " + d for d in doubled))
    for program in PROGRAMS:
        taken = re.findall(r"^\.so (.*)$", open(os.path.join(SOURCE_ROOT, "man", f"{program}.1"),
                                                encoding="utf-8").read(), re.M)
        check(sorted(taken) == shared, f"man/{program}.1 takes in every shared section once")


def check_page(program, path, source):
    """The page passes the linters, names the program's version, shows its
    usage lines, and man/NAME.html is what mandoc makes of it."""
    lint = quiet(["mandoc", "-T", "lint"], source) + quiet(["groff", "-man", "-ww", "-z", "-Tutf8"], source)
    check(not lint, f"man/{program}.1: mandoc -T lint and groff -ww report nothing\n{lint}".rstrip())
    _, version = run([path, "--version"], SOURCE_ROOT)
    number = re.search(r"\b(\d+\.\d+\.\d+)\b", version)
    check(bool(number) and f'"velmora-tools {number.group(1)}"' in source.split("\n.TH ")[1].split("\n")[0],
          f"man/{program}.1 names the version of {program} --version")
    with tempfile.TemporaryDirectory() as scratch:
        _, console = run([path, "--help"], scratch)
    usage = console.split("\r\n\r\n", 1)[-1].rstrip("\r\n").replace("\r\n", "\n")
    check(examples_of(source, "using: ") == [usage], f"man/{program}.1 shows the usage of {program} --help")
    made = subprocess.run(["mandoc", "-T", "html", "-O", "style=manual-page.css"], input=source.encode(),
                          stdout=subprocess.PIPE, check=True).stdout
    check(made == read_bytes(os.path.join(SOURCE_ROOT, "man", f"{program}.html")),
          f"man/{program}.html is what mandoc makes of man/{program}.1 (else remake it: soelim -r"
          f" man/{program}.1 | mandoc -T html -O style=manual-page.css > man/{program}.html)")


def check_docs(programs):
    readme = open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8").read()
    lines = readme.split("\n")
    at = lines.index(STEPS_HEADING) + 1 if STEPS_HEADING in lines else 0
    check(0 < at <= FIRST_SCREEN and not any(l.startswith("## ") for l in lines[:at - 1]),
          f"README.md: its first heading, in its first {FIRST_SCREEN} lines, is {STEPS_HEADING}")
    check("<!--" not in readme, "README.md hides no text from its readers")
    check_links("README.md", links_of(readme), SOURCE_ROOT)
    for name, widest in WIDEST.items():
        style = open(os.path.join(SOURCE_ROOT, name), encoding="utf-8").read()
        width = re.search(r"body\s*\{[^}]*max-width:\s*([\d.]+)em", style)
        check(bool(width) and float(width.group(1)) <= widest,
              f"{name} keeps the text to a column of at most {widest}em")
    check_one_source()
    shown = {"README.md": lines}
    with tempfile.TemporaryDirectory() as work:
        runs = ExampleRuns(programs, work)
        runs.check_text("README.md", lines, PROGRAM_OF_TAG)
        for program, path in programs.items():
            source = page_source(program)
            check_page(program, path, source)
            shown[program] = render(source)
            runs.check_text(f"man/{program}.1", shown[program], [TAG_OF_PROGRAM[program]])
            runs.check_value_table(program, source)
        check_utf16_stops(runs, shown)
        check_check_examples(programs, shown)


def check_utf16_stops(runs, shown):
    """Every program on the example saved as UTF-16, and evfix with its
    conversion file saved so, stops with its message and status 1 and
    changes no file; the README and the page of each program name it."""
    table = read_bytes(os.path.join(runs.examples, "evfix.txt"))
    for message, names in UTF16_STOPS.items():
        for name in names:
            for order in (False, True):
                directory = runs.with_example(f"utf16-{name}-{len(message)}-{order}")
                if message.startswith("evfix.txt"):
                    write(directory, "evfix.txt", utf16(table, order))
                else:
                    write(directory, "studies.pgn", utf16(runs.database, order))
                write(directory, "new.pgn", b"[Event \"an earlier run\"]\r\n")
                before = {f: read_bytes(os.path.join(directory, f)) for f in os.listdir(directory)}
                status, console = run([runs.programs[name], "studies.pgn"], directory)
                after = {f: read_bytes(os.path.join(directory, f)) for f in os.listdir(directory)}
                check(status == 1 and console.rstrip("\r\n").endswith(message) and after == before,
                      f"{name} on a UTF-16 {'BE' if order else 'LE'} file stops with {message}"
                      " and changes no file")
            page = [line.strip() for line in shown[name]]
            stops = page[page.index(STOP_MESSAGES) + 1:] if STOP_MESSAGES in page else []
            check(message in stops, f"man/{name}.1 lists {message} among the stops")
        check(f"`{message}`" in "\n".join(shown["README.md"]), f"README.md names {message}")


def check_check_examples(programs, shown):
    """Every line of the check's output that a text shows is one that the
    check gives on the example, and each page and the README show some."""
    outputs = {}
    with tempfile.TemporaryDirectory() as work:
        for name, program in programs.items():
            directory = os.path.join(work, name)
            shutil.copytree(os.path.join(SOURCE_ROOT, "examples"), directory)
            status, out = run([program, "--check", "studies.pgn"], directory)
            check(status == 2, f"{name} --check finds something in the example")
            outputs[name] = {line.strip() for line in out.encode("latin-1").decode("utf-8").splitlines()}
    for document, lines in shown.items():
        found = [m.group(1) for m in map(CHECK_FINDING.match, lines) if m]
        owners = [document] if document in outputs else list(outputs)
        check(bool(found), f"{document} shows the check's output")
        for line in found:
            check(any(line in outputs[p] for p in owners), f"{document}: the check gives {line}")


def by_hand(work, examples, programs, name="by-hand"):
    """The files of the Linux programs run as the README says, each to the
    file -o names: events.pgn, final.pgn and troubles.txt."""
    directory = os.path.join(work, name)
    os.mkdir(directory)
    for file in ("studies.pgn", "evfix.txt"):
        shutil.copy(os.path.join(examples, file), directory)
    first, _ = run([programs["evfix"], "-o", "events.pgn", "studies.pgn"], directory)
    second, _ = run([programs["whfix"], "-o", "final.pgn", "events.pgn"], directory)
    check(first == second == 0, "by hand: both programs complete on the example")
    return {f: read_bytes(os.path.join(directory, f)) for f in ("events.pgn", "final.pgn", "troubles.txt")}


def check_kept_only_after_complete(work, examples, expected, run_script, full_disk):
    """The script of EXIT STATUS on a complete run and on runs that stop, in
    a folder with the example as db.pgn, results of earlier runs it must not
    take for its own, and what each case arranges. run_script(directory)
    gives its exit status, None when it did not end."""
    stale, earlier = b"[Event \"stale\"]\r\n", b"[Event \"an earlier run\"]\r\n"
    database = read_bytes(os.path.join(examples, "studies.pgn"))
    table = read_bytes(os.path.join(examples, "evfix.txt"))

    def replace(file, data):
        def arrange(d):
            if os.path.lexists(os.path.join(d, file)):
                os.remove(os.path.join(d, file))
            if data is not None:
                write(d, file, data)
        return arrange

    def read_only(file):
        def arrange(d):
            if not os.path.exists(os.path.join(d, file)):
                write(d, file, b"")
            os.chmod(os.path.join(d, file), 0o444)
        return arrange

    def full(file):
        return lambda d: (replace(file, None)(d), os.symlink(full_disk, os.path.join(d, file)))

    cases = [("complete", lambda d: None), ("no conversion file", replace("evfix.txt", None)),
             ("bad conversion file", replace("evfix.txt", b"ChR Chess Review\r\nBad\r\n")),
             ("missing database", replace(DATABASE, None)),
             ("UTF-16 database", replace(DATABASE, utf16(database))),
             ("UTF-16 conversion file", replace("evfix.txt", utf16(table))),
             ("read-only new.pgn", read_only("new.pgn")),
             ("read-only troubles.txt", read_only("troubles.txt"))]
    if full_disk:
        cases += [("full disk under new.pgn", full("new.pgn")),
                  ("full disk under troubles.txt", full("troubles.txt"))]
    for name, arrange in cases:
        directory = os.path.join(work, name)
        os.mkdir(directory)
        write(directory, DATABASE, database)
        write(directory, "evfix.txt", table)
        for file in KEPT:
            write(directory, file, stale)
        write(directory, "new.pgn", earlier)
        arrange(directory)
        given = os.path.join(directory, DATABASE)
        original = read_bytes(given) if os.path.exists(given) else None
        status = run_script(directory)
        check(original is None or read_bytes(given) == original, f"{name}: the database is unchanged")
        kept = [read_bytes(os.path.join(directory, f), len(stale) + 1)
                if not os.path.islink(os.path.join(directory, f)) else None for f in KEPT]
        if name == "complete":
            check(status == 0 and kept[0] is not None
                  and read_bytes(os.path.join(directory, KEPT[0])) == expected["events.pgn"]
                  and read_bytes(os.path.join(directory, KEPT[1])) == expected["final.pgn"]
                  and not os.path.exists(os.path.join(directory, "new.pgn")),
                  f"{name}: status 0, {' and '.join(KEPT)} are the conversions, no new.pgn is left")
        else:
            check(status not in (0, None) and kept == [stale, stale],
                  f"{name}: the script ends with a status other than 0 and keeps nothing"
                  f" (status {status})")


def readme_steps(readme):
    """The commands of the README's steps: the one block under STEPS_HEADING."""
    section = readme.replace("\r\n", "\n").partition(STEPS_HEADING + "\n")[2].split("\n## ")[0]
    blocks = re.findall(r"^```sh\n(.*?)^```$", section, re.S | re.M)
    check(len(blocks) == 1, "README.md: the steps have one block of commands")
    return [line.strip() for line in blocks[0].splitlines() if line.strip()] if blocks else []


def folder_state(directory):
    return {name: (read_bytes(os.path.join(directory, name)),
                   os.stat(os.path.join(directory, name)).st_mtime_ns)
            for name in sorted(os.listdir(directory))}


def check_steps(where, commands, directory, run_command, expected):
    """The steps typed one by one beside the example as db.pgn: the check of
    every program first, which changes no file and ends with status 0 or 2;
    then the conversions, with status 0, which leave the files of the
    programs run by hand and no new.pgn."""
    checks = [c for c in commands if "--check" in c.split()]
    check(commands[:len(checks)] == checks and {c.split()[0] for c in checks} == set(PROGRAMS),
          f"{where}: the steps begin with the check of every program")
    database = read_bytes(os.path.join(directory, DATABASE))
    for command in commands:
        before = folder_state(directory)
        status = run_command(command)
        if command in checks:
            check(status in (0, 2) and folder_state(directory) == before,
                  f"{where}: {command} ends with status 0 or 2 and changes no file (status {status})")
        else:
            check(status == 0, f"{where}: {command} ends with status 0 (status {status})")
    expected = {"events.pgn": expected["events.pgn"], "final.pgn": expected["final.pgn"],
                "troubles.txt": expected["troubles.txt"]}
    for file, data in expected.items():
        path = os.path.join(directory, file)
        check(os.path.exists(path) and read_bytes(path) == data,
              f"{where}: the steps leave the {file} of the programs run by hand")
    check(not os.path.exists(os.path.join(directory, "new.pgn"))
          and read_bytes(os.path.join(directory, DATABASE)) == database,
          f"{where}: the steps write no new.pgn and leave {DATABASE} unchanged")


def folder_with_example(work, name, examples, programs=()):
    directory = os.path.join(work, name)
    os.mkdir(directory)
    shutil.copy(os.path.join(examples, "studies.pgn"), os.path.join(directory, DATABASE))
    shutil.copy(os.path.join(examples, "evfix.txt"), directory)
    for program in programs:
        shutil.copy(program, directory)
    return directory


def check_scripts(programs):
    examples = os.path.join(SOURCE_ROOT, "examples")
    shown = [examples_of(page_source(p), SNIPPET_START) for p in PROGRAMS]
    check(all(len(s) == 1 and s == shown[0] for s in shown),
          "every page shows the script of EXIT STATUS once, the same")
    script = shown[0][0] if shown[0] else "false"
    env = dict(os.environ, PATH=os.pathsep.join([os.path.dirname(programs["evfix"]),
                                                  os.environ.get("PATH", "")]))

    def shell(command, directory):
        # A wrong script may give a program /dev/full to read, which never
        # ends: each process gets 10 s of CPU, the example takes milliseconds.
        return run(["sh", "-c", command], directory, env, 120, limit_cpu=True)[0]

    with tempfile.TemporaryDirectory() as work:
        expected = by_hand(work, examples, programs)
        check_kept_only_after_complete(work, examples, expected, lambda d: shell(script, d),
                                       "/dev/full" if os.path.exists("/dev/full") else None)
        directory = folder_with_example(work, "steps", examples)
        commands = readme_steps(open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8").read())
        check_steps("README.md", commands, directory, lambda c: shell(c, directory), expected)


def check_zip(folder, programs):
    """The unpacked Windows zip, its programs run under Wine."""
    pages = [f"man/{p}.html" for p in PROGRAMS]
    for name in ["README.html", "README.txt", "LICENSE.txt"] + pages:
        check(os.path.isfile(os.path.join(folder, name)), f"the zip holds {name}")
    readme = read_bytes(os.path.join(SOURCE_ROOT, "README.md"))
    check(read_bytes(os.path.join(folder, "README.txt")) == readme.replace(b"\n", b"\r\n"),
          "README.txt of the zip is README.md, CR LF ended")
    for page in pages + ["man/manual-page.css"]:
        check(read_bytes(os.path.join(folder, page)) == read_bytes(os.path.join(SOURCE_ROOT, page)),
              f"{page} of the zip is the tree's")
    page = read_bytes(os.path.join(folder, "README.html")).decode("utf-8")
    check("<table>" in page and "```" not in page, "README.html renders the README's tables and code")
    check_links("README.html", [html.unescape(link) for link in re.findall(r'href="([^"]+)"', page)],
                folder)
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    exes = [os.path.join(folder, f"{p}.exe") for p in PROGRAMS]

    def cmd(command, directory):
        return run(["wine", "cmd", "/c"] + command.split(), directory, env, 300)

    with tempfile.TemporaryDirectory() as work:
        expected = by_hand(work, folder, programs)
        # The README's commands for the example, typed in the zip's folder.
        text = readme.decode("utf-8")
        block = re.findall(r"^## Install\n.*?^```sh\n(.*?)^```$", text, re.S | re.M)
        commands = block[0].strip().split("\n")[-2:] if block else []
        original = read_bytes(os.path.join(folder, "studies.pgn"))
        for command in commands:
            status, _ = cmd(command, folder)
            check(status == 0, f"unpacked zip: {command} ends with status 0 (status {status})")
        for file in ("events.pgn", "final.pgn", "troubles.txt"):
            path = os.path.join(folder, file)
            check(bool(commands) and os.path.exists(path) and read_bytes(path) == expected[file],
                  f"unpacked zip: the README's commands leave the {file} of the Linux programs")
        check(read_bytes(os.path.join(folder, "studies.pgn")) == original,
              "unpacked zip: studies.pgn is unchanged")
        steps = folder_with_example(work, "steps", folder, exes)
        check_steps("README.md under Wine", readme_steps(text), steps, lambda c: cmd(c, steps)[0],
                    expected)
        batches = [b for b in html_text(read_bytes(os.path.join(folder, pages[0])).decode("utf-8"))
                   if b.startswith(BATCH_START)]
        if check(len(batches) == 1, f"{pages[0]} shows the batch file"):
            def run_batch(directory):
                for exe in exes:
                    shutil.copy(exe, directory)
                write(directory, "convert.bat", batches[0].replace("\n", "\r\n").encode("ascii"))
                return cmd("convert.bat", directory)[0]
            batch_work = os.path.join(work, "batch")
            os.mkdir(batch_work)
            check_kept_only_after_complete(batch_work, folder, expected, run_batch, "/dev/full")


def main():
    modes = {"docs": 4, "scripts": 4, "zip": 4, "installed": 3}
    if len(sys.argv) < 2 or modes.get(sys.argv[1]) != len(sys.argv):
        sys.exit(__doc__)
    mode, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    if mode == "installed":
        check_links("README.md", links_of(read_bytes(os.path.join(folder, "README.md")).decode()), folder)
    else:
        programs = {n: os.path.join(os.path.abspath(sys.argv[3]), n) for n in PROGRAMS}
        if mode != "zip" and os.path.realpath(folder) != os.path.realpath(SOURCE_ROOT):
            sys.exit(f"{folder} is not the tree of this script")
        {"docs": check_docs, "scripts": check_scripts}.get(mode, lambda p: check_zip(folder, p))(programs)
    print(f"{failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
