#!/bin/sh
# Builds both programs and runs them on the example database in build/example,
# so the source tree stays as it is.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j2 --target whfix evfix >/dev/null
work="$top/build/example"
rm -rf "$work" && mkdir -p "$work"
cp "$top/examples/studies.pgn" "$work/"
cd "$work"
cp "$top/examples/evfix.txt" .
for program in whfix evfix; do
  echo "\$ $program studies.pgn"
  "$top/build/$program" studies.pgn | tr -d '\r'
  mv new.pgn "$program-new.pgn"
  echo "-> $work/$program-new.pgn"
  echo
done
if [ -f troubles.txt ]; then
  echo "troubles.txt:"
  tr -d '\r' < troubles.txt
fi
