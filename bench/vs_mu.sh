#!/bin/bash
# Larkspur beside mu (Debian package maildir-utils) on the same mail: the corpus's Internet
# messages replicated N times with unique Message-IDs (run_bench.py's generator), stored by
# `larkspurctl store` into a new archive and indexed by `mu init`/`mu index` from a Maildir of the
# same files; then the searches of run_bench.py through `larkspurctl search` and `mu find`.
# Both run in turns (mu, then Larkspur, for each step and each turn) so that both see the same
# moments of a shared machine. Prints wall times, hit counts, the load average at each step, and
# the ratio Larkspur / mu of each figure (below 1: Larkspur is faster).
#
# usage: bench/vs_mu.sh [N] [TURNS]      N messages (default 10000), TURNS rounds (default 2)
# environment: LARKSPUR_BUILD_DIR (holds bin/larkspurctl; default ./build), LARKSPUR_CORPUS,
#              KEEP=1 keeps the work folder.
set -euo pipefail
set -f # the search patterns hold '*'

N=${1:-10000}
TURNS=${2:-2}
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${LARKSPUR_BUILD_DIR:-$HERE/../build}
CTL=$BUILD/bin/larkspurctl
command -v mu >/dev/null || { echo "mu is not installed (apt-get install maildir-utils)" >&2; exit 2; }
[ -x "$CTL" ] || { echo "no $CTL (set LARKSPUR_BUILD_DIR)" >&2; exit 2; }
# The store runs from the replica's folder: the program's path must not be relative.
CTL=$(cd "$(dirname "$CTL")" && pwd)/larkspurctl

WORK=$(mktemp -d /tmp/larkspur-vs-mu-XXXXXX)
[ "${KEEP:-}" = 1 ] || trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/settings" "$WORK/runtime" "$WORK/home"
chmod 700 "$WORK/runtime"
export XDG_RUNTIME_DIR=$WORK/runtime XDG_CONFIG_HOME=$WORK/home/.config HOME=$WORK/home

now() { date +%s.%N; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# The replica: WORK/mail/m000000.eml ... for Larkspur, the same files linked into a Maildir for mu.
PYTHONDONTWRITEBYTECODE=1 python3 - "$HERE" "$N" "$WORK" <<'EOF'
import os, sys
sys.path.insert(0, sys.argv[1])
import run_bench
n, work = int(sys.argv[2]), sys.argv[3]
files = run_bench.replicate(run_bench.corpus_messages(), n, os.path.join(work, "mail"))
for sub in ("cur", "new", "tmp"):
    os.makedirs(os.path.join(work, "Maildir", sub))
for path in files:
    os.link(path, os.path.join(work, "Maildir", "cur", os.path.basename(path) + ":2,S"))
with open(os.path.join(work, "searches.tsv"), "w") as f:
    for label, ctl_args, mu_args in run_bench.SEARCHES:
        f.write("%s\t%s\t%s\n" % (label, " ".join(ctl_args), " ".join(mu_args)))
EOF
echo "N = $N ($(date '+%Y-%m-%d %H:%M'), load $(load)), mu $(mu --version | head -1 | awk '{print $NF}'), $CTL"

mapfile -t SEARCHES < "$WORK/searches.tsv"
for turn in $(seq 1 "$TURNS"); do
    echo "turn $turn"
    # Index / store from nothing.
    rm -rf "$WORK/mu" "$WORK/archive.fdb"
    l=$(load); t0=$(now)
    mu init --quiet --muhome "$WORK/mu" --maildir "$WORK/Maildir" >/dev/null
    mu index --quiet --muhome "$WORK/mu" >/dev/null
    t1=$(now)
    mu_index=$(elapsed "$t0" "$t1")
    mu_count=$(mu find --muhome "$WORK/mu" --fields i '""' 2>/dev/null | wc -l || true)
    echo "  mu init+index: $mu_index s, $mu_count messages (load $l)"

    "$CTL" --settings "$WORK/settings" init-db "$WORK/archive.fdb" >/dev/null
    l=$(load); t0=$(now)
    # One run over the whole folder, as mu index takes its Maildir: the names come on standard
    # input, in the program's default batches.
    # shellcheck disable=SC2012 # the generated names are m000000.eml ...
    stored=$( (cd "$WORK/mail" && ls | sort | "$CTL" --settings "$WORK/settings" --host "" \
               --db "$WORK/archive.fdb" store --from - 2>/dev/null || true) | grep -c '^stored' || true)
    t1=$(now)
    lk_store=$(elapsed "$t0" "$t1")
    echo "  larkspurctl store: $lk_store s, $stored stored (load $l)"
    echo "  ratio store/index: $(ratio "$lk_store" "$mu_index")"

    for line in "${SEARCHES[@]}"; do
        IFS=$'\t' read -r label ctl_args mu_query <<<"$line"
        l=$(load); t0=$(now)
        # shellcheck disable=SC2086 # the query is split on purpose
        mu_hits=$(mu find --muhome "$WORK/mu" --fields i $mu_query 2>/dev/null | wc -l || true)
        t1=$(now)
        mu_s=$(elapsed "$t0" "$t1")
        l2=$(load); t0=$(now)
        # shellcheck disable=SC2086 # the arguments are split on purpose
        lk_hits=$( (cd "$WORK/mail" && "$CTL" --settings "$WORK/settings" --host "" --db "$WORK/archive.fdb" \
                   search $ctl_args 2>/dev/null || true) | grep -c . || true)
        t1=$(now)
        lk_s=$(elapsed "$t0" "$t1")
        printf '  %-18s mu find %-18s %6s s %6d hits (load %s) | larkspurctl search %-20s %6s s %6d hits (load %s) | ratio %s\n' \
            "$label" "$mu_query" "$mu_s" "$mu_hits" "$l" "$ctl_args" "$lk_s" "$lk_hits" "$l2" "$(ratio "$lk_s" "$mu_s")"
    done
done
