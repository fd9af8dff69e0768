#!/bin/bash
# CI: build the packages the way packaging/README.md says, check the manual pages and
# the .deb, unpack the .deb into a scratch root and run the programs from it
# on the example database by the installed README's own commands; build the
# Windows zip and check it under Wine with e2e/guide/guide_check.py.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
# The tag programs, from the build's table: every check below takes in each.
programs=$(awk '/^[a-z]/ { print $1 }' cmake/programs.txt)
top=$(pwd)

# cmark-gfm makes README.html of the Windows zip.
install_missing package.sh dpkg-dev lintian mandoc man-db groff-base gzip unzip python3 cmark-gfm

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# The tag prefix of a program ("[White "), from the tag cmake/programs.txt
# gives it.
tag_prefix() {
  local tag
  tag=$(awk -v p="$1" '$1 == p { print $2 }' cmake/programs.txt)
  [ -n "$tag" ] || fail "cmake/programs.txt gives $1 no tag"
  echo "[$tag "
}

# Fails when a command writes anything to standard error (or, for checkers
# that report on standard output, anywhere).
quiet() {
  local out
  out=$("$@" 2>&1 >/dev/null) || fail "$* failed: $out"
  [ -z "$out" ] || fail "$*: $out"
}

# The package command of packaging/README.md.
rm -rf build-pkg
cmake -S . -B build-pkg -DVELMORA_TESTS=OFF >/dev/null
cmake --build build-pkg -j2 >/dev/null
(cd build-pkg && cpack >/dev/null)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-pkg/CMakeCache.txt)
deb=build-pkg/velmora-tools_${version}_$(dpkg --print-architecture).deb
tgz=build-pkg/velmora-tools-${version}-Linux.tar.gz
[ -f "$deb" ] || fail "no $deb"
[ -f "$tgz" ] || fail "no $tgz"
ls -l "$deb" "$tgz"

echo "== manual pages (at ${SECONDS}s)"
for program in $programs; do
  page=build-pkg/docs/man1/$program.1
  [ -f "$page" ] || fail "no $page"
  cmp -s <(mandoc -T html -O style=manual-page.css "$page") "man/$program.html" \
    || fail "man/$program.html is not what mandoc makes of the installed $program.1"
  # As man shows it, on a terminal: the PostScript fonts lack Cyrillic.
  quiet groff -man -ww -z -Tutf8 "$page"
  lint=$(mandoc -Tlint "$page" 2>&1) || true
  [ -z "$lint" ] || fail "mandoc -Tlint $page: $lint"
done

echo "== the licence (at ${SECONDS}s)"
# The .deb's copyright file holds the text of LICENSE, from "Permission" on,
# indented one blank with "." for an empty line (machine-readable format).
licence=$(awk '{ line[NR] = $0 } /^License: Expat$/ { last = NR }
                END { for (i = last + 1; i <= NR; i++) print line[i] }' packaging/copyright \
          | sed -e 's/^ //' -e 's/^\.$//')
[ "$licence" = "$(sed -n '/^Permission/,$p' LICENSE)" ] \
  || fail "packaging/copyright does not hold the licence text of LICENSE"
grep -qx 'Copyright: 2026 the velmora-tools authors' packaging/copyright \
  || fail "packaging/copyright names another copyright holder than LICENSE"
grep -qx 'Copyright (c) 2026 the velmora-tools authors' LICENSE || fail "LICENSE lacks its copyright line"

echo "== lintian (at ${SECONDS}s)"
# Errors fail the run; every other tag is shown for a human to judge.
status=0
report=$(lintian --fail-on error --display-info --pedantic "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"

echo "== the .tar.gz (at ${SECONDS}s)"
listing=$(tar tzf "$tgz")
files=(share/doc/velmora-tools/README.md share/doc/velmora-tools/man/manual-page.css
       share/doc/velmora-tools/examples/evfix.txt
       share/doc/velmora-tools/examples/studies.pgn share/doc/velmora-tools/LICENSE.txt)
for program in $programs; do
  files+=("bin/$program" "share/man/man1/$program.1" "share/doc/velmora-tools/man/$program.html")
done
for file in "${files[@]}"; do
  grep -qx "velmora-tools-${version}-Linux/$file" <<<"$listing" || fail "$tgz lacks $file"
done
cmp -s <(tar xzf "$tgz" -O "velmora-tools-${version}-Linux/share/doc/velmora-tools/LICENSE.txt") LICENSE \
  || fail "LICENSE.txt of $tgz is not LICENSE"

echo "== the installed .deb (at ${SECONDS}s)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
usr="$scratch/root/usr"
examples="$usr/share/doc/velmora-tools/examples"

# Runs one program in a fresh directory on the example database and conversion
# file; the directory keeps the console text and the files of the run.
run_in() {
  local dir=$1 program=$2
  mkdir -p "$dir"
  cp "$examples/studies.pgn" "$examples/evfix.txt" "$dir/"
  (cd "$dir" && "$program" studies.pgn > console.txt) || fail "$program exit status $?"
  cmp -s "$dir/studies.pgn" "$examples/studies.pgn" || fail "$program changed its input"
}

for program in $programs; do
  run_in "$scratch/installed-$program" "$usr/bin/$program"
  run_in "$scratch/built-$program" "$top/build-pkg/$program"
  # The same files (new.pgn, the console, what else the program writes).
  diff -r "$scratch/installed-$program" "$scratch/built-$program" >/dev/null \
    || fail "installed $program leaves other files than the build tree's: $(diff -rq \
             "$scratch/installed-$program" "$scratch/built-$program" | tr '\n' ' ')"
  # It rewrites the lines of its tag alone: every other line of the example
  # comes out as it was, and it counts the lines of its tag.
  prefix=$(tag_prefix "$program")
  count=$(LC_ALL=C awk -v prefix="$prefix" '
    { sub(/\r$/, "") }
    FNR == NR { line[FNR] = $0; lines = FNR; next }
    { written = FNR
      if (index(line[FNR], prefix) != 1 && line[FNR] != $0) { print "line " FNR " changed"; bad = 1; exit } }
    END {
      if (bad) exit 1
      if (written != lines) { print written " lines for " lines; exit 1 }
      for (i = 1; i <= lines; i++) count += index(line[i], prefix) == 1
      print count
    }' "$examples/studies.pgn" "$scratch/installed-$program/new.pgn") \
    || fail "$program changed a line that does not begin with $prefix: $count"
  grep -qx "Database converted $count studies."$'\r' "$scratch/installed-$program/console.txt" \
    || fail "$program does not count the $count lines that begin with $prefix"
  grep -qi "^$program $version " "$scratch/installed-$program/console.txt" \
    || fail "$program title line lacks version $version"
done
[ -f "$scratch/root/usr/share/doc/velmora-tools/copyright" ] || fail "the .deb lacks its copyright file"
[ -e "$scratch/root/usr/share/doc/velmora-tools/LICENSE.txt" ] && fail "the .deb holds LICENSE.txt beside its copyright file"
# The two programs one after the other, as the guides run them: evfix's
# new.pgn moved aside as events.pgn, whfix run on it.
chain="$scratch/built-chain"
mkdir "$chain"
cp "$scratch/built-evfix/new.pgn" "$chain/events.pgn"
(cd "$chain" && "$top/build-pkg/whfix" events.pgn > console.txt) || fail "whfix on events.pgn: exit status $?"

# guide_run NAME DIR COMMANDS: runs the README's commands for the example
# with sh in DIR, where they make velmora-example/ and convert the example in
# it with both programs; the files must be those of the build tree's
# programs run one after the other.
guide_run() {
  local name=$1 dir=$2 commands=$3
  [ -n "$commands" ] || fail "$name: no commands found"
  (cd "$dir" && sh -e -c "$commands" > "$dir/guide-console.txt") \
    || fail "$name: the commands failed: $commands"
  local work="$dir/velmora-example"
  cmp "$work/events.pgn" "$scratch/built-evfix/new.pgn" || fail "$name: another events.pgn"
  cmp "$work/final.pgn" "$chain/new.pgn" || fail "$name: another final.pgn"
  cmp -s "$work/final.pgn" "$scratch/built-whfix/new.pgn" && fail "$name: final.pgn lacks evfix's conversion"
  cmp "$work/troubles.txt" "$scratch/built-evfix/troubles.txt" || fail "$name: another troubles.txt"
  cmp -s "$work/studies.pgn" "$examples/studies.pgn" || fail "$name: the example was changed"
}

echo "== the README's commands for the example, installed (at ${SECONDS}s)"
doc="$usr/share/doc/velmora-tools"
cmp -s "$doc/README.md" README.md || fail "the .deb's README.md is not the tree's"
# The commands of the README's Install section: the .deb's with the scratch
# root in place of / (no real install), the .tar.gz's beside the unpacked
# archive, its doc folder for /usr/share/doc/ and its bin/ on the PATH.
commands=$(awk '/^## Install$/ { on = 1 } /^## / && !/Install/ { on = 0 }
                on && /^```sh$/ { inside = 1; next } inside && /^```$/ { exit } inside' README.md)
mkdir "$scratch/deb-guide"
guide_run ".deb guide" "$scratch/deb-guide" \
  "PATH=$usr/bin:\$PATH; $(sed "s|/usr/share/|$usr/share/|g" <<<"$commands")"
mkdir "$scratch/tgz-guide"
tar xzf "$tgz" -C "$scratch/tgz-guide"
tgz_root="$scratch/tgz-guide/velmora-tools-${version}-Linux"
guide_run ".tar.gz guide" "$scratch/tgz-guide" \
  "PATH=$tgz_root/bin:\$PATH; $(sed "s|/usr/share/|$tgz_root/share/|g" <<<"$commands")"

# The installed README's links lead to the HTML pages installed beside it.
for folder in "$doc" "$tgz_root/share/doc/velmora-tools"; do
  report=$(python3 e2e/guide/guide_check.py installed "$folder") \
    || { echo "$report"; fail "a link of the installed README in $folder leads nowhere"; }
done

# The README's install from source, into a scratch prefix.
cmake --install build-pkg --prefix "$scratch/local" >/dev/null
for program in $programs; do
  [ -x "$scratch/local/bin/$program" ] && [ -f "$scratch/local/share/man/man1/$program.1" ] \
    || fail "cmake --install leaves no bin/$program or share/man/man1/$program.1"
done
[ -f "$scratch/local/share/doc/velmora-tools/examples/studies.pgn" ] \
  || fail "cmake --install leaves no share/doc/velmora-tools/examples/studies.pgn"

echo "== man -l on the installed pages (at ${SECONDS}s)"
for program in $programs; do
  page="$usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "no $page"
  quiet env MANWIDTH=80 man --warnings -l "$page"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q "^NAME" <<<"$text" || fail "$page renders without NAME"
  grep -q "velmora-tools $version" <<<"$text" || fail "$page lacks version $version"
done
echo "== the Windows zip (at ${SECONDS}s)"
# Only where the Windows build is set up: its toolchain file in the tree and a
# MinGW-w64 compiler installed.
if [ -f cmake/mingw-w64-x86_64.cmake ] && compgen -c | grep -q '^x86_64-w64-mingw32-g++'; then
  rm -rf build-pkg-win
  cmake -S . -B build-pkg-win -DVELMORA_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
  cmake --build build-pkg-win -j2 >/dev/null
  (cd build-pkg-win && cpack >/dev/null)
  zip=build-pkg-win/velmora-tools-${version}-win64.zip
  [ -f "$zip" ] || fail "no $zip"
  ls -l "$zip"
  # One folder that converts its example in place.
  files=(README.html README.txt LICENSE.txt evfix.txt studies.pgn man/manual-page.css)
  for program in $programs; do
    files+=("$program.exe" "man/$program.html")
  done
  want=$(printf "velmora-tools-${version}-win64/%s\n" "${files[@]}" | sort)
  [ "$(unzip -Z1 "$zip" | grep -v '/$' | sort)" = "$want" ] \
    || fail "$zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"
  unzip -q "$zip" -d "$scratch/zip"
  folder="$scratch/zip/velmora-tools-${version}-win64"
  for file in README.txt LICENSE.txt evfix.txt studies.pgn; do
    # Every LF in a text file of the zip ends a CR LF.
    [ "$(tr -cd '\n' < "$folder/$file" | wc -c)" = "$(grep -c $'\r$' "$folder/$file")" ] \
      || fail "$file in the zip has line ends other than CR LF"
  done
  cmp -s <(tr -d '\r' < "$folder/LICENSE.txt") LICENSE || fail "LICENSE.txt of the zip is not LICENSE"
  grep -q "<title>evfix and whfix $version for Windows</title>" "$folder/README.html" \
    || fail "README.html lacks its title with version $version"
  # Nothing but the system's own DLLs (packaging/windows-dlls.txt, which the
  # Wine tests read too): the zip ships no runtime beside them.
  for program in $programs; do
    dlls=$(x86_64-w64-mingw32-objdump -p "build-pkg-win/$program.exe" \
           | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' \
           | grep -v -x -f packaging/windows-dlls.txt || true)
    [ -z "$dlls" ] || fail "$program.exe needs DLLs that the zip lacks: $dlls"
  done
  # Under Wine, the README's commands and steps and the batch file of the
  # pages run in the unpacked folder as the Linux programs of build-pkg/ do.
  if command -v wine >/dev/null; then
    report=$(WINEPREFIX="$scratch/wine" python3 e2e/guide/guide_check.py zip "$folder" \
             build-pkg) || { echo "$report"; fail "the zip's guide check failed"; }
    grep -c '^ok' <<<"$report" | sed 's/$/ checks of the unpacked zip passed/'
    grep -E '^ok   unpacked zip' <<<"$report"
    # End the wine processes of this private prefix before it is removed.
    WINEPREFIX="$scratch/wine" wineserver -k 2>/dev/null || true
  else
    echo "zipped programs not run: no wine"
  fi
else
  echo "skipped: no cmake/mingw-w64-x86_64.cmake or no MinGW-w64 compiler"
fi
echo "packages: OK in ${SECONDS}s"
