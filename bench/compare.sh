#!/bin/bash
# bench/compare.sh: runs the evfix and whfix of two builds on the same
# generated databases and compares new.pgn, troubles.txt and the console byte
# for byte, to show that a speed change leaves every output as it was; where
# the old build has the check (--check), its report and status too.
#
#   bash bench/compare.sh OLD_BIN_DIR NEW_BIN_DIR [MEGABYTES]
#
# The databases: a generated one of MEGABYTES (default 50), one with a long
# line, and line soups of CR LF and bare CR line ends, tag-prefix fragments and
# one-byte code page bytes of several sizes, so that every kind of line meets
# the buffer boundaries. The soups hold what both builds read alike: no lone
# LF, Ctrl-Z bytes only at the end, no byte order mark, and tag lines of the
# form [Tag "value"], blanks after the bracket allowed, without quotes and
# backslashes in their value (the files whose output was meant to change). The LF twin of each generated
# database (every CR taken out) is checked apart: the new build must convert
# it exactly as the database itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
size=${3:-50}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -O2 -std=c++17 -o "$work/gen_studies" "$top/bench/gen_studies.cpp"
mkdir -p "$work/in"
"$work/gen_studies" "$work/in/studies.pgn" "$size" "$work/evfix.txt" 4000 5
"$work/gen_studies" --long-line "$work/in/long.pgn" 3
python3 - "$work/in" <<'PY'
import random, sys
pieces = [b"[Event ", b"[White ", b"[Ev", b"[Wh", b"[E", b"[W", b"[", b" ", b"XY#12",
          b"Alpha, B. GammaCD", b"2.p", b"{x}", b"\x00", b"\xff", b"Ab", b"\xc4\xe9Z",
          b"Gamma\xc4" b"CD", b"\xe9t\xe9", b"Alpha, B. Delta\xe9", b"\t"]
quoted = [b"\"", b"\"]", b"\\"]  # only in lines that are not tag lines
ends = [b"\r\n", b"\r\n", b"\r\n", b"\r"]


def line(rng):
    kind = rng.randrange(4)
    words = b"".join(rng.choice(pieces) for _ in range(rng.randrange(6)))
    if kind == 0:  # a well-formed tag line
        return rng.choice([b"[Event \"", b"[White \""]) + words + b"\"]"
    if kind == 1:  # a well-formed tag line with blanks after its bracket
        return (rng.choice([b"[Event \"", b"[White \""]) + words + b"\"]" +
                b"".join(rng.choice([b" ", b"\t"]) for _ in range(rng.randrange(1, 3))))
    text = words + b"".join(rng.choice(pieces + quoted) for _ in range(rng.randrange(4)))
    if text.startswith((b"[Event ", b"[White ")):
        text = b"x" + text
    return text


for n, size in enumerate([100, 5000, 300000, 1100000, 3000000]):
    rng = random.Random(n)
    out = bytearray()
    while len(out) < size:
        out += line(rng) + rng.choice(ends)
    if n % 2:
        out += b"\x1a" * rng.randrange(1, 4)
    open(f"{sys.argv[1]}/soup{n}.pgn", "wb").write(out)
PY

status=0

# Runs PROGRAM of BIN_DIR on the in.pgn and evfix.txt of DIR, console and exit
# status to console.out; options such as --check go before in.pgn.
run_in() {
  (cd "$1" && set +e; "$2/$3" "${@:4}" in.pgn > console.out; echo "exit $?" >> console.out)
}

# Runs PROGRAM with OPTIONS of the old and of the new build, each in a
# folder of its own ($work/old, $work/new) with INPUT as in.pgn.
run_both() {
  local input=$1 program=$2 build dir bin
  for build in old new; do
    dir="$work/$build"
    rm -rf "$dir" && mkdir -p "$dir"
    cp "$work/evfix.txt" "$dir/"
    ln -s "$input" "$dir/in.pgn"
    bin=$old; [ "$build" = new ] && bin=$new
    run_in "$dir" "$bin" "$program" "${@:3}"
  done
}

# Compares new.pgn, troubles.txt and the console of the runs in DIR_A and
# DIR_B; prints "same: LABEL" or what differs.
compare_runs() {
  local same=1 file
  for file in new.pgn troubles.txt console.out; do
    if [ -e "$1/$file" ] || [ -e "$2/$file" ]; then
      if ! cmp "$1/$file" "$2/$file"; then
        echo "DIFFERENT: $3 $file"
        status=1 same=0
      fi
    fi
  done
  [ "$same" = 1 ] && echo "same: $3"
  return 0
}

for input in "$work"/in/*.pgn; do
  for program in evfix whfix; do
    run_both "$input" "$program"
    compare_runs "$work/old" "$work/new" \
      "$program $(basename "$input") ($(stat -c %s "$work/new/new.pgn" 2>/dev/null || echo no) bytes of new.pgn)"
  done
done

# The check's report and status, where the old build has the check.
if "$old/evfix" --help 2>/dev/null | grep -q -- --check; then
  for input in "$work"/in/*.pgn; do
    for program in evfix whfix; do
      run_both "$input" "$program" --check
      compare_runs "$work/old" "$work/new" \
        "$program --check $(basename "$input") ($(wc -l < "$work/new/console.out") lines of report)"
    done
  done
fi

# The new build on the LF twins of the generated databases.
for input in "$work"/in/studies.pgn "$work"/in/long.pgn; do
  for program in evfix whfix; do
    for kind in crlf lf; do
      dir="$work/$kind"
      rm -rf "$dir" && mkdir -p "$dir"
      if [ "$kind" = lf ]; then
        tr -d '\r' < "$work/evfix.txt" > "$dir/evfix.txt"
        tr -d '\r' < "$input" > "$dir/in.pgn"
      else
        cp "$work/evfix.txt" "$dir/"
        ln -s "$input" "$dir/in.pgn"
      fi
      run_in "$dir" "$new" "$program"
    done
    compare_runs "$work/crlf" "$work/lf" "$program LF twin of $(basename "$input")"
  done
done
exit $status
