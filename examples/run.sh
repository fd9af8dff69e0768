#!/bin/sh
# Builds evfix and whfix alone (no tests, so no GoogleTest) in build-example/
# and runs both, evfix first, on a copy of the example database there, so the
# source tree stays as it is. Needs cmake, make and a C++ compiler.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-example"
echo "building evfix and whfix in $build ..."
cmake -S "$top" -B "$build" -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
work="$build/example"
rm -rf "$work" && mkdir -p "$work"
cp "$top/examples/studies.pgn" "$top/examples/evfix.txt" "$work/"
cd "$work"
echo "working directory: $work"
echo
# The programs end their console lines in CR LF; a terminal needs only LF.
echo "\$ evfix -o events.pgn studies.pgn"
"$build/evfix" -o events.pgn studies.pgn | tr -d '\r'
echo "-> $work/troubles.txt, its first lines:"
head -n 4 troubles.txt | tr -d '\r'
echo
echo "\$ whfix -o final.pgn events.pgn"
"$build/whfix" -o final.pgn events.pgn | tr -d '\r'
echo "-> $work/events.pgn: the Event lines converted"
echo "-> $work/final.pgn: the Event and the White lines converted"
