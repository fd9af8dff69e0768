"""A second, independent statement of what whfix and evfix do to a database,
written straight from the rules in plain Python: lines, tag values, White and
Event rewriting, valid PGN strings, the conversion file, troubles.txt, the
console and the exit status. The differential test runs the real programs on
random databases and compares every byte with what this model says."""

CR, LF, CTRL_Z = 13, 10, 26
QUOTE, BACKSLASH = 34, 92
BOM = b"\xef\xbb\xbf"
BLANKS = bytes(range(33))  # codes 0 to 32


# ---- reading files ----

def without_ctrl_z(data: bytes) -> bytes:
    """A file is read as if it held no Ctrl-Z bytes, wherever they stand."""
    return data.replace(bytes([CTRL_Z]), b"")


def split_lines(text: bytes):
    """CR LF, a lone CR and a lone LF each end a line; an LF right after a CR
    belongs to that line end. A last line without a line end is still a line;
    nothing after the last line end is no line."""
    lines = []
    start = i = 0
    while i < len(text):
        if text[i] == CR and i + 1 < len(text) and text[i + 1] == LF:
            lines.append(text[start:i])
            i += 2
            start = i
        elif text[i] in (CR, LF):
            lines.append(text[start:i])
            i += 1
            start = i
        else:
            i += 1
    if start < len(text):
        lines.append(text[start:])
    return lines


def read_database(data: bytes):
    """(bom, lines) of a database: a byte order mark at the very start of the
    file (Ctrl-Z bytes taken out) is kept apart, to be copied to new.pgn as it
    is, and the lines are those after it."""
    text = without_ctrl_z(data)
    bom = BOM if text.startswith(BOM) else b""
    return bom, split_lines(text[len(bom):])


def read_table_lines(data: bytes):
    """Lines of evfix.txt: a byte order mark at its very start is left out."""
    text = without_ctrl_z(data)
    if text.startswith(BOM):
        text = text[len(BOM):]
    return split_lines(text)


# ---- characters ----

def utf8_character_length(text: bytes, at: int) -> int:
    """How many bytes the character at `at` takes: a well-formed UTF-8
    multi-byte sequence as a whole, any other byte alone."""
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


def set_aside_blanks(line: bytes):
    """(the line to take apart, the blanks written back after the rebuilt
    line): blanks at the end of a tag line are set aside when what stands
    before them ends in "]; any other line is taken apart whole."""
    body = line.rstrip(BLANKS)
    if body != line and body.endswith(b'"]'):
        return body, line[len(body):]
    return line, b""


def split_tag(line: bytes):
    """(head, value): the head is what stands before the first quote, the
    value runs from after it to two bytes before the end of the line."""
    q = line.find(b'"') + 1  # 1-based, 0 when absent
    n = len(line)
    length = n - q - 2
    value = line[q:q + length] if length > 0 else b""
    head = line[:q - 1] if q > 1 else b""
    return head, value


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
    k = len(word) - last_character_length(word) + 1
    while k > 1 and 65 <= word[k - 2] <= 90:
        k -= 1
    return k


def rewrite_white(line: bytes) -> bytes:
    head, value = split_tag(line)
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


def rewrite_event(line: bytes, entries, troubles: list, counts: dict) -> bytes:
    head, value = split_tag(line)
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
    if len(out) > 50:
        counts["long"] += 1
        troubles.append(b"to long: " + out)
    return out


# ---- a whole run ----

def crlf(lines) -> bytes:
    return b"".join(l + b"\r\n" for l in lines)


def run(program: str, database, table=None, blocked=()):
    """What a run with one argument ends with, prints and writes:
    (exit status, console, new.pgn or None, troubles.txt or None).
    `database` None: the input file does not exist; `table` None: evfix.txt
    does not exist; `blocked`: names of the files that cannot be created
    ("new.pgn", "troubles.txt"). A message stop prints its message as the
    last console line and ends with 1; a completed run ends with 0."""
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
        status, loaded = load_table(table)
        if status == "stop":
            return stop(loaded)
        entries = loaded
        console.append(b"The conversion file evfix.txt read, " + str(len(entries)).encode() + b" lines.")
    if database is None:
        return stop(b"Input PGN database not found")
    if "new.pgn" in blocked:
        return stop(b"Cannot create new.pgn.")
    if program == "evfix" and "troubles.txt" in blocked:
        # new.pgn is created already and is left behind empty.
        return stop(b"Cannot create troubles.txt.", b"")
    bom, lines = read_database(database)
    troubles, counts, out = [], {"unknown": 0, "long": 0}, []
    count = 0
    for line in lines:
        if line.startswith(prefix):
            count += 1
            if count % 1000 == 0:
                console.append(str(count).encode())
            body, blanks = set_aside_blanks(line)
            if program == "whfix":
                line = rewrite_white(body) + blanks
            else:
                line = rewrite_event(body, entries, troubles, counts) + blanks
        out.append(line)
    console.append(b"Database converted " + str(count).encode() + b" studies.")
    new_pgn = bom + crlf(out)
    if program == "evfix":
        console.append(b"Not converted sources: " + str(counts["unknown"]).encode())
        console.append(b"Long sources: " + str(counts["long"]).encode())
        if counts["unknown"] or counts["long"]:
            console.append(b"There are some problems, read the troubles.txt file.")
        return 0, crlf(console), new_pgn, crlf(troubles)
    return 0, crlf(console), new_pgn, None
