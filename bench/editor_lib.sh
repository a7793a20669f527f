# Shared by the editor benchmarks (sourced, not run): the release build, the
# wall time of one whole process, and the best and median of recorded runs.
# Runs are lines "case|program|seconds" in the file named by $results.

# Configures and builds build/release with the given targets; sets $batch.
build_release() {
  local log
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  if ! log=$(cmake --build build/release --target "$@" 2>&1); then
    echo "$log" >&2
    exit 1
  fi
  batch=$PWD/build/release/bin/vantrel-batch
}

# A scratch folder for the run in $work, removed at exit, holding the
# settings file the editor reads and writes.
make_work() {
  work=$(mktemp -d "/tmp/vantrel-$1-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export VANTREL_INI=$work/vantrel.ini
}

seconds() { # wall time of a shell command, its output to file $2
  local t0 t1
  sync  # earlier runs' writes are not left to this one
  t0=$EPOCHREALTIME
  bash -c "$1" >"$2"
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

stat() { # best|median of the runs of case $1, program $2
  awk -F'|' -v c="$1" -v p="$2" '$1 == c && $2 == p { print $3 }' "$results" | sort -n |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f|%.3f", v[1], m }'
}

# A vantrel-batch script that searches forward for ff ff ff ff (absent from
# the benchmarks' files) as hex, from the start, and closes: written to $1.
search_absent_script() {
  cat >"$1" <<'EOF'
dialog Find text 101 ffffffff
dialog Find check 103
dialog Find check 106
dialog Find check 110
dialog Find check 120
dialog Find ok
key Alt+S
close
EOF
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One table row: the editor's runs of case $1 (program "ours") beside the
# tool's, labelled $2 and $3, in columns $row_format (printf, 7 fields).
row() {
  local ob om tb tm
  IFS='|' read -r ob om <<<"$(stat "$1" ours)"
  IFS='|' read -r tb tm <<<"$(stat "$1" tool)"
  # shellcheck disable=SC2059
  printf "$row_format" "$2" "$ob" "$om" "$3" "$tb" "$tm" "$(ratio "$om" "$tm")"
}
