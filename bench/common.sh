# What the cases share. A case begins with
#
#   . "$(dirname "$0")/../common.sh"
#
# and prints nothing but rows. It runs in an empty folder, with no display, and with a home and a
# runtime directory of its own.
set -euo pipefail
shopt -s inherit_errexit
export LC_NUMERIC=C
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BIN=$ROOT/build/release/bin           # QUORVL and the other deliverables
BENCHBIN=$ROOT/build/release/benchbin # the programs made of bench/*.cpp

# seconds COMMAND...: how long one run takes. What it prints is dropped.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null || return
  awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", end - start }'
}

# least COUNT COMMAND...: the smallest of the numbers that so many runs print, which is the one that
# other work on the machine has disturbed least. For example: least 3 seconds sort big.txt
least() {
  local count=$1 figures=() figure
  shift
  while [ ${#figures[@]} -lt "$count" ]; do
    figure=$("$@") || return
    figures+=("$figure")
  done
  printf '%s\n' "${figures[@]}" | sort -g | sed -n 1p
}

# by_turns COUNT OURS PEER: runs the two commands by turns, so many times each, and prints the
# smallest number that each printed, ours first. Taken by turns, the two meet the same spells of
# other work on the machine, which would otherwise decide the ratio. For example:
#   read -r ours peer < <(by_turns 3 'seconds sort big.txt' 'seconds msort big.txt')
by_turns() {
  local count=$1 ours=() peers=()
  while [ ${#ours[@]} -lt "$count" ]; do
    ours+=("$(eval "$2")")
    peers+=("$(eval "$3")")
  done
  printf '%s %s\n' "$(printf '%s\n' "${ours[@]}" | sort -g | sed -n 1p)" \
    "$(printf '%s\n' "${peers[@]}" | sort -g | sed -n 1p)"
}

# peak_megabytes PROGRAM...: the most memory that one run holds.
peak_megabytes() {
  /usr/bin/time --format %M --output .peak "$@" >/dev/null || return
  awk '{ printf "%.1f\n", $1 / 1024 }' .peak
}

# furnish: starts the program once, so that it furnishes the home, and runs the setup SAMPLE that a
# new home comes with. A run of no setup at all is a failure.
furnish() { "$BIN/QUORVL" '[HIDE][RUN(SAMPLE)][CLOSE]'; }

# sample_of COUNT: furnishes the home, and gives the setup SAMPLE so many records to import.
sample_of() {
  furnish
  { echo Number,Name,City,Zip,Since,Balance; seq -f '%.0f,Ada Brennan,Boston,02110,1994-03-15,1250.75' "$1"; } \
    >"$QUORVEL_HOME/SAMPLE.TXT"
}

ROW_FORMAT='%-56s %12s %12s %7s %7s  %s\n'

heading() {
  printf "$ROW_FORMAT" work ours peer ratio limit ''
}

# row WORK OURS PEER LIMIT [UNIT]: ours may be at most LIMIT times the peer's. The unit is seconds
# unless named. Where there is no peer, PEER is "-" and LIMIT is the most that ours may be.
row() {
  awk -v format="$ROW_FORMAT" -v work="$1" -v ours="$2" -v peer="$3" -v limit="$4" -v unit="${5-s}" '
    BEGIN {
      if (ours == "" || peer == "") exit 1
      alone = peer == "-"
      verdict = ours <= limit * (alone ? 1 : peer) ? "ok" : "over"
      ratio = alone || peer == 0 ? "-" : sprintf("%.2f", ours / peer)
      printf format, work, ours " " unit, alone ? "-" : peer " " unit, ratio, limit, verdict
    }'
}
