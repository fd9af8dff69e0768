#!/bin/bash
# wine_e2e.sh: whole runs of evfix.exe and whfix.exe under Wine, in temporary
# directories with real files, checked byte for byte against the Linux
# programs on the same inputs or against the expected messages.
#
# usage: wine_e2e.sh WINDOWS_BUILD LINUX_BUILD
#   WINDOWS_BUILD holds evfix.exe, whfix.exe and wine_helper.exe;
#   LINUX_BUILD holds evfix and whfix.
# Prints one line per case and ends with "N passed, N failed"; the exit
# status is 1 when any case failed.
set -u

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
win_build=$(cd "$1" && pwd)
linux_build=$(cd "$2" && pwd)
examples=$source_dir/examples

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: the programs need neither, and asking would stop the run.
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k >/dev/null 2>&1
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

boot_start=$(date +%s%N)
wineboot -i >/dev/null 2>&1
# One server for every run of this script, instead of one start per program.
wineserver -p
echo "wineboot -i: $(( ($(date +%s%N) - boot_start) / 1000000 )) ms"

passed=0
failed=0
case_count=0
case_name=""
case_errors=""

# begin_case NAME: a new case with an empty directory $case_dir.
begin_case() {
  case_name=$1
  case_errors=""
  case_count=$((case_count + 1))
  case_dir=$work/cases/$case_count
  mkdir -p "$case_dir"
}

end_case() {
  if [ -z "$case_errors" ]; then
    passed=$((passed + 1))
    echo "ok   $case_name"
  else
    failed=$((failed + 1))
    echo "FAIL $case_name"
    printf '%s' "$case_errors"
  fi
}

complain() { case_errors+="     $1"$'\n'; }

# expect_same WHAT WANT_FILE GOT_FILE: the two files hold the same bytes.
expect_same() {
  if [ ! -e "$3" ]; then
    complain "$1: $3 is missing"
  elif ! cmp -s "$2" "$3"; then
    # Show both files from a little before the first difference.
    local at
    at=$(cmp "$2" "$3" 2>/dev/null | sed -nE 's/.* byte ([0-9]+),.*/\1/p')
    at=$(( ${at:-1} > 40 ? ${at:-1} - 40 : 1 ))
    complain "$1 differs from byte $at on:"
    complain "  want: $(tail -c +"$at" "$2" | head -c 120 | od -An -c | tr -s ' \n' ' ')"
    complain "  got:  $(tail -c +"$at" "$3" | head -c 120 | od -An -c | tr -s ' \n' ' ')"
  fi
}

# expect_text WHAT TEXT FILE: the file holds exactly TEXT.
expect_text() {
  local want=$work/want.$$
  printf '%s' "$2" > "$want"
  expect_same "$1" "$want" "$3"
}

expect_status() {
  [ "$2" = "$3" ] || complain "$1: exit status $3, want $2"
}

expect_missing() {
  [ ! -e "$1" ] || complain "$1 should not exist"
}

# win DIR PROGRAM ARGS...: runs PROGRAM.exe under Wine in DIR, console to
# DIR/console.win; sets $status. A run that hangs is ended after a minute.
win() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && exec timeout 60 wine "$win_build/$program.exe" "$@" > console.win 2> stderr.win)
  status=$?
}

# linux DIR PROGRAM ARGS...: the Linux program likewise, to DIR/console.linux.
linux() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && exec "$linux_build/$program" "$@" > console.linux 2> stderr.linux)
  status=$?
}

# win_raw DIR COMMANDLINE: starts a raw Windows command line, exactly as
# written, through the helper, in DIR; console to DIR/console.win.
win_raw() {
  printf '%s' "$2" > "$1/command.txt"
  (cd "$1" && exec timeout 60 wine "$win_build/wine_helper.exe" run command.txt \
    > console.win 2> stderr.win)
  status=$?
}

# hold FILE ACCESS: another Windows process opens FILE (exclusive, reading
# or writing) and keeps it open until release.
hold() {
  rm -f "$work/release" "$work/held.out"
  wine "$win_build/wine_helper.exe" hold "$1" "$2" "$(winepath -w "$work/release")" \
    > "$work/held.out" 2>/dev/null &
  holder=$!
  for _ in $(seq 200); do
    grep -q '^held' "$work/held.out" 2>/dev/null && return 0
    kill -0 "$holder" 2>/dev/null || break
    sleep 0.05
  done
  complain "the helper could not hold $1: $(cat "$work/held.out")"
}

release() {
  touch "$work/release"
  wait "$holder"
}

# The console lines that come before each run's own (title, description,
# empty line): taken from the Linux programs, which the Windows programs
# must match.
declare -A banner
mkdir -p "$work/banner"
for program in whfix evfix; do
  linux "$work/banner" "$program"
  text=$(head -n 3 "$work/banner/console.linux"; printf x)
  banner[$program]=${text%x}
done

white_input=$'[Event "NoS"]\r\n[White "Alpha, B. GammaCD"]\r\n1.e4 *\r\n'
white_output=$'[Event "NoS"]\r\n[White "Alpha_Gamma, B._CD"]\r\n1.e4 *\r\n'
white_summary=$'Database converted 1 studies.\r\n'
read_line=$'The conversion file evfix.txt read, 11 lines.\r\n'

# A database of 3000 studies that also holds every kind of byte, lines ended
# by CR alone, LF alone, a 100 kB line, and a Ctrl-Z followed by text that
# must never be read. It spans several read and write buffers.
generate_database() {
  local i
  for i in $(seq 10); do cat "$examples/studies.pgn"; done
  printf '[Event "ChR 12 {odd\001\377\351 bytes}"]\r[White "Beta, Q. Alpha Zeta, X. Y.GammaHI"]\n'
  printf '[White "%s, A. Omega"]\r\n' "$(head -c 100000 /dev/zero | tr '\0' 'w')"
  for i in $(seq 1 255); do [ "$i" -ne 13 ] && [ "$i" -ne 26 ] && printf "\\$(printf '%03o' "$i")"; done
  printf '\r\n[Event "Vel 3.c"]\r\n\032[Event "never read"]\r\n'
}
generate_database > "$work/generated.pgn"

# ---- the cases ----

# Self-contained programs: nothing imported but DLLs that every Windows has.
for program in whfix evfix; do
  begin_case "$program.exe imports system DLLs only"
  dlls=$(x86_64-w64-mingw32-objdump -p "$win_build/$program.exe" | sed -n 's/^\s*DLL Name: //p')
  echo "     $program.exe: $(stat -c %s "$win_build/$program.exe") bytes, imports" $dlls
  [ -n "$dlls" ] || complain "no imports found"
  for dll in $dlls; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll) ;;
      *) complain "imports $dll" ;;
    esac
  done
  end_case
done

for program in whfix evfix; do
  begin_case "$program: usage without argument touches no file"
  mkdir -p "$case_dir/w" "$case_dir/l"
  for side in w l; do printf 'earlier\r\n' > "$case_dir/$side/new.pgn"; done
  win "$case_dir/w" "$program"
  expect_status "windows" 0 "$status"
  linux "$case_dir/l" "$program"
  expect_same "console" "$case_dir/l/console.linux" "$case_dir/w/console.win"
  expect_text "new.pgn" $'earlier\r\n' "$case_dir/w/new.pgn"
  expect_missing "$case_dir/w/troubles.txt"
  end_case
done

# A typical run of each program on the example database and on the
# generated one: console and every file equal to the Linux program's.
for database in "$examples/studies.pgn" "$work/generated.pgn"; do
  for program in whfix evfix; do
    begin_case "$program: $(basename "$database") as on Linux"
    mkdir -p "$case_dir/w" "$case_dir/l"
    for side in w l; do
      cp "$database" "$case_dir/$side/in.pgn"
      cp "$examples/evfix.txt" "$case_dir/$side/"
    done
    win "$case_dir/w" "$program" in.pgn
    expect_status "windows" 0 "$status"
    linux "$case_dir/l" "$program" in.pgn
    expect_same "console" "$case_dir/l/console.linux" "$case_dir/w/console.win"
    expect_same "new.pgn" "$case_dir/l/new.pgn" "$case_dir/w/new.pgn"
    if [ "$program" = evfix ]; then
      expect_same "troubles.txt" "$case_dir/l/troubles.txt" "$case_dir/w/troubles.txt"
    fi
    expect_same "input" "$database" "$case_dir/w/in.pgn"
    end_case
  done
done

# evfix reads evfix.txt from and writes troubles.txt to the current directory,
# while new.pgn goes beside the database.
begin_case "evfix: database in another directory, as on Linux"
for side in w l; do
  mkdir -p "$case_dir/$side/data dir" "$case_dir/$side/cwd"
  cp "$examples/studies.pgn" "$case_dir/$side/data dir/in.pgn"
  cp "$examples/evfix.txt" "$case_dir/$side/cwd/"
done
win "$case_dir/w/cwd" evfix '..\data dir\in.pgn'
expect_status "windows" 0 "$status"
linux "$case_dir/l/cwd" evfix '../data dir/in.pgn'
expect_same "console" "$case_dir/l/cwd/console.linux" "$case_dir/w/cwd/console.win"
expect_same "new.pgn" "$case_dir/l/data dir/new.pgn" "$case_dir/w/data dir/new.pgn"
expect_same "troubles.txt" "$case_dir/l/cwd/troubles.txt" "$case_dir/w/cwd/troubles.txt"
expect_missing "$case_dir/w/cwd/new.pgn"
expect_missing "$case_dir/w/data dir/troubles.txt"
expect_same "input" "$examples/studies.pgn" "$case_dir/w/data dir/in.pgn"
end_case

# Paths in the Windows forms: new.pgn goes beside the input, whatever the
# current directory; a quoted argument with blanks names one file.
# path_case NAME INPUT CWD ARGUMENT: INPUT and CWD relative to the case's
# directory; in ARGUMENT, @DIR@ stands for that directory as a Windows path
# and @NODRIVE@ for the same without its drive.
path_case() {
  local name=$1 input=$2 cwd=$3 argument=$4
  begin_case "whfix: $name"
  local windows_dir
  windows_dir=$(winepath -w "$case_dir")
  argument=${argument//@DIR@/$windows_dir}
  argument=${argument//@NODRIVE@/${windows_dir#?:}}
  mkdir -p "$case_dir/$(dirname "$input")" "$case_dir/$cwd"
  printf '%s' "$white_input" > "$case_dir/$input"
  win "$case_dir/$cwd" whfix "$argument" ignored.pgn
  expect_status "windows" 0 "$status"
  expect_text "console" "${banner[whfix]}$white_summary" "$case_dir/$cwd/console.win"
  expect_text "new.pgn" "$white_output" "$case_dir/$(dirname "$input")/new.pgn"
  expect_text "input" "$white_input" "$case_dir/$input"
  if [ "$(dirname "$input")" != "$cwd" ]; then expect_missing "$case_dir/$cwd/new.pgn"; fi
  end_case
}
path_case "quoted argument with blanks" "data dir/my db.pgn" "." 'data dir\my db.pgn'
path_case 'relative path sub\in.pgn' "sub/in.pgn" "." 'sub\in.pgn'
path_case 'relative path ..\up\in.pgn' "up/in.pgn" "work" '..\up\in.pgn'
path_case 'drive-relative path Z:in.pgn' "here/in.pgn" "here" 'Z:in.pgn'
path_case 'absolute path Z:\...\in.pgn' "x/in.pgn" "elsewhere" '@DIR@\x\in.pgn'
path_case 'absolute path Z:\...\in.pgn with slashes' "x/in.pgn" "elsewhere" '@DIR@/x/in.pgn'
path_case 'absolute path without a drive, \...\in.pgn' "x/in.pgn" "elsewhere" '@NODRIVE@\x\in.pgn'

# D:in.pgn names in.pgn in the current directory of drive D: (its root here),
# not in the process's current directory on Z:, and so does D:new.pgn.
begin_case "whfix: drive-relative path D:in.pgn on another drive"
mkdir -p "$case_dir/drive d" "$case_dir/cwd"
ln -sfn "$case_dir/drive d" "$WINEPREFIX/dosdevices/d:"
printf '%s' "$white_input" > "$case_dir/drive d/in.pgn"
win "$case_dir/cwd" whfix 'D:in.pgn'
expect_status "windows" 0 "$status"
expect_text "console" "${banner[whfix]}$white_summary" "$case_dir/cwd/console.win"
expect_text "new.pgn" "$white_output" "$case_dir/drive d/new.pgn"
expect_text "input" "$white_input" "$case_dir/drive d/in.pgn"
expect_missing "$case_dir/cwd/new.pgn"
rm -f "$WINEPREFIX/dosdevices/d:"
end_case

# Raw command lines, as another Windows program would start the programs:
# quotes anywhere in an argument, a program path with a blank in it.
raw_case() {
  local name=$1 command=$2
  begin_case "whfix: raw command line $name"
  mkdir -p "$case_dir/data dir" "$case_dir/bin dir"
  cp "$win_build/whfix.exe" "$case_dir/bin dir/"
  printf '%s' "$white_input" > "$case_dir/data dir/my db.pgn"
  win_raw "$case_dir" "${command//@BIN@/$(winepath -w "$case_dir/bin dir")}"
  expect_status "windows" 0 "$status"
  expect_text "console" "${banner[whfix]}$white_summary" "$case_dir/console.win"
  expect_text "new.pgn" "$white_output" "$case_dir/data dir/new.pgn"
  expect_text "input" "$white_input" "$case_dir/data dir/my db.pgn"
  end_case
}
raw_case "with a quoted program path" '"@BIN@\whfix.exe" "data dir\my db.pgn" second.pgn'
raw_case "with quotes inside an argument" '"@BIN@\whfix.exe"   data" "dir\my" "db.pgn'
raw_case "with tabs and an unclosed quote" $'"@BIN@\\whfix.exe"\t"data dir\\my db.pgn'

# Each stop before new.pgn is created leaves an earlier new.pgn untouched.
stop_case() {
  local name=$1 argument=$2 message=$3
  begin_case "whfix: $name"
  mkdir -p "$case_dir/sub"
  printf 'earlier\r\n' > "$case_dir/new.pgn"
  win "$case_dir" whfix "$argument"
  expect_status "windows" 0 "$status"
  expect_text "console" "${banner[whfix]}$message"$'\r\n' "$case_dir/console.win"
  expect_text "new.pgn" $'earlier\r\n' "$case_dir/new.pgn"
  end_case
}
stop_case "missing input" 'missing.pgn' "Input PGN database not found"
stop_case "missing directory" 'nodir\in.pgn' "Input PGN database not found"
stop_case "directory as input" 'sub' "Input PGN database not found"
stop_case "empty quoted argument" '' "Input PGN database not found"
stop_case "the input is new.pgn" 'new.pgn' "Cannot create new.pgn."
stop_case "the input is new.pgn in capitals" 'NEW.PGN' "Cannot create new.pgn."
stop_case "the input is .\\new.pgn" '.\new.pgn' "Cannot create new.pgn."

# new.pgn is another name of the input, or read-only.
protect_case() {
  local name=$1 prepare=$2
  begin_case "whfix: $name"
  printf '%s' "$white_input" > "$case_dir/in.pgn"
  (cd "$case_dir" && eval "$prepare")
  win "$case_dir" whfix in.pgn
  expect_status "windows" 0 "$status"
  expect_text "console" "${banner[whfix]}Cannot create new.pgn."$'\r\n' "$case_dir/console.win"
  expect_text "input" "$white_input" "$case_dir/in.pgn"
  expect_text "new.pgn" "$white_input" "$case_dir/new.pgn"
  end_case
}
protect_case "new.pgn is a hard link to the input" 'ln in.pgn new.pgn'
protect_case "new.pgn is a symbolic link to the input" 'ln -s in.pgn new.pgn'
protect_case "new.pgn read-only by chmod a-w" 'cp in.pgn new.pgn && chmod a-w new.pgn'
protect_case "new.pgn read-only by attrib +r" \
  'cp in.pgn new.pgn && wine cmd /c attrib +r new.pgn >/dev/null 2>&1'

begin_case "evfix: troubles.txt read-only"
cp "$examples/evfix.txt" "$case_dir/"
printf '%s' "$white_input" > "$case_dir/in.pgn"
printf 'earlier\r\n' > "$case_dir/troubles.txt"
chmod a-w "$case_dir/troubles.txt"
win "$case_dir" evfix in.pgn
expect_status "windows" 0 "$status"
expect_text "console" "${banner[evfix]}$read_line"$'Cannot create troubles.txt.\r\n' \
  "$case_dir/console.win"
expect_text "troubles.txt" $'earlier\r\n' "$case_dir/troubles.txt"
expect_text "new.pgn" "" "$case_dir/new.pgn"
end_case

# Files that another Windows process holds open. A program that holds a file
# without sharing, or that writes it, keeps the run from reading it; one
# that reads it keeps the run from replacing it; reading beside another
# reader is allowed.
held_case() {
  local name=$1 program=$2 file=$3 access=$4 want=$5
  begin_case "$program: $name"
  cp "$examples/evfix.txt" "$case_dir/"
  printf '%s' "$white_input" > "$case_dir/in.pgn"
  [ -e "$case_dir/$file" ] || printf 'earlier\r\n' > "$case_dir/$file"
  cp "$case_dir/$file" "$work/held.before"
  hold "$(winepath -w "$case_dir/$file")" "$access"
  win "$case_dir" "$program" in.pgn
  release
  expect_status "windows" 0 "$status"
  expect_text "console" "${banner[$program]}$want" "$case_dir/console.win"
  expect_same "$file" "$work/held.before" "$case_dir/$file"
  expect_text "input" "$white_input" "$case_dir/in.pgn"
  if [ "$want" = "$white_summary" ]; then
    expect_text "new.pgn" "$white_output" "$case_dir/new.pgn"
  fi
  end_case
}
held_case "input held without sharing" whfix in.pgn exclusive $'Input PGN database not found\r\n'
held_case "input held by a writer" whfix in.pgn writing $'Input PGN database not found\r\n'
held_case "input held by another reader" whfix in.pgn reading "$white_summary"
held_case "new.pgn held without sharing" whfix new.pgn exclusive $'Cannot create new.pgn.\r\n'
held_case "new.pgn held by a reader" whfix new.pgn reading $'Cannot create new.pgn.\r\n'
held_case "evfix.txt held without sharing" evfix evfix.txt exclusive \
  $'Error reading evfix.txt. Does it exist?\r\n'
held_case "troubles.txt held by a reader" evfix troubles.txt reading \
  "$read_line"$'Cannot create troubles.txt.\r\n'

# new.pgn on a character device that is always full: written line by line,
# so the first line fails where the program takes the error.
begin_case "whfix: new.pgn on /dev/full"
printf '%s' "$white_input" > "$case_dir/in.pgn"
ln -s /dev/full "$case_dir/new.pgn"
win "$case_dir" whfix in.pgn
expect_status "windows" 0 "$status"
expect_text "console" "${banner[whfix]}"$'Cannot write to output database\r\n' \
  "$case_dir/console.win"
expect_text "input" "$white_input" "$case_dir/in.pgn"
end_case

# The error report: a checked write that fails (a problem line of evfix to
# troubles.txt on /dev/full, where the system reports a full disk, code 112)
# and memory running out (an endless line from /dev/zero under an address
# space limit). The code address differs between builds, so only its form is
# checked. new.pgn stays as far as it was handed to the system: empty.
#
# report_case NAME PROGRAM PREPARE LIMIT WANT: PREPARE (shell code) lays out
# the case's directory; the program runs on in.pgn under the address space
# limit LIMIT (kB, or unlimited); WANT is the console after the banner.
report_case() {
  local name=$1 program=$2 prepare=$3 limit=$4 want=$5
  begin_case "$program: error report, $name"
  cp "$examples/evfix.txt" "$case_dir/"
  (cd "$case_dir" && eval "$prepare")
  cp -P "$case_dir/in.pgn" "$work/input.before"
  (cd "$case_dir" && ulimit -v "$limit" &&
    exec timeout 120 wine "$win_build/$program.exe" in.pgn > console.win 2> stderr.win)
  expect_status "windows" 1 "$?"
  sed -E 's/ at [0-9A-F]{8}\.$/ at ########./' "$case_dir/console.win" > "$case_dir/console.masked"
  expect_text "console" "${banner[$program]}$want" "$case_dir/console.masked"
  expect_text "new.pgn" "" "$case_dir/new.pgn"
  if [ ! -L "$case_dir/in.pgn" ]; then expect_same "input" "$work/input.before" "$case_dir/in.pgn"; fi
  end_case
}
report_case "failed write to troubles.txt" evfix \
  $'printf \'[Event "Nowhere 1999"]\\r\\n\' > in.pgn && ln -s /dev/full troubles.txt' unlimited \
  "$read_line"$'Exception IoError in module evfix.exe at ########.\nI/O error 112.\r\n'
# Wine itself needs more than 1 GB of address space to start.
report_case "out of memory" whfix 'ln -s /dev/zero in.pgn' 2621440 \
  $'Exception OutOfMemory in module whfix.exe at ########.\nOut of memory.\r\n'

# A console that cannot be written: the run cannot be called a success.
for redirect in closed full; do
  begin_case "whfix: console $redirect ends with exit status 1"
  printf '%s' "$white_input" > "$case_dir/in.pgn"
  if [ "$redirect" = closed ]; then
    (cd "$case_dir" && exec timeout 60 wine "$win_build/whfix.exe" in.pgn >&- 2>/dev/null)
  else
    (cd "$case_dir" && exec timeout 60 wine "$win_build/whfix.exe" in.pgn > /dev/full 2>/dev/null)
  fi
  expect_status "windows" 1 "$?"
  expect_text "input" "$white_input" "$case_dir/in.pgn"
  end_case
done

echo "Wine tests took $(( ($(date +%s%N) - boot_start) / 1000000000 )) s, wineboot included"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
