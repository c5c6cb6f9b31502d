#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", build-fuzz/) and runs each one for the given number of
# seconds (default 15) on a copy of its seed corpus in fuzz/corpus/<target>/. Fails when any target
# reports a crash, a sanitizer error, a leak, a time-out or a broken property. Each run works in a
# folder of its own, build-fuzz/fuzz-run.XXXXXX/<target>/ (corpus, log, artifacts), removed when all
# targets ran clean and kept otherwise, with the input that showed the fault in artifacts/.
#
#   ./scripts/fuzz.sh            short run, part of the test command
#   ./scripts/fuzz.sh 600        the long run: ten minutes per target
#   FUZZ_PARALLEL=2 ./scripts/fuzz.sh 600    two targets at a time
#   FUZZ_TARGETS="fuzz_request fuzz_ini_file" ./scripts/fuzz.sh 30
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-15}"
parallel="${FUZZ_PARALLEL:-1}"
targets="${FUZZ_TARGETS:-fuzz_sample_cutter fuzz_request fuzz_journal_file fuzz_ini_file fuzz_report_template}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin="$PWD/build-fuzz/bin"
# Its own folder, so that runs started side by side do not clear each other's.
run="$(mktemp -d "$PWD/build-fuzz/fuzz-run.XXXXXX")"

fuzz_one() {
    local target="$1" dir="$run/$1"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp fuzz/corpus/"$target"/* "$dir/corpus/"
    local extra=()
    # The station's widgets grow Qt's caches as they go, which sets off a leak scan of the whole heap
    # after nearly every input (six times slower). Its leaks are still caught: at the end of the run.
    [[ "$target" == fuzz_journal_file ]] && extra=(-detect_leaks=0)
    # A single input may take a while under the sanitizers (the journal target draws widgets), never
    # this long.
    QT_QPA_PLATFORM=offscreen "$bin/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${extra[@]}" "$dir/corpus" >"$dir/log" 2>&1
}

summary() {
    local target="$1" log="$run/$1/log"
    local execs rate last
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' || echo '?')
    printf '%-22s %10s execs %7s/s  %s\n' "$target" "$execs" "$rate" "$last"
}

declare -A status
pending=($targets)
while ((${#pending[@]} > 0)); do
    batch=("${pending[@]:0:parallel}")
    pending=("${pending[@]:parallel}")
    pids=()
    for t in "${batch[@]}"; do
        echo "fuzzing $t for ${seconds}s"
        fuzz_one "$t" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        if wait "${pids[$i]}"; then status[${batch[$i]}]=ok; else status[${batch[$i]}]=failed; fi
    done
done

failed=0
for t in $targets; do
    summary "$t"
    if [[ "${status[$t]}" != ok ]]; then
        failed=1
        echo "  $t FAILED; log: $run/$t/log" >&2
        grep -E 'property failed|ERROR:|SUMMARY:' "$run/$t/log" | head -n 5 >&2 || true
        for a in "$run/$t"/artifacts/*; do
            [[ -e "$a" ]] && echo "  input: $a   (reproduce: $bin/$t $a)" >&2
        done
    fi
done
if ((failed)); then
    echo "kept: $run" >&2
else
    rm -rf "$run"
fi
exit $failed
