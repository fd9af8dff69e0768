"""A second, independent statement of what whfix and evfix do to a database,
written straight from the rules in plain Python: lines (files joined without
a line end among them), tag values, White rewriting with capitals of every
script, Event rewriting with its check in characters, valid PGN strings, the
conversion file, troubles.txt, refused UTF-16 files, the console and the exit
status. The differential test runs the real programs on
random databases and compares every byte with what this model says."""

import os
import re
import unicodedata

CR, LF, CTRL_Z = 13, 10, 26
QUOTE, BACKSLASH = 34, 92
BOM = b"\xef\xbb\xbf"
BLANKS = bytes(range(33))  # codes 0 to 32
UTF16_MARKS = (b"\xff\xfe", b"\xfe\xff")
RESULTS = (b"1-0", b"0-1", b"1/2-1/2", b"*")
LINE_BREAKERS = re.compile(b"[\r\n\x1a]")  # the bytes that may end a line


# ---- reading files ----

def read_lines(data: bytes, take_mark: bool, numbers=None):
    """(file_mark, lines) of a file, each line (mark, text). CR LF, a lone CR
    and a lone LF each end a line; an LF right after a CR belongs to that
    line end. A run of Ctrl-Z bytes with a byte other than CR and LF on each
    side ends the line; every other Ctrl-Z byte is left out (so CR, Ctrl-Z,
    LF is one line end). A byte order mark that begins a line is that line's
    mark and counts as no byte: Ctrl-Z bytes right after it are left out, and
    a run right before it ends the line by the byte before the run alone.
    With `take_mark`, the one that begins the file is the file's mark
    instead, and a second one right after it (an empty file saved by a
    Windows editor, joined in front of another) is the first line's mark. A
    line holds at most one mark; a second one right after it is text. A last
    line without a line end is still a line, even one of a mark alone;
    nothing after the last line end, and a file's mark alone, are no line.
    Given a list as `numbers`, appends to it each line's number as an editor
    shows it: one more than the LF bytes of the file before the line."""
    n = len(data)
    file_start = data_start(data)
    lines = []
    file_mark = b""
    mark, text = b"", bytearray()
    # Nothing but a mark of this line stands before: the line's start.
    at_start = True
    may_mark = True
    lfs = 0  # LF bytes before the line being read
    number = 1  # its number as an editor shows it

    def add(line):
        lines.append(line)
        if numbers is not None:
            numbers.append(number)

    i = 0
    while i < n:
        c = data[i]
        if c == CTRL_Z:
            j = i
            while j < n and data[j] == CTRL_Z:
                j += 1
            # The byte before is no CR or LF when the line has a byte of its
            # own already; the one after needs to be there and be neither.
            if not at_start and j < n and data[j] not in (CR, LF):
                add((mark, bytes(text)))
                number = lfs + 1
                mark, text, at_start, may_mark = b"", bytearray(), True, True
            i = j
        elif at_start and may_mark and data[i:i + 3] == BOM:
            if take_mark and i == file_start:
                # The file's own: the first line may still have one.
                file_mark = BOM
            else:
                mark = BOM
                may_mark = False
            i += 3
        elif c in (CR, LF):
            add((mark, bytes(text)))
            mark, text, at_start, may_mark = b"", bytearray(), True, True
            i += 1
            if c == LF:
                lfs += 1
            else:
                j = i
                while j < n and data[j] == CTRL_Z:
                    j += 1
                if j < n and data[j] == LF:
                    i = j + 1
                    lfs += 1
            number = lfs + 1
        else:
            # This byte and every one up to the next CR, LF or Ctrl-Z are
            # text of the line.
            found = LINE_BREAKERS.search(data, i + 1)
            j = found.start() if found else n
            text += data[i:j]
            at_start = False
            i = j
    if mark or text:
        add((mark, bytes(text)))
    return file_mark, lines


def data_start(data: bytes) -> int:
    """Where the file's first byte other than Ctrl-Z stands: Ctrl-Z bytes at
    the file's start are left out, so a mark right after them begins it."""
    i = 0
    while i < len(data) and data[i] == CTRL_Z:
        i += 1
    return i


def split_joined(mark: bytes, text: bytes):
    """A database line as read, cut where two files were joined without a
    line end: a game's result that stands at the line's start (after its
    mark) or right after a blank, and that `[` and a capital A to Z follow,
    at once or after blanks (space or tab), or a byte order mark and then
    these, ends the line after the result and its blanks. What
    follows (the mark, if any, and the tag) begins the next line, which is
    looked at again the same way. Gives the lines as (mark, text)."""
    lines = []
    start = 0  # where the text of the current line begins
    at = text.find(b"[", start)
    while at >= 0:
        if at + 1 < len(text) and 65 <= text[at + 1] <= 90:
            cut = at  # where the first line ends, its blanks included
            between = b""
            if text[start:at].endswith(BOM):
                cut, between = at - len(BOM), BOM
            end = cut  # where the result must end
            while end > start and text[end - 1] in b" \t":
                end -= 1
            for result in RESULTS:
                first = end - len(result)
                if first >= start and text[first:end] == result and (
                        first == start or text[first - 1] <= 32):
                    lines.append((mark, text[start:cut]))
                    mark, start = between, at
                    break
        at = text.find(b"[", at + 1)
    lines.append((mark, text[start:]))
    return lines


def read_database(data: bytes):
    """(file_mark, lines) of a database: a byte order mark at the very start
    of the file is copied to new.pgn as it is; every line is (mark, text),
    the mark written back in front of the line and the line judged after
    it. Lines are cut where files were joined without a line end
    (split_joined)."""
    file_mark, lines = read_lines(data, take_mark=True)
    return file_mark, [piece for mark, text in lines for piece in split_joined(mark, text)]


def database_line_numbers(data: bytes):
    """The number an editor shows for each line of read_database(data): both
    parts of a line cut where files were joined carry the number of the line
    they stand in."""
    numbers = []
    _, lines = read_lines(data, take_mark=True, numbers=numbers)
    return [number for (mark, text), number in zip(lines, numbers)
            for _ in split_joined(mark, text)]


def read_table_lines(data: bytes):
    """Lines of evfix.txt: byte order marks at the start of the file and of
    any line are left out (one right after the file's own too). Files joined
    without a line end are not looked for here."""
    _, lines = read_lines(data, take_mark=True)
    return [text for _, text in lines]


def settled_start(data: bytes, size: int) -> bytes:
    """The first `size` bytes of a file as a read gives them, its Ctrl-Z
    bytes settled: a run with a byte other than CR and LF on each side
    becomes one LF, every other run is left out (those at the file's start
    among them)."""
    out = bytearray()
    i = 0
    while i < len(data) and len(out) < size:
        if data[i] == CTRL_Z:
            j = i
            while j < len(data) and data[j] == CTRL_Z:
                j += 1
            if out and out[-1] not in (CR, LF) and j < len(data) and data[j] not in (CR, LF):
                out.append(LF)
            i = j
        else:
            out.append(data[i])
            i += 1
    return bytes(out[:size])


def is_utf16(data: bytes) -> bool:
    """The file is UTF-16: it begins with a UTF-16 byte order mark, FF FE or
    FE FF (UTF-32 LE begins alike), or its first eight bytes are four pairs
    of a byte other than NUL and a NUL (little-endian) or of a NUL and a
    byte other than NUL (big-endian); a shorter file is judged by its whole
    pairs, at least two. It is refused, not read. Judged as a read gives the
    bytes, Ctrl-Z bytes settled (those at the start left out)."""
    first = settled_start(data, 8)
    if first[:2] in UTF16_MARKS:
        return True
    pairs = [first[i:i + 2] for i in range(0, len(first) - 1, 2)]
    if len(pairs) < 2:
        return False
    return (all(a != 0 and b == 0 for a, b in pairs)
            or all(a == 0 and b != 0 for a, b in pairs))


# ---- characters ----

def utf8_character_length(text: bytes, at: int) -> int:
    """How many bytes the character at `at` takes: a well-formed UTF-8
    multi-byte sequence as a whole, any other byte alone."""
    if text[at] < 0x80:
        return 1  # an ASCII byte begins no sequence
    for n in (2, 3, 4):
        try:
            if len(text[at:at + n]) == n and len(text[at:at + n].decode("utf-8")) == 1:
                return n
        except UnicodeDecodeError:
            pass
    return 1


def ends_in_escape_pair(word: bytes) -> bool:
    """The word ends in \\" or \\\\: its last byte is a quote or a backslash
    and the run of backslashes directly before it, inside the word, is odd."""
    if not word or word[-1] not in (QUOTE, BACKSLASH):
        return False
    run = 0
    while run < len(word) - 1 and word[-2 - run] == BACKSLASH:
        run += 1
    return run % 2 == 1


def last_character_length(word: bytes) -> int:
    """Bytes of the word's last character: an escape pair that ends the word,
    else a well-formed UTF-8 sequence that ends it, else its last byte."""
    if ends_in_escape_pair(word):
        return 2
    at = 0
    while True:
        n = utf8_character_length(word, at)
        if at + n >= len(word):
            return len(word) - at
        at += n


def characters(text: bytes):
    """The characters of the text in order: each well-formed UTF-8
    multi-byte sequence whole, every other byte alone."""
    out = []
    at = 0
    while at < len(text):
        n = utf8_character_length(text, at)
        out.append(text[at:at + n])
        at += n
    return out


def character_count(text: bytes) -> int:
    return len(characters(text))


def capital_code_points():
    """The code points of general category Lu or Lt, from the Unicode
    Character Database that the system holds; None where it has none, and
    Python's own database is asked instead."""
    path = "/usr/share/unicode/UnicodeData.txt"
    if not os.path.exists(path):
        return None
    capitals = set()
    with open(path, encoding="ascii") as f:
        for row in f:
            fields = row.split(";")
            if len(fields) > 2 and fields[2] in ("Lu", "Lt"):
                capitals.add(int(fields[0], 16))
    return capitals


CAPITALS = capital_code_points()


def is_capital(character: bytes) -> bool:
    """A to Z, or a well-formed UTF-8 multi-byte sequence of category Lu or
    Lt. Any other byte (one of a one-byte code page among them) is none."""
    if len(character) == 1:
        return 65 <= character[0] <= 90
    code_point = ord(character.decode("utf-8"))
    if CAPITALS is not None:
        return code_point in CAPITALS
    return unicodedata.category(chr(code_point)) in ("Lu", "Lt")


def cut_name(name: bytes, limit: int) -> bytes:
    """At most `limit` bytes, never ending inside a UTF-8 character."""
    at = 0
    while at < len(name):
        n = utf8_character_length(name, at)
        if at + n > limit:
            break
        at += n
    return name[:at]


# ---- PGN strings ----

def pgn_string(value: bytes) -> bytes:
    """The value made a valid PGN string. Read left to right, a backslash and
    the byte after it are one pair and stay as they are; a quote outside a
    pair becomes \\"; a backslash that is the last byte becomes \\\\."""
    out = bytearray()
    i = 0
    while i < len(value):
        if value[i] == BACKSLASH and i + 1 < len(value):
            out += value[i:i + 2]
            i += 2
        elif value[i] == BACKSLASH:
            out += b"\\\\"
            i += 1
        elif value[i] == QUOTE:
            out += b'\\"'
            i += 1
        else:
            out.append(value[i])
            i += 1
    return bytes(out)


def is_valid_pgn_string(value: bytes) -> bool:
    """Read by the same pairing: no quote outside a pair and no lone
    backslash at the end."""
    i = 0
    while i < len(value):
        if value[i] == BACKSLASH:
            if i + 1 == len(value):
                return False
            i += 2
        elif value[i] == QUOTE:
            return False
        else:
            i += 1
    return True


# ---- tag lines and words ----

def trim(b: bytes) -> bytes:
    s, e = 0, len(b)
    while s < e and b[s] <= 32:
        s += 1
    while e > s and b[e - 1] <= 32:
        e -= 1
    return b[s:e]


def tag_shape(line: bytes, prefix_length: int):
    """(open_quote, close_quote, tail_start) of a tag line, or None when the
    line, which begins with a tag prefix, is none. Only blanks may stand
    between the prefix and the first quote; the closing quote is the first
    quote after it, outside an escape pair (a backslash and the byte after
    it, read from the opening quote on), that `]` follows with only blanks
    between. The tail begins after that `]`."""
    open_quote = line.find(b'"')
    if open_quote < 0 or trim(line[prefix_length:open_quote]) != b"":
        return None
    i = open_quote + 1
    while i < len(line):
        if line[i] == BACKSLASH:
            i += 2
        elif line[i] == QUOTE:
            j = i + 1
            while j < len(line) and line[j] <= 32:
                j += 1
            if j < len(line) and line[j] == ord("]"):
                return open_quote, i, j + 1
            i += 1
        else:
            i += 1
    return None


def words(value: bytes):
    out = []
    rest = value
    while True:
        rest = trim(rest)
        if not rest:
            return out
        p = rest.find(b" ")
        if p < 0:
            out.append(rest)
            return out
        out.append(rest[:p])
        rest = rest[p + 1:]


def rebuild(head: bytes, value: bytes) -> bytes:
    return head + b'"' + pgn_string(value) + b'"]'


# ---- whfix ----

def initials_start(word: bytes) -> int:
    """The 1-based position where the word's initials begin: its last
    character and the unbroken run of capitals (is_capital) before it, each
    capital taken whole."""
    last = last_character_length(word)
    k = len(word) - last + 1
    for character in reversed(characters(word[:len(word) - last])):
        if not is_capital(character):
            break
        k -= len(character)
    return k


def rewrite_white(head: bytes, value: bytes) -> bytes:
    ws = words(value)
    surnames, initials = b"", b""
    if ws:
        first = ws[0]
        if first.endswith(b","):
            first = first[:-1]
        surnames = first
    if len(ws) > 1:
        initials = ws[1]
    for w in ws[2:]:
        k = initials_start(w)
        surnames += b"_" + w[:k - 1]
        initials += b"_" + w[k - 1:]
    new = surnames + (b", " + initials if initials else b"")
    return rebuild(head, new)


# ---- evfix ----

def load_table(data: bytes):
    """('ok', entries) or ('stop', message)."""
    entries = []
    n = 1
    for line in read_table_lines(data):
        if b"/*" in line:
            continue
        p = line.find(b" ") + 1
        if p == 0 or p > 5:
            return "stop", b"Bad file evfix.txt, line: " + str(n).encode()
        if len(entries) == 4000:
            return "stop", b"Bad file evfix.txt, more than 4000 entries"
        entries.append((trim(line[:p - 1]), cut_name(trim(line[p:]), 150)))
        n += 1
    return "ok", entries


def pos(word: bytes, marker: bytes) -> int:
    return word.find(marker) + 1


def rewrite_event(head: bytes, value: bytes, entries, troubles: list, counts: dict) -> bytes:
    source = suffix = award = remarks = b""
    for word in words(value):
        w = trim(word)
        a = pos(w, b".c") + pos(w, b".p") + pos(w, b".hm")
        b, c, h, d = pos(w, b"{"), pos(w, b"@"), pos(w, b"#"), pos(w, b"-")
        if a == b == c == h == d == 0:
            source = w
        elif b or c:
            remarks = w if not remarks else remarks + b" " + w
        else:
            if h + d:
                s = h + d
                source = w[:s - 1]
                suffix = w[s - 1:]
            if a:
                award = w
    full = b""
    for abbreviation, name in entries:
        if abbreviation == source:
            full = name
            break
    if not full:
        full = source
        counts["unknown"] += 1
        troubles.append(b"unknown: " + source)
    new = full + suffix
    if award:
        new += b" " + award
    if remarks:
        new += b" " + remarks
    out = rebuild(head, new)
    # Characters, not bytes: a UTF-8 letter of two bytes is one.
    if character_count(out) > 50:
        counts["long"] += 1
        troubles.append(b"to long: " + out)
    return out


# ---- a whole run ----

def crlf(lines) -> bytes:
    return b"".join(l + b"\r\n" for l in lines)


def command_line(argument):
    """What a run with no argument (None) or with one of the arguments that
    touch no file shows, and its exit status: ("usage", 1) without an
    argument, for nothing was converted; ("usage", 0) for --help, -h and /?;
    ("title", 0) for --version, the title line alone. None for any other
    argument: that names the database."""
    if argument is None:
        return "usage", 1
    if argument in ("--help", "-h", "/?"):
        return "usage", 0
    if argument == "--version":
        return "title", 0
    return None


def run(program: str, database, table=None, blocked=()):
    """What a run with one argument ends with, prints and writes:
    (exit status, console, new.pgn or None, troubles.txt or None); None
    where the run creates no such file, so that one from an earlier run stays
    as it was. `database` None: the input file does not exist; `table` None:
    evfix.txt does not exist; `blocked`: names of the files that cannot be
    created ("new.pgn", "troubles.txt"). A message stop prints its message as
    the last console line and ends with 1; a completed run ends with 0."""
    if program == "whfix":
        console = [b"Whfix", b"Conversion of Velmora coauthor names", b""]
        prefix = b"[White "
    else:
        console = [b"Evfix", b"Conversion of Velmora sources into the full source names", b""]
        prefix = b"[Event "

    def stop(message, new_pgn=None):
        return 1, crlf(console + [message]), new_pgn, None

    if program == "evfix":
        if table is None:
            return stop(b"Error reading evfix.txt. Does it exist?")
        if is_utf16(table):
            return stop(b"evfix.txt is UTF-16, save it as UTF-8")
        status, loaded = load_table(table)
        if status == "stop":
            return stop(loaded)
        entries = loaded
        console.append(b"The conversion file evfix.txt read, " + str(len(entries)).encode() + b" lines.")
    if database is None:
        return stop(b"Input PGN database not found")
    if is_utf16(database):
        # Told right after the input is opened, before new.pgn is created.
        return stop(b"Input PGN database is UTF-16, save it as UTF-8")
    if "new.pgn" in blocked:
        return stop(b"Cannot create new.pgn.")
    if program == "evfix" and "troubles.txt" in blocked:
        # new.pgn is created already and is left behind empty.
        return stop(b"Cannot create troubles.txt.", b"")
    file_mark, lines = read_database(database)
    troubles, counts, out = [], {"unknown": 0, "long": 0}, []
    count = 0
    for mark, line in lines:
        if line.startswith(prefix):
            count += 1
            if count % 1000 == 0:
                console.append(str(count).encode())
            shape = tag_shape(line, len(prefix))
            if shape is None:
                if program == "evfix":
                    counts["unknown"] += 1
                    troubles.append(b"not a tag: " + line)
            else:
                open_quote, close_quote, tail_start = shape
                head, value = line[:open_quote], line[open_quote + 1:close_quote]
                if program == "whfix":
                    rebuilt = rewrite_white(head, value)
                else:
                    rebuilt = rewrite_event(head, value, entries, troubles, counts)
                line = rebuilt + line[tail_start:]
        out.append(mark + line)
    console.append(b"Database converted " + str(count).encode() + b" studies.")
    new_pgn = file_mark + crlf(out)
    if program == "evfix":
        console.append(b"Not converted sources: " + str(counts["unknown"]).encode())
        console.append(b"Long sources: " + str(counts["long"]).encode())
        if counts["unknown"] or counts["long"]:
            console.append(b"There are some problems, read the troubles.txt file.")
        return 0, crlf(console), new_pgn, crlf(troubles)
    return 0, crlf(console), new_pgn, None
