#!/bin/bash
# bench/instructions.sh: the guard of the run's cost. Counts the instructions
# that evfix and whfix of a build execute on a fixed 20 MB generated database
# (valgrind --tool=callgrind, deterministic where a stopwatch is not) and
# compares them with the budgets in bench/instruction-budgets.txt: a count
# more than 1 % over its budget fails.
#
#   bash bench/instructions.sh [--build DIR] [--record]
#
#   --build DIR  the build tree holding evfix and whfix (default build); it
#                is measured as it is, nothing of it is built here
#   --record     write the counts measured as the new budgets (commit them
#                with the reason: a new compiler or C library, a cost the
#                project chose to pay, or a change that earned a lower one)
#
# The count moves with where the stack begins, which the environment, the
# program's path and the working folder's path set: the programs run as
# ./evfix and ./whfix from one fixed folder with an empty environment.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
record=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift ;;
    --record) record=1 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
build=$(cd "$build" && pwd)
budgets="$top/bench/instruction-budgets.txt"
for program in evfix whfix; do
  [ -x "$build/$program" ] || { echo "no $build/$program: build it first" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing: apt-get install valgrind" >&2; exit 2; }

# One fixed path, whatever the folder of the checkout: its length moves the
# stack. A second guard at the same time waits for the first.
work=/tmp/velmora-instruction-guard
exec 9>"$work.lock"
flock 9
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

"${CXX:-c++}" -O2 -std=c++17 -o "$work/gen_studies" "$top/bench/gen_studies.cpp"
(cd "$work" && ./gen_studies db.pgn 20 evfix.txt 4000 1)
rm "$work/gen_studies"
cp "$build/evfix" "$build/whfix" "$work/"

# Runs PROGRAM under callgrind in the fixed folder; prints its instruction count.
count() {
  (cd "$work" && env -i /usr/bin/env valgrind --tool=callgrind \
    --callgrind-out-file="$1.callgrind" "./$1" db.pgn > "$1.console" 2> "$1.valgrind") ||
    { echo "$1 failed under valgrind:" >&2; cat "$work/$1.valgrind" >&2; exit 1; }
  sed -n 's/^summary: //p' "$work/$1.callgrind"
}

status=0
measured=()
for program in evfix whfix; do
  instructions=$(count "$program")
  measured+=("$program $instructions")
  budget=$(awk -v p="$program" '$1 == p { print $2 }' "$budgets")
  if [ -z "$budget" ]; then
    echo "$program: $instructions instructions, no budget in $(basename "$budgets")"
    status=1
    continue
  fi
  # Per mille over (positive) or under (negative) the budget.
  permille=$(( (instructions - budget) * 1000 / budget ))
  if [ "$permille" -gt 10 ]; then
    verdict="OVER BUDGET by $((permille / 10)).$((permille % 10)) %"
    status=1
  elif [ "$permille" -lt -10 ]; then
    verdict="within budget, $((-permille / 10)).$((-permille % 10)) % under it: lower it"
  else
    verdict="within budget"
  fi
  echo "$program: $instructions instructions, budget $budget: $verdict"
done

if [ "$record" = 1 ]; then
  {
    echo "# Instructions of one run on bench/instructions.sh's 20 MB database, as"
    echo "# counted by valgrind --tool=callgrind. Raise one only in a commit that says"
    echo "# why; lower it whenever a change earns it."
    printf '%s\n' "${measured[@]}"
  } > "$budgets"
  echo "budgets recorded in $budgets"
  exit 0
fi
exit $status
