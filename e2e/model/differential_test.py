"""Runs the built whfix and evfix on thousands of random databases and
conversion files and compares every byte they give (exit status, console,
new.pgn, troubles.txt) with the model in velmora_model.py. It also checks
that every rebuilt tag line in new.pgn holds a valid PGN string and its tail
unchanged, that a line that begins with the tag prefix and is no tag line
comes out unchanged, that a run that stops before it creates new.pgn or
troubles.txt leaves those of an earlier run as they were, and that the runs
without an input file (no argument, --help, -h, /?, --version) end as the
model says and show what it says. After every third completed run, --check
in the same folder must change no file, every value it says a run writes
must be the line the run wrote, and every line of troubles.txt must have
its finding.

usage: differential_test.py [--plain] WHFIX EVFIX [CASES] [SEED]

--plain generates only files that the rules for lone LF, Ctrl-Z, the byte
order mark, the tag line's shape, escapes, files joined without a line end
and message stops leave alone: line ends CR LF and lone CR, Ctrl-Z bytes at
the very end alone, no byte order mark, every line that begins with a tag
prefix the prefix, a quote, the value and "], no quote or backslash in a tag
value or full name, no result that a tag follows, and no missing, bad or
UTF-16 file. It helps to tell a fault in those rules from one elsewhere."""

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
         # Two-byte letters: a rebuilt line of 48, 50 and 51 characters, far
         # more bytes, with or without a suffix.
         "Журнал шахматной композиции, Ленинград".encode(),
         "Δελτίο Ελληνικής Σκακιστικής Ομοσπονδίας".encode(),
         "Československý šachový časopis, Žilina".encode() + b"xyz",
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
# Words with a result that a tag follows: a value that holds one is cut in
# two where it follows a blank (never with --plain).
JOINED_TOKENS = [b"*[Event", b"1-0[White", b"1/2-1/2[Site", b"0-1\xef\xbb\xbf[Event", b"21-0[Event",
                 b"*[event", b"1-0[%clk", b"*\xef\xbb[White", b"0-1\xef\xbb\xbf\xef\xbb\xbf[White"]
# Letters for co-author words and Event sources: capitals of several scripts
# (titlecase among them, some of three and four bytes) and small letters and
# other characters that end a run of capitals.
CAPITAL_LETTERS = ("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"
                   "ČŠŽÉÖÅŁŘÇÑÆØĐŐǅǈǋǲᾈᾙẞԱᲐᎠǄǇ𝐀𐐀")
SMALL_LETTERS = ("абвгдежзийклмнопрстуфхцчшщъыьэюяёαβγδεζηθικλμνξοπρσςτυφχψω"
                 "čšžéöåłřçñæøđőǆǉßʰ中٣Ⅻⓐ\u0301ᾀ𝐚𐐨")
# Words of one-byte code pages: the bytes 0xC0 to 0xDE are capitals there,
# but form no UTF-8 sequence, so only A to Z count.
CODE_PAGE_WORDS = ["ГамзаГС".encode("cp1251"), "СычовВП".encode("cp1251"),
                   "ÖrjanÄÖ".encode("latin-1"), "MüllerÜB".encode("latin-1"), b"Ab\xc0\xd1",
                   b"\xc1\xc2CD", b"X\xdeY\xc0"]
# Bytes that form no well-formed UTF-8 sequence (overlong, a surrogate,
# beyond U+10FFFF, cut short, a continuation byte alone): never a capital,
# and each byte ends a run of capitals.
BAD_SEQUENCES = [b"\xc0\x80", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xd0", b"\x9f",
                 b"\xe2\x82"]
PREFIXES = [b"[Event ", b"[White ", b"[Event ", b"[White ", b"[event ", b" [Event ", b"[Event",
            b"[WhiteTitle ", b"[EventDate ", b"[Black ", b""]
ODD_BYTES = [b"\x00", b"\t", b"\x01", b"\x7f", b"\xff", b"\xa0", b"\n", b"\r", b"\x1a",
             b"\x1f", b"\\\"", b"\"", b"\\", b"\\\\"]
# What may stand between the prefix and the first quote: blanks make a tag
# line, anything else none.
HEAD_GAPS = [b""] * 12 + [b" ", b"\t", b"\x00 ", b"x", b" x ", b"\x7f", b"XY]", b"\\"]
# What closes the value: the quote and the bracket, with blanks between or
# not, or something that is no closing (an escaped quote, a quote that no
# bracket follows, a bracket alone, nothing).
CLOSINGS = [b'"]'] * 16 + [b'" ]', b'"\t]', b'"\x00\x1f ]', b'\\"]', b'"', b"]", b"", b'" x]',
                           b'"x]', b'\\\\"]', b'\\\\\\"]', b'" "]', b'"]"]', b'\\"] x"]']
# What may follow the closing bracket: blanks, a second tag, a comment, a
# stray quote or bracket; all of it comes out unchanged after the rebuilt line.
TAILS = [b""] * 20 + [b" ", b"  ", b"\t", b" \t ", b"\x00", b"\x1f", b"\t\x01 ", b' [Site "ABC"]',
                      b'[Black "Jones"]', b" ; comment", b"; a \"quoted\" comment", b" {note}",
                      b'"]', b'" ]', b"]", b" x", b' [White "A, B"] ', b" \\"]
# Whole lines that begin with a tag prefix and need no random parts.
FIXED_LINES = [b'[Event "]', b'[Event "XY" ]', b'[Event "XY#3\\"]', b"[Event EBu#2] [Site \"ABC\"]",
               b'[Event "ChR-309]', b"[Event ChR-309]", b'[White "Smith\\"] [Black "Jones"]',
               b'[Event "XY"] [Site "ABC"]', b'[Event "XY"]; comment', b'[Event ""]', b'[Event ""]]',
               b'[Event "\\"]', b'[Event "\\\\"]', b'[White "A\\"B"]', b'[White "Ma"gyar B"]',
               b'[Event ""XY"]', b'[Event  \t "XY" \t ] ', b'[Event', b'[Event ', b'[Event "',
               b'[White "', b'[White ""', b'[White "" ]', b'[Event "XY"', b'[Event "XY"x]']

# What may stand before a game's result on its line: nothing, movetext and a
# blank (the result may then end the line), or a byte that is no blank (it
# may not).
BEFORE_RESULTS = [b"", b"", b"1.e4 e5 ", b"Rh7#\t", b"{end} ", b"\x00", b"x", b"2", b"{c}", b"1"]
RESULT_TEXTS = [b"*", b"1-0", b"0-1", b"1/2-1/2", b"*", b"1-0", b"2-0", b"1/2", b"**", b"0-0"]
# What may stand between a result and the tag that follows: nothing or a
# byte order mark (the line ends after the result), or something that keeps
# the line whole (a blank, two marks, a part of one); Ctrl-Z bytes end a line
# of their own.
BETWEEN_RESULT_AND_TAG = [b""] * 6 + [model.BOM] * 3 + [b" ", b"\t", model.BOM + model.BOM,
                                                        b"\xef\xbb", b"\x1a", model.BOM + b"\x1a",
                                                        b"\x1a" + model.BOM]
# What may follow a result at once besides a line of the database: a `[`
# that begins no tag.
NO_TAGS = [b"[%clk 0:01:02]", b"[", b"[1", b"[e4"]

# Line ends are mixed freely within a file: each file leans to one of these...
MAIN_ENDS = [b"\r\n", b"\r\n", b"\n", b"\r"]
# ...and mixes in any of these. Ctrl-Z bytes next to a line end are left out
# when read, so CR, Ctrl-Z, LF is one line end; a run between two other bytes
# is a line end of its own; an empty end joins two lines.
OTHER_ENDS = [b"\r\n", b"\n", b"\r", b"\r\r\n", b"\n\r", b"\n\n", b"\r\x1a\n", b"\x1a\r\n",
              b"\r\n\x1a", b"\r\x1a\x1a\n", b"", b"\x1a", b"\x1a\x1a", b"\x1a\r", b"\n\x1a\x1a",
              b"\x1a\n\x1a"]
# What may stand at the start of a line: a byte order mark (as where files
# saved by a Windows editor were joined), Ctrl-Z bytes before or after it, or
# two marks, of which the second is text.
LINE_STARTS = [b"\xef\xbb\xbf", b"\xef\xbb\xbf", b"\x1a\xef\xbb\xbf", b"\xef\xbb\xbf\x1a",
               b"\xef\xbb\xbf\x1a\x1a", b"\x1a\x1a", b"\xef\xbb\xbf\xef\xbb\xbf", b"\xef\xbb",
               b"\xef\x1a\xbb\xbf", b"\xbb\xbf"]
# Those of a conversion file: an empty line there is a bad line, which the
# bad lines of Generator.table bring often enough.
OTHER_TABLE_ENDS = [b"\r\n", b"\n", b"\r", b"\r\x1a\n", b"\x1a\r\n", b"\r\n\x1a", b"\r\x1a\x1a\n",
                    b"\x1a", b"\n\x1a"]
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
        joined = [] if plain else JOINED_TOKENS
        self.event_tokens = usable(EVENT_TOKENS) + joined
        self.white_tokens = usable(WHITE_TOKENS) + joined
        # A line end or Ctrl-Z inside a value would cut its tag line in two.
        self.odd_bytes = [b for b in usable(ODD_BYTES)
                          if not (plain and b in (b"\n", b"\r", b"\x1a"))]
        self.line_starts = 0.0

    def letters(self, count, capitals):
        """`count` letters in UTF-8, capitals or small ones, of any script."""
        pool = CAPITAL_LETTERS if capitals else SMALL_LETTERS
        return "".join(self.rng.choice(pool) for _ in range(count)).encode()

    def coauthor_word(self):
        """A co-author word: a surname, the run of capitals of the initials
        and its last character, the letters of several scripts mixed; or a
        word of a one-byte code page, or one with a bad sequence in it."""
        rng = self.rng
        if rng.random() < 0.15:
            return rng.choice(CODE_PAGE_WORDS)
        surname = rng.choice([b"", b"Gamma",
                              self.letters(1, True) + self.letters(rng.randint(0, 5), False)])
        if rng.random() < 0.2:
            # A capital, a small letter or a dot inside the surname, then
            # more letters of either kind.
            surname += rng.choice([b"A", b"x", b"."])
            surname += self.letters(rng.randint(0, 2), rng.random() < 0.5)
        initials = b"".join(rng.choice([self.letters(1, True), self.letters(1, True), b"C", b"D"])
                            for _ in range(rng.choice([0, 1, 1, 2, 3])))
        last = rng.choice([self.letters(1, True), self.letters(1, False), b"E", b".", b"",
                           b"D" if self.plain else b'\\"', rng.choice(BAD_SEQUENCES)])
        word = surname + initials + last
        if rng.random() < 0.1:
            cut = rng.randint(0, len(word))
            odd = rng.choice(BAD_SEQUENCES + [bytes([rng.randint(0xC0, 0xDE)])])
            word = word[:cut] + odd + word[cut:]
        return word or b"X"

    def long_event_line(self):
        """An Event line whose rebuilt line is 45 to 55 characters, most of
        them letters of two bytes: the long-line check counts characters."""
        rng = self.rng
        total = rng.randint(45, 55)
        suffix = rng.choice([b"", b"", b"#12", b"-3"])
        award = rng.choice([b"", b"", b" 1.p"])
        count = total - len(b'[Event ""]') - len(suffix) - len(award)
        source = b"".join(rng.choice([self.letters(1, rng.random() < 0.3), b"n"]) if rng.random() < 0.8
                          else rng.choice(["€".encode(), "😀".encode(), b"\xe9"])
                          for _ in range(count))
        if not self.plain and rng.random() < 0.2:
            # A quote is written \", two characters.
            source = source[:-1] + b'"'
        return b'[Event "' + source + suffix + award + b'"]'

    def joined_lines(self):
        """A line with one or more games' results that a tag or some other
        line follows at once, as where files were joined without a line end:
        cut after each result that stands at the line's start or after a
        blank and that `[` and a capital follow, or a mark and these."""
        rng = self.rng
        # Now and then the line's own mark first: a result right after it
        # stands at the line's start.
        line = model.BOM if rng.random() < 0.25 else b""
        for _ in range(rng.choice([1, 1, 1, 2, 3])):
            line += (rng.choice(BEFORE_RESULTS) + rng.choice(RESULT_TEXTS) +
                     rng.choice(BETWEEN_RESULT_AND_TAG))
            line += self.line(joined=True) if rng.random() < 0.85 else rng.choice(NO_TAGS)
        return line

    def value(self, tokens):
        rng = self.rng
        parts = []
        for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 4, 6])):
            token = rng.choice(tokens)
            if tokens is self.white_tokens and rng.random() < 0.4:
                token = self.coauthor_word()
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

    def line(self, joined=False):
        """A line of a database. With `joined`, one that follows a result
        in a line of joined_lines: no joins of its own, no very long line and
        no mark at its start."""
        rng = self.rng
        prefix = rng.choice(PREFIXES)
        tokens = self.white_tokens if prefix.startswith(b"[White") else self.event_tokens
        value = self.value(tokens)
        shape = rng.random()
        if not joined and not self.plain and shape < 0.05:
            line = self.joined_lines()
        elif shape < 0.08:
            line = self.long_event_line()
        elif self.plain or shape < 0.55:
            line = prefix + b'"' + value + b'"]'
        elif shape < 0.9:
            # A tag line or none: the parts drawn one by one, now and then
            # without the opening quote.
            opening = b'"' if rng.random() < 0.9 else b""
            line = (prefix + rng.choice(HEAD_GAPS) + opening + value + rng.choice(CLOSINGS) +
                    rng.choice(TAILS))
        elif shape < 0.94:
            line = rng.choice(FIXED_LINES)
            if prefix.startswith(b"[White"):
                line = line.replace(b"[Event", b"[White", 1)
        elif shape < 0.97:
            # Ctrl-Z bytes inside the line, alone or in a run.
            line = prefix + b'"' + value + b'"]'
            cut = rng.randint(0, len(line))
            line = line[:cut] + b"\x1a" * rng.choice([1, 1, 2, 3]) + line[cut:]
        else:
            line = b"1.e4 " + value + b" *"
        if joined:
            return line
        if rng.random() < 0.002:
            # A very long line: the run of L stands after its end, or inside
            # the value, right after the first quote.
            long_run = b"L" * rng.randint(100000, 300000)
            if self.plain or rng.random() < 0.5:
                line = line.replace(b'"', b'"' + long_run, 1) if b'"' in line else line + long_run
            else:
                line += long_run
        if not self.plain and rng.random() < self.line_starts:
            line = rng.choice(LINE_STARTS) + line
        return line

    def ends(self, others, plain_ends):
        """A function that gives one line end after another."""
        rng = self.rng
        if self.plain:
            return lambda: rng.choice(plain_ends)
        main = rng.choice(MAIN_ENDS)
        mix = rng.choice([0.0, 0.05, 0.2, 0.5, 1.0])
        return lambda: rng.choice(others) if rng.random() < mix else main

    def with_ctrl_z_and_bom(self, data, runs=(0, 0, 0, 1, 2, 5)):
        """Ctrl-Z bytes and runs of them in mid-file and at the end, a byte
        order mark at the start (with Ctrl-Z bytes before or after it, or one
        that is none: cut, split, late, or after another), or anywhere."""
        rng = self.rng
        if self.plain:
            if rng.random() < 0.05:
                data += b"\x1a" * rng.randint(1, 3)
            return data
        for _ in range(rng.choice(runs)):
            cut = rng.randint(0, len(data))
            data = data[:cut] + b"\x1a" * rng.choice([1, 1, 1, 2, 4]) + data[cut:]
        if rng.random() < 0.1:
            data += b"\x1a" * rng.randint(1, 3)
        kind = rng.random()
        if kind < 0.15:
            data = model.BOM + data
        elif kind < 0.17:
            data = rng.choice([b"\x1a" + model.BOM, b"\xef\x1a\xbb\xbf", model.BOM + model.BOM,
                               b"\xef\xbb", model.BOM[1:], b" " + model.BOM, model.BOM + b"\x1a",
                               b"\x1a\x1a" + model.BOM + b"\x1a"]) + data
        elif kind < 0.19:
            cut = rng.randint(0, len(data))
            data = data[:cut] + model.BOM + data[cut:]
        elif kind < 0.22:
            # A mark right after the file's own (an empty file saved by a
            # Windows editor joined in front): the first line's own mark, or,
            # after it, a third one that is text.
            data = model.BOM + rng.choice(LINE_STARTS[:7]) + data
        return data

    def utf16_or_not(self, data, rate):
        """Now and then (`rate` for each of the two kinds) a file that begins
        with a UTF-16 byte order mark, FF FE or FE FF, which is refused, or
        one that only comes near: the mark elsewhere, a byte of it alone."""
        rng = self.rng
        if self.plain:
            return data
        kind = rng.random()
        text = data.decode("latin-1")
        if kind < rate:
            return rng.choice([b"\xff\xfe" + text.encode("utf-16-le"),
                               b"\xfe\xff" + text.encode("utf-16-be"),
                               b"\xff\xfe\x00\x00" + text.encode("utf-32-le"),
                               b"\xff\xfe", b"\xfe\xff" + data, b"\xff\xfe" + data,
                               text.encode("utf-16-le"), text.encode("utf-16-be")])
        if kind < 2 * rate:
            return rng.choice([b"\xff", b"\xfe", b"\xff\xff", b"\xfe\xfe", b"\x1a\xff\xfe",
                               b"\xff\x1a\xfe", model.BOM + b"\xff\xfe", b" \xfe\xff",
                               b"\xfe\r\n\xff", b"[\x00E\x00", b"[\x00\x00\x00",
                               b"\x00E\x00\x00", b"\x1a[\x1a\x00"]) + data
        return data

    def across_the_first_read(self):
        """A database in which a result that a tag follows meets the end of
        the programs' first read of 256 KiB, give or take a few bytes."""
        rng = self.rng
        before = rng.choice(BEFORE_RESULTS[:5]) + rng.choice([b"*", b"1-0", b"1/2-1/2"])
        join = before + rng.choice([b"", model.BOM]) + rng.choice(
            [b'[White "Alpha, B. GammaCD"]', b'[Event "XY#3"]', b'[Event "QR"]'])
        start = rng.choice([b"", model.BOM])
        tag_at = 256 * 1024 + rng.randint(-12, 12) - len(start)
        game = b"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 *\r\n"
        room = tag_at - join.index(b"[", len(before))
        filler = game * (room // len(game) - 1)
        filler += b"x" * (room - len(filler) - 2) + b"\r\n"
        return start + filler + join + b"\r\n" + b"".join(self.line() + b"\r\n" for _ in range(3))

    def database(self):
        rng = self.rng
        if not self.plain and rng.random() < 0.01:
            return self.across_the_first_read()
        lines = rng.choice([0, 1, 3, 10, 40, 200])
        if rng.random() < 0.03:
            lines = rng.choice([999, 1000, 2001])
        end = self.ends(OTHER_ENDS, PLAIN_ENDS)
        # Most files have no mark at a line's start, some have one here and
        # there, some at many lines.
        self.line_starts = rng.choice([0.0, 0.0, 0.02, 0.1, 0.5])
        data = b"".join(self.line() + end() for _ in range(lines))
        return self.utf16_or_not(self.with_ctrl_z_and_bom(data), 0.02)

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
            if not self.plain and rng.random() < 0.1:
                for at in range(len(lines)):
                    if rng.random() < 0.3:
                        lines[at] = rng.choice(LINE_STARTS[:6]) + lines[at]
        end = self.ends(OTHER_TABLE_ENDS, PLAIN_TABLE_ENDS)
        # A Ctrl-Z run inside an entry ends its line, and the rest of it is
        # mostly a bad line: fewer runs than in a database, so that most runs
        # get as far as the database.
        table = self.with_ctrl_z_and_bom(b"".join(line + end() for line in lines),
                                         (0,) * 9 + (1,))
        return self.utf16_or_not(table, 0.005)

    def files(self, program):
        """(database or None, evfix.txt or None, names that cannot be
        created, the outputs of an earlier run by name): now and then a file
        is missing or an output is blocked, and now and then new.pgn and
        troubles.txt are there before the run."""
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
        earlier = {}
        if rng.random() < 0.1:
            earlier = {name: b"from an earlier run: " + name.encode() + b"\r\n"
                       for name in ("new.pgn", "troubles.txt") if name not in blocked}
        return database, table, blocked, earlier


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)


def run_program(path, workdir, database, table, blocked, earlier):
    for name in ("in.pgn", "new.pgn", "troubles.txt", "evfix.txt"):
        remove(os.path.join(workdir, name))
    files = dict(earlier)
    files["in.pgn"], files["evfix.txt"] = database, table
    for name, data in files.items():
        if data is not None:
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(data)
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


def check_problems(path, workdir, database, new_pgn, troubles):
    """After a completed run: --check in the same folder changes no file, every
    finding names a line of the file as an editor numbers them, in file
    order, every value it says a run writes is what the run wrote for a line
    that stands there (new.pgn, the marks aside; a long one by its start, as
    the check shows it), and every line of troubles.txt has its finding."""
    names = ("in.pgn", "new.pgn", "troubles.txt", "evfix.txt")

    def state():
        files = {}
        for name in names:
            full = os.path.join(workdir, name)
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    files[name] = f.read()
        return files

    before = state()
    done = subprocess.run([path, "--check", "in.pgn"], cwd=workdir, stdout=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=60)
    problems = []
    if state() != before:
        problems.append("--check changed a file")
    if done.returncode not in (0, 2):
        return problems + ["--check ended with %d" % done.returncode]
    mark = model.BOM
    file_mark, _ = model.read_database(database)
    written = new_pgn[len(file_mark):].split(b"\r\n")
    # The lines a run writes for each line an editor shows.
    by_number = {}
    for index, number in enumerate(model.database_line_numbers(database)):
        by_number.setdefault(number, []).append(index)
    findings = [line for line in done.stdout.split(b"\r\n") if line.startswith(b"in.pgn:")]
    editor_lines = database.split(b"\n")
    numbers = [int(finding.split(b":", 2)[1]) for finding in findings]
    if numbers != sorted(numbers):
        problems.append("--check names the lines out of file order: %r" % numbers[:20])
    for finding in findings:
        number = int(finding.split(b":", 2)[1])
        if not 1 <= number <= max(len(editor_lines), 1):
            problems.append("--check names line %d of a file of %d: %r"
                            % (number, len(editor_lines), finding[:200]))
            continue
        if b" becomes " not in finding:
            continue
        lines = [written[i] for i in by_number.get(number, ()) if i < len(written)]
        lines = [line[len(mark):] if line.startswith(mark) else line for line in lines]
        if not any(finding.endswith(b" becomes " + shown(line)) for line in lines):
            problems.append("--check says %r, the run wrote %r at that line"
                            % (finding[-200:], [line[:200] for line in lines]))
    if troubles is not None:
        listed = troubles.split(b"\r\n")
        kinds = ((lambda t: t.startswith(b"unknown: ") and len(t) > 9, b": unknown source "),
                 (lambda t: t == b"unknown: ", b"no word names a source"),
                 (lambda t: t.startswith(b"to long: "), b'over 50: listed as "to long: "'),
                 (lambda t: t.startswith(b"not a tag: "), b'lists it as "not a tag: "'))
        for is_kind, text in kinds:
            want = sum(1 for t in listed if is_kind(t))
            got = sum(1 for f in findings if text in f)
            if want != got:
                problems.append("troubles.txt lists %d of a kind, --check %d (%r)" % (want, got, text))
    return problems


# The most bytes of a line a finding shows whole.
SHOWN_BYTES = 300


def shown(line):
    """A line as a finding shows it: whole, or its first SHOWN_BYTES bytes
    (back to the start of a UTF-8 character) and how many bytes follow."""
    if len(line) <= SHOWN_BYTES:
        return line
    cut = SHOWN_BYTES
    for _ in range(3):
        if line[cut] & 0xC0 != 0x80:
            break
        cut -= 1
    return line[:cut] + b"... (%d more bytes)" % (len(line) - cut)


def without_title(console):
    return console.split(b"\r\n", 1)[1] if b"\r\n" in console else console


def invalid_values(program, database, new_pgn):
    """Problems with the lines that begin with the tag prefix in the new.pgn
    of a completed run: a tag line must come out as the head, a valid PGN
    string between quotes, `"]`, and its tail unchanged; any other such line
    unchanged; either with its line's byte order mark in front."""
    if new_pgn is None:
        return ["no new.pgn"]
    prefix = b"[White " if program == "whfix" else b"[Event "
    file_mark, lines = model.read_database(database)
    if not new_pgn.startswith(file_mark):
        return ["new.pgn does not begin with the byte order mark of the input"]
    written = new_pgn[len(file_mark):].split(b"\r\n")[:-1]
    if len(written) != len(lines):
        return ["new.pgn holds %d lines, the input %d" % (len(written), len(lines))]
    problems = []
    for (mark, line), out in zip(lines, written):
        if not line.startswith(prefix):
            continue
        if not out.startswith(mark):
            problems.append("the line's byte order mark is lost: %r" % out[:200])
            continue
        out = out[len(mark):]
        shape = model.tag_shape(line, len(prefix))
        if shape is None:
            if out != line:
                problems.append("a line that is no tag line was changed: %r" % out[:200])
            continue
        open_quote, _, tail_start = shape
        tail = line[tail_start:]
        rebuilt = out[:len(out) - len(tail)]
        if not out.endswith(tail) or not out.startswith(line[:open_quote + 1]):
            problems.append("head or tail not kept: %r" % out[:200])
        elif not rebuilt.endswith(b'"]') or not model.is_valid_pgn_string(rebuilt[open_quote + 1:-2]):
            problems.append("not a valid PGN string: %r" % out[:200])
    return problems[:3]


def command_line_problems(program, path, workdir):
    """Runs the program without an argument and with each argument that
    touches no file: the exit status must be the model's, the usage the same
    for all that show it, the title line alone its first line, and no file
    may be made."""
    for name in ("in.pgn", "new.pgn", "troubles.txt", "evfix.txt"):
        remove(os.path.join(workdir, name))
    problems = []
    shown = {}
    for argument in (None, "--help", "-h", "/?", "--version"):
        args = [path] if argument is None else [path, argument]
        done = subprocess.run(args, cwd=workdir, stdout=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60)
        kind, want_status = model.command_line(argument)
        if done.returncode != want_status:
            problems.append("%s %s: exit status %d, model %d" % (program, argument, done.returncode,
                                                                  want_status))
        shown.setdefault(kind, set()).add(done.stdout)
        if os.listdir(workdir):
            problems.append("%s %s made %s" % (program, argument, ", ".join(os.listdir(workdir))))
            for name in os.listdir(workdir):
                remove(os.path.join(workdir, name))
    if len(shown["usage"]) != 1 or len(shown["title"]) != 1:
        problems.append("%s shows different texts for one request: %r" % (program, shown))
        return problems
    usage, title = shown["usage"].pop(), shown["title"].pop()
    first, _, rest = usage.partition(b"\r\n")
    if not first or not rest or title != first + b"\r\n":
        problems.append("%s: %r is not the title line of the usage %r" % (program, title, usage))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plain", action="store_true",
                        help="generate only plain files (see the module's text)")
    parser.add_argument("whfix")
    parser.add_argument("evfix")
    parser.add_argument("cases", nargs="?", type=int, default=1000)
    parser.add_argument("seed", nargs="?", type=int, default=20261212)
    args = parser.parse_args()
    # The programs run in a folder of their own.
    args.whfix, args.evfix = os.path.abspath(args.whfix), os.path.abspath(args.evfix)
    seed = args.seed
    generate = Generator(random.Random(seed), args.plain)
    passed = failed = 0
    with tempfile.TemporaryDirectory() as workdir:
        for program, path in (("whfix", args.whfix), ("evfix", args.evfix)):
            problems = command_line_problems(program, path, workdir)
            for problem in problems:
                print("command line: " + problem)
            failed += 1 if problems else 0
            passed += 0 if problems else 1
        for case in range(args.cases):
            program = "whfix" if case % 2 == 0 else "evfix"
            database, table, blocked, earlier = generate.files(program)
            status, console, new_pgn, troubles = run_program(
                args.whfix if program == "whfix" else args.evfix, workdir, database, table, blocked,
                earlier)
            want_status, want_console, want_new, want_troubles = model.run(program, database, table, blocked)
            # A file the run does not create is the earlier run's, if any.
            if want_new is None:
                want_new = earlier.get("new.pgn")
            if want_troubles is None:
                want_troubles = earlier.get("troubles.txt")
            problems = []
            if status != want_status:
                problems.append("exit status %d, model %d" % (status, want_status))
            if without_title(console) != without_title(want_console):
                problems.append("console %r, model %r" % (console[-300:], want_console[-300:]))
            if new_pgn != want_new:
                problems.append("new.pgn differs")
            if troubles != want_troubles:
                problems.append("troubles.txt %r, model %r" % ((troubles or b"")[:300], (want_troubles or b"")[:300]))
            if status == want_status == 0:
                problems += invalid_values(program, database, new_pgn)
                if not problems and case % 3 == 0:
                    problems += check_problems(args.whfix if program == "whfix" else args.evfix,
                                               workdir, database, new_pgn, troubles)
            if problems:
                failed += 1
                if failed <= 5:
                    print("case %d (%s, seed %d): %s" % (case, program, seed, "; ".join(problems)))
                    print("  database %r" % (database[:400] if database is not None else None))
                    if program == "evfix":
                        print("  evfix.txt %r" % (table[:400] if table is not None else None))
                    if blocked:
                        print("  cannot be created: %s" % ", ".join(blocked))
                    if earlier:
                        print("  there before the run: %s" % ", ".join(earlier))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
