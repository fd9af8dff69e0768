"""A second, independent statement of what whfix and evfix do to a database,
written straight from the rules in plain Python: lines, tag values, White and
Event rewriting, the conversion file, troubles.txt and the console. The
differential test runs the real programs on random databases and compares
every byte with what this model says."""

CR, LF, CTRL_Z = 13, 10, 26


def read_lines(data: bytes):
    """Lines of a file: CR ends a line (an LF right after it belongs to the
    line end), Ctrl-Z or the physical end ends the file. When the first CR or
    LF byte of the file is an LF, a lone LF ends a line as well."""
    body = data.split(bytes([CTRL_Z]), 1)[0]
    first_end = next((b for b in body if b in (CR, LF)), None)
    ends = (CR, LF) if first_end == LF else (CR,)
    lines = []
    i, n = 0, len(body)
    while i < n:
        start = i
        while i < n and body[i] not in ends:
            i += 1
        lines.append(body[start:i])
        if i < n:
            i += 1
            if body[i - 1] == CR and i < n and body[i] == LF:
                i += 1
    return lines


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


def last_character_length(word: bytes) -> int:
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


def trim(b: bytes) -> bytes:
    s, e = 0, len(b)
    while s < e and b[s] <= 32:
        s += 1
    while e > s and b[e - 1] <= 32:
        e -= 1
    return b[s:e]


def split_tag(line: bytes):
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
    return head + b'"' + value + b'"]'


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
    for line in read_lines(data):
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


def crlf(lines) -> bytes:
    return b"".join(l + b"\r\n" for l in lines)


def run(program: str, database: bytes, table: bytes = None):
    """What a run with one argument prints and writes, with every file able to
    be opened and written: (console, new_pgn, troubles or None)."""
    if program == "whfix":
        console = [b"Whfix", b"Conversion of Velmora coauthor names", b""]
        prefix = b"[White "
    else:
        console = [b"Evfix", b"Conversion of Velmora sources into the full source names", b""]
        prefix = b"[Event "
        status, loaded = load_table(table)
        if status == "stop":
            return crlf(console + [loaded]), None, None
        entries = loaded
        console.append(b"The conversion file evfix.txt read, " + str(len(entries)).encode() + b" lines.")
    troubles, counts, out = [], {"unknown": 0, "long": 0}, []
    count = 0
    for line in read_lines(database):
        if line.startswith(prefix):
            count += 1
            if count % 1000 == 0:
                console.append(str(count).encode())
            line = rewrite_white(line) if program == "whfix" else rewrite_event(line, entries, troubles, counts)
        out.append(line)
    console.append(b"Database converted " + str(count).encode() + b" studies.")
    if program == "evfix":
        console.append(b"Not converted sources: " + str(counts["unknown"]).encode())
        console.append(b"Long sources: " + str(counts["long"]).encode())
        if counts["unknown"] or counts["long"]:
            console.append(b"There are some problems, read the troubles.txt file.")
        return crlf(console), crlf(out), crlf(troubles)
    return crlf(console), crlf(out), None
