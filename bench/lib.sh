# Sourced by the benchmarks from the project's root: the native programs,
# timing, medians and formatting.

# Sets OSTRAK_BIN to build/native/bin and builds the targets there, unless
# OSTRAK_BIN names a folder of programs already.
native_programs() {  # target...
  [ -z "${OSTRAK_BIN:-}" ] || return 0
  OSTRAK_BIN="$PWD/build/native/bin"
  cmake --build build/native --target "$@" >/dev/null
}

# Fails unless folder has at least mib MiB free.
need_space() {
  local folder=$1 mib=$2 free
  free=$(df -Pm "$folder" | awk 'NR == 2 { print $4 }')
  if [ "$free" -lt "$mib" ]; then
    echo "benchmark needs $mib MiB free in $folder, has $free MiB" >&2
    exit 1
  fi
}

now_ns() { date +%s%N; }
load_average() { cut -d ' ' -f 1-3 /proc/loadavg; }

# Seconds, processor seconds (user and system, the command's children
# included) and peak resident set size in KiB of one command, on one line.
timed_run_cpu() {
  local start end report
  report=$(mktemp)
  start=$(now_ns)
  /usr/bin/time -f '%U %S %M' -o "$report" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; rm -f "$report"; exit 1; }
  end=$(now_ns)
  tail -n 1 "$report" | awk -v a="$start" -v b="$end" '{ printf "%.4f %.2f %d\n", (b - a) / 1e9, $1 + $2, $3 }'
  rm -f "$report"
}

# Seconds and peak resident set size in KiB of one command, on one line.
timed_run_rss() {
  local start end report
  report=$(mktemp)
  start=$(now_ns)
  /usr/bin/time -f %M -o "$report" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; rm -f "$report"; exit 1; }
  end=$(now_ns)
  awk -v a="$start" -v b="$end" -v k="$(tail -n 1 "$report")" 'BEGIN { printf "%.4f %d\n", (b - a) / 1e9, k }'
  rm -f "$report"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
max() { printf '%s\n' "$@" | sort -g | tail -n 1; }
min() { printf '%s\n' "$@" | sort -g | head -n 1; }
fmt_s() { awk -v t="$1" 'BEGIN { printf "%.3f", t }'; }
fmt_list() { local t out=""; for t in "$@"; do out+="$(fmt_s "$t") "; done; echo "${out% }"; }
verdict() { awk "BEGIN { exit !($1) }" && echo met || echo MISSED; }
