#!/bin/bash
# bench/run.sh: times evfix and whfix on generated study databases against
# `dd bs=256K` (one read and one write per buffer of the programs' size: the
# least a program must spend), `cat FILE > OUT`, the C floor (floor.c: a copy that only turns each CR or
# CR LF into CR LF) and plain awk versions of the two rewrites, and prints a
# table of median times, MB/s and ratios; both programs also run on an LF
# twin of the database, with --check beside the run, and pinned to one
# processor (`taskset -c 0`), to tell
# whether the machine's two cores ran side by side. With --memory it also measures peak
# resident memory on two database sizes and on databases with one long line.
#
#   bash bench/run.sh [--size MB] [--entries N] [--runs N] [--memory]
#                     [--build DIR] [--baseline DIR] [--dir DIR] [--smoke]
#
#   --size MB     the database size (default 200)
#   --entries N   entries of evfix.txt (default 4000); evfix also runs on a
#                 database of the same size drawn from a 10-entry evfix.txt
#   --runs N      timed rounds (default 10) after one warm-up round; a round
#                 runs every command once, so load changes hit all alike
#   --memory      peak memory (GNU time) and long-line timings as well
#   --build DIR   the build tree holding evfix and whfix (default build-bench,
#                 configured and built here as Release without tests)
#   --baseline DIR  a folder with the evfix and whfix of another build (an
#                 earlier commit, say): they run in the same rounds on the
#                 database, and their times are set against this build's
#   --dir DIR     where the files go (default a new directory in /dev/shm)
#   --smoke       a few seconds on small files, to keep the script working
#
# Timing needs hyperfine, memory GNU time; both are installed from the
# Debian archive when missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

size=200
entries=4000
runs=10
memory=0
smoke=0
build="$top/build-bench"
baseline=""
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift ;;
    --entries) entries=$2; shift ;;
    --runs) runs=$2; shift ;;
    --memory) memory=1 ;;
    --build) build=$2; shift ;;
    --baseline) baseline=$(cd "$2" && pwd); shift ;;
    --dir) dir=$2; shift ;;
    --smoke) smoke=1 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
# Sizes of the memory and long-line measurements, in MB.
memSmall=20; memLarge=200; longShort=25; longLong=50; warmup=1
if [ "$smoke" = 1 ]; then
  size=2; entries=400; runs=2; memory=1
  memSmall=1; memLarge=2; longShort=1; longLong=2; warmup=0
fi

. "$top/.ci/common.sh"
install_missing run.sh hyperfine time python3 util-linux
awk=$(command -v mawk || command -v gawk || command -v awk)

# The programs: an existing build tree is only brought up to date.
mkdir -p "$build" && build=$(cd "$build" && pwd)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target evfix whfix >/dev/null
tools="$build/bench-tools"
mkdir -p "$tools"
"${CXX:-c++}" -O2 -std=c++17 -o "$tools/gen_studies" "$top/bench/gen_studies.cpp"
"${CC:-cc}" -O2 -o "$tools/floor" "$top/bench/floor.c"

if [ -z "$dir" ]; then
  base=/dev/shm
  [ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
  dir=$(mktemp -d "$base/velmora-bench.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir/main" "$dir/ten" "$dir/lf"
export LC_ALL=C
evfix="$build/evfix"
whfix="$build/whfix"
gen="$tools/gen_studies"

echo "generating a ${size} MB database and evfix.txt of $entries entries in $dir" >&2
"$gen" "$dir/main/db.pgn" "$size" "$dir/main/evfix.txt" "$entries" 1
"$gen" "$dir/ten/db.pgn" "$size" "$dir/ten/evfix.txt" 10 2
# The LF twin: the same database and conversion file with LF line ends, as
# text files are usually kept on Linux. It must convert to the same bytes.
tr -d '\r' < "$dir/main/db.pgn" > "$dir/lf/db.pgn"
tr -d '\r' < "$dir/main/evfix.txt" > "$dir/lf/evfix.txt"
bytes=$(stat -c %s "$dir/main/db.pgn")

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'); awk: $awk"
echo "database: $bytes bytes, evfix.txt of $entries entries; $runs rounds, files in $dir"
# One hyperfine call per round, each timing every command once, so that a
# change in the machine's load falls on all commands alike; the first round
# is a warm-up and is not counted.
baselineCommands=()
if [ -n "$baseline" ]; then
  baselineCommands=(-n "evfix, baseline" "'$baseline/evfix' db.pgn > evfix.console"
                    -n "whfix, baseline" "'$baseline/whfix' db.pgn > whfix.console"
                    -n "evfix, baseline, one core" "taskset -c 0 '$baseline/evfix' db.pgn > evfix.console"
                    -n "whfix, baseline, one core" "taskset -c 0 '$baseline/whfix' db.pgn > whfix.console")
fi
cd "$dir/main"
for round in $(seq 0 "$runs"); do
  [ "$round" = 0 ] && [ "$warmup" = 0 ] && continue
  hyperfine --style none -S bash --runs 1 --export-json "$dir/round$round.json" \
    -n dd "dd if=db.pgn of=dd.out bs=256K status=none" \
    -n cat "cat db.pgn > cat.out" \
    -n floor "'$tools/floor' db.pgn floor.out" \
    -n evfix "'$evfix' db.pgn > evfix.console" \
    -n "evfix, 10 entries" "cd ../ten && '$evfix' db.pgn > evfix.console" \
    -n whfix "'$whfix' db.pgn > whfix.console" \
    -n "evfix, one core" "taskset -c 0 '$evfix' db.pgn > evfix.console" \
    -n "whfix, one core" "taskset -c 0 '$whfix' db.pgn > whfix.console" \
    -n "evfix, LF twin" "cd ../lf && '$evfix' db.pgn > evfix.console" \
    -n "whfix, LF twin" "cd ../lf && '$whfix' db.pgn > whfix.console" \
    -n "evfix --check" "'$evfix' --check db.pgn > evfix-check.console; [ \$? -le 2 ]" \
    -n "whfix --check" "'$whfix' --check db.pgn > whfix-check.console; [ \$? -le 2 ]" \
    -n "evfix.awk" "'$awk' -f '$top/bench/evfix.awk' db.pgn > awk-evfix.out" \
    -n "whfix.awk" "'$awk' -f '$top/bench/whfix.awk' db.pgn > awk-whfix.out" \
    "${baselineCommands[@]}" \
    >/dev/null 2>&1 || { echo "a timed command failed" >&2; exit 1; }
done
rm -f "$dir/round0.json"
# The last round's outputs: the LF twin's new.pgn must be the CR LF one's.
(cd "$dir/lf" && "$whfix" db.pgn >/dev/null && cmp -s new.pgn ../main/new.pgn) ||
  { echo "whfix: the LF twin converts differently" >&2; exit 1; }
(cd "$dir/lf" && "$evfix" db.pgn >/dev/null && cd ../main && "$evfix" db.pgn >/dev/null &&
  cmp -s new.pgn ../lf/new.pgn && cmp -s troubles.txt ../lf/troubles.txt) ||
  { echo "evfix: the LF twin converts differently" >&2; exit 1; }

python3 - "$bytes" "$dir"/round*.json <<'EOF'
import json, statistics, sys
megabytes = int(sys.argv[1]) / 1e6
wall, cpu, user = {}, {}, {}
for path in sys.argv[2:]:
    for r in json.load(open(path))["results"]:
        wall.setdefault(r["command"], []).append(r["times"][0])
        cpu.setdefault(r["command"], []).append(r["user"] + r["system"])
        user.setdefault(r["command"], []).append(r["user"])
median = {name: statistics.median(times) for name, times in wall.items()}
cpuMedian = {name: statistics.median(times) for name, times in cpu.items()}
userMedian = {name: statistics.median(times) for name, times in user.items()}
# A ratio of two times; a time of a few milliseconds may read as 0 CPU
# seconds (the system counts CPU time in ticks), and then has no ratio.
def over(a, b):
    return f"{a / b:.3f}" if b > 0 else "n/a (too short to time)"
# Wall time is what a user waits for; CPU time (user + sys) moves less when
# other work shares the machine.
print(f"{'command':<18} {'median ms':>9} {'MB/s':>6} {'x dd':>6} {'x cat':>6} {'x floor':>7} "
      f"{'cpu ms':>7} {'cpu x dd':>8}")
for name, t in median.items():
    c = cpuMedian[name]
    print(f"{name:<18} {t*1000:9.1f} {megabytes/t:6.0f} {t/median['dd']:6.2f} {t/median['cat']:6.2f} "
          f"{t/median['floor']:7.2f} {c*1000:7.1f} {c / cpuMedian['dd'] if cpuMedian['dd'] > 0 else float('nan'):8.2f}")
print(f"evfix cpu time (user+sys, median), 4000 over 10 entries: "
      f"{over(cpuMedian['evfix'], cpuMedian['evfix, 10 entries'])}")
print(f"evfix user time (median), 4000 over 10 entries: "
      f"{over(userMedian['evfix'], userMedian['evfix, 10 entries'])}")
for name in ("evfix", "whfix"):
    print(f"{name} on the LF twin over the CR LF database: "
          f"{over(median[name + ', LF twin'], median[name])} wall, "
          f"{over(cpuMedian[name + ', LF twin'], cpuMedian[name])} cpu")
    print(f"{name} on one core (taskset -c 0) over {name} free to use every core: "
          f"{over(median[name + ', one core'], median[name])} wall")
    print(f"{name} --check over the run {name}: "
          f"{over(median[name + ' --check'], median[name])} wall, "
          f"{over(cpuMedian[name + ' --check'], cpuMedian[name])} cpu")
    if name + ", baseline" in median:
        print(f"{name} over the baseline build on the CR LF database: "
              f"{over(median[name], median[name + ', baseline'])} wall, "
              f"{over(cpuMedian[name], cpuMedian[name + ', baseline'])} cpu")
        print(f"{name} over the baseline build, both on one core (taskset -c 0): "
              f"{over(median[name + ', one core'], median[name + ', baseline, one core'])} wall, "
              f"{over(cpuMedian[name + ', one core'], cpuMedian[name + ', baseline, one core'])} cpu")
EOF

[ "$memory" = 1 ] || exit 0

# Peak resident memory in kB and seconds of one run: PROGRAM DIRECTORY
# [--check].
peak() {
  (cd "$2" && /usr/bin/time -f "%M %e" -o "$dir/time.out" "$1" ${3:+"$3"} db.pgn > console.out ||
    [ $? -le 2 ])
  tail -n 1 "$dir/time.out"
}
echo
echo "peak memory (kB) and seconds of one run"
for mb in "$memSmall" "$memLarge"; do
  mkdir -p "$dir/mem$mb"
  if [ "$mb" = "$size" ]; then
    cp "$dir/main/db.pgn" "$dir/main/evfix.txt" "$dir/mem$mb/"
  else
    "$gen" "$dir/mem$mb/db.pgn" "$mb" "$dir/mem$mb/evfix.txt" "$entries" 3
  fi
  echo "${mb} MB database:      evfix $(peak "$evfix" "$dir/mem$mb")   whfix $(peak "$whfix" "$dir/mem$mb")"
  echo "${mb} MB database, --check: evfix $(peak "$evfix" "$dir/mem$mb" --check)   whfix $(peak "$whfix" "$dir/mem$mb" --check)"
  rm -rf "$dir/mem$mb"
done
# Long tag lines of many words: each program rewrites its own.
tagline() {  # FILE KIND MB
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, kind, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
n = mb * 1000000
if kind == "white":
    line = b'[White "Alpha, B. ' + b"GammaCD " * (n // 8) + b'"]'
else:
    line = b'[Event "XY#12 ' + b"{remark} " * (n // 9) + b'"]'
open(path, "wb").write(b'[Site "?"]\r\n' + line + b"\r\n1.e4 *\r\n")
PY
}
for mb in "$longShort" "$longLong"; do
  mkdir -p "$dir/long$mb" "$dir/event$mb" "$dir/white$mb"
  "$gen" --long-line "$dir/long$mb/db.pgn" "$mb"
  tagline "$dir/event$mb/db.pgn" event "$mb"
  tagline "$dir/white$mb/db.pgn" white "$mb"
  for d in long event white; do printf 'XY Example Chess Review\r\n' > "$dir/$d$mb/evfix.txt"; done
  echo "one ${mb} MB line:       evfix $(peak "$evfix" "$dir/long$mb")   whfix $(peak "$whfix" "$dir/long$mb")"
  echo "one ${mb} MB Event line: evfix $(peak "$evfix" "$dir/event$mb")   --check $(peak "$evfix" "$dir/event$mb" --check)"
  echo "one ${mb} MB White line: whfix $(peak "$whfix" "$dir/white$mb")   --check $(peak "$whfix" "$dir/white$mb" --check)"
done
cd "$dir"
hyperfine --style none -S bash --warmup "$warmup" --runs "$runs" --export-json "$dir/long.json" \
  -n "cat, $longShort MB line" "cat long$longShort/db.pgn > cat.out" \
  -n "cat, $longLong MB line" "cat long$longLong/db.pgn > cat.out" \
  -n "evfix, $longShort MB line" "cd long$longShort && '$evfix' db.pgn > console.out" \
  -n "evfix, $longLong MB line" "cd long$longLong && '$evfix' db.pgn > console.out" \
  -n "whfix, $longShort MB line" "cd long$longShort && '$whfix' db.pgn > console.out" \
  -n "whfix, $longLong MB line" "cd long$longLong && '$whfix' db.pgn > console.out" \
  -n "evfix, $longShort MB Event" "cd event$longShort && '$evfix' db.pgn > console.out" \
  -n "evfix, $longLong MB Event" "cd event$longLong && '$evfix' db.pgn > console.out" \
  -n "whfix, $longShort MB White" "cd white$longShort && '$whfix' db.pgn > console.out" \
  -n "whfix, $longLong MB White" "cd white$longLong && '$whfix' db.pgn > console.out" \
  >/dev/null 2>&1 || { echo "a timed command failed" >&2; exit 1; }
python3 - "$dir/long.json" <<'EOF'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
median = [statistics.median(r["times"]) for r in results]
print(f"{'command':<22} {'median ms':>9}")
for r, t in zip(results, median):
    print(f"{r['command']:<22} {t*1000:9.1f}")
# Twice the line should take twice the time.
for i, name in ((2, "evfix"), (4, "whfix"), (6, "evfix, Event"), (8, "whfix, White")):
    print(f"{name}: long line twice as long takes {median[i + 1] / median[i]:.2f} times as long")
EOF
