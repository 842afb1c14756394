#!/usr/bin/env python3
"""Archive benchmark: makes an archive, stores N messages (the corpus's Internet messages,
replicated with unique Message-IDs), then opens the message list and searches it. Prints messages
per second for storing (larkspurctl store in bulk, and the GUI's per-message store action),
milliseconds to the list's first rows, wall time and hit count of each search, and peak resident
memory of each step; then `larkspurctl show` of generated 20 MB and 100 MB messages (wall time,
peak memory). Every figure carries the load average at its start.

usage: bench/run_bench.py [--build DIR] [--sizes 1000,100000] [--batch N] [--per-message-max N]
                          [--show-sizes 20,100] [--work DIR]
The build directory must hold bin/larkspurctl and bin/larkspur_bench.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# The sample corpus beside the source tree; LARKSPUR_CORPUS names another folder of .eml files.
CORPUS = os.environ.get("LARKSPUR_CORPUS", os.path.join(SOURCE, "..", "shared", "corpus", "eml"))


def header_end(data):
    for sep in (b"\r\n\r\n", b"\n\n"):
        i = data.find(sep)
        if i >= 0:
            return i, sep
    return -1, b""


def corpus_messages():
    """The corpus files the intake reads as Internet messages and the store accepts: .eml with a
    Date header, below 256 KB."""
    out = []
    for name in sorted(os.listdir(CORPUS)):
        path = os.path.join(CORPUS, name)
        if not name.lower().endswith(".eml") or not os.path.isfile(path):
            continue
        data = open(path, "rb").read()
        if len(data) > 256 * 1024:
            continue
        end, _ = header_end(data)
        if end < 0 or not re.search(rb"(?im)^date:", data[:end]):
            continue
        out.append(data)
    return out


def replicate(base, n, folder):
    """n files, base[i % len] with its Message-ID replaced by a unique one."""
    os.makedirs(folder, exist_ok=True)
    files = []
    for i in range(n):
        data = base[i % len(base)]
        end, sep = header_end(data)
        head, body = data[:end], data[end:]
        eol = b"\r\n" if sep == b"\r\n\r\n" else b"\n"
        lines = head.split(eol)
        kept, skipping = [], False
        for line in lines:
            if re.match(rb"(?i)message-id\s*:", line):
                skipping = True
                continue
            if skipping and line[:1] in (b" ", b"\t"):
                continue
            skipping = False
            kept.append(line)
        new_head = eol.join([b"Message-ID: <bench-%d@larkspur.bench>" % i] + kept)
        path = os.path.join(folder, "m%06d.eml" % i)
        with open(path, "wb") as f:
            f.write(new_head + body)
        files.append(path)
    return files


def run(cmd):
    """Runs cmd; returns (seconds, stdout, peak rss in KB of that process)."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as errfile:
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=errfile)
        # Read while it runs (the output of a big store is long), then reap with its usage.
        out = p.stdout.read()
        _, status, usage = os.wait4(p.pid, 0)
        errfile.seek(0)
        err = errfile.read()
    p.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    if p.returncode not in (0, 1):
        sys.exit("failed: %s\n%s" % (" ".join(cmd[:6]), err.decode(errors="replace")))
    return seconds, out.decode(errors="replace"), usage.ru_maxrss


def load():
    return "load %s" % " ".join("%.2f" % x for x in os.getloadavg())


# The searches of the benchmark: label, larkspurctl search arguments, the same query for mu find.
# Larkspur's body search counts letter case and finds text inside words; mu matches whole words
# without case, so hit counts may differ a little (mu finds nothing inside unbroken Japanese).
SEARCHES = [
    ("rare body word", ["--body", "instruction"], ["body:instruction"]),
    ("common body word", ["--body", "the"], ["body:the"]),
    ("Japanese body word", ["--body", "テスト"], ["body:テスト"]),
    ("subject wildcard", ["--subject", "*PATCH*"], ["subject:patch"]),
]


def hits(out):
    return sum(1 for line in out.splitlines() if line.strip())


def search_bench(ctl, settings, archive, runs=2):
    """Each search of SEARCHES run `runs` times: [(label, [(seconds, hits, rss KB, load)])]."""
    out = []
    for label, ctl_args, _ in SEARCHES:
        results = []
        for _ in range(runs):
            before = load()
            s, text, rss = run([ctl, "--settings", settings, "--host", "", "--db", archive, "search"] + ctl_args)
            results.append((s, hits(text), rss, before))
        out.append((label, results))
    return out


def big_message(path, megabytes):
    """A message of about `megabytes` MB: a short text body and one base64 attachment of random
    bytes (lines of 76 characters) filling the rest."""
    import base64
    size = megabytes * 1024 * 1024
    raw = os.urandom(size * 3 * 76 // (4 * 78) - 4096)  # base64 lines of 76 characters and CRLF
    with open(path, "wb") as f:
        f.write(b"From: Bench <bench@larkspur.bench>\r\nTo: Reader <reader@larkspur.bench>\r\n"
                b"Subject: big message %d MB\r\nDate: Sat, 12 Dec 2026 10:00:00 +0900\r\n"
                b"Message-ID: <big-%d@larkspur.bench>\r\nMIME-Version: 1.0\r\n"
                b"Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
                b"--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nA big attachment follows.\r\n"
                b"--b1\r\nContent-Type: application/octet-stream; name=\"big.bin\"\r\n"
                b"Content-Disposition: attachment; filename=\"big.bin\"\r\n"
                b"Content-Transfer-Encoding: base64\r\n\r\n" % (megabytes, megabytes))
        enc = base64.b64encode(raw)
        for i in range(0, len(enc), 76 * 10000):
            chunk = enc[i:i + 76 * 10000]
            f.write(b"\r\n".join(chunk[j:j + 76] for j in range(0, len(chunk), 76)) + b"\r\n")
        f.write(b"--b1--\r\n")
    return os.path.getsize(path)


def show_bench(ctl, settings, work, sizes, runs=2):
    """larkspurctl show of generated big messages: [(MB, file bytes, [(seconds, rss KB, load)])]."""
    out = []
    for mb in sizes:
        path = os.path.join(work, "big-%d.eml" % mb)
        size = big_message(path, mb)
        results = []
        for _ in range(runs):
            before = load()
            s, _, rss = run([ctl, "--settings", settings, "show", path])
            results.append((s, rss, before))
        out.append((mb, size, results))
        os.remove(path)
    return out


def values(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


def bench(n, args, work):
    ctl = os.path.join(args.build, "bin", "larkspurctl")
    tool = os.path.join(args.build, "bin", "larkspur_bench")
    settings = os.path.join(work, "settings")
    os.makedirs(settings, exist_ok=True)
    files = replicate(corpus_messages(), n, os.path.join(work, "mail"))
    archive = os.path.join(work, "bulk.fdb")
    run([ctl, "--settings", settings, "init-db", archive])

    # larkspurctl store in bulk: one run, the names from a list.
    names = os.path.join(work, "bulk.txt")
    with open(names, "w") as f:
        f.write("\n".join(files) + "\n")
    batch = ["--batch", str(args.batch)] if args.batch else []
    total, out, peak = run([ctl, "--settings", settings, "--host", "", "--db", archive, "store"] + batch
                           + ["--from", names])
    stored = sum(1 for line in out.splitlines() if line.startswith("stored\t"))
    bulk = (stored, total, stored / total if total else 0, peak)

    # The GUI's store action, one message per transaction.
    m = min(n, args.per_message_max)
    each_archive = os.path.join(work, "each.fdb")
    run([ctl, "--settings", settings, "init-db", each_archive])
    listfile = os.path.join(work, "each.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(files[:m]) + "\n")
    _, out, rss = run([tool, "per-message", each_archive, listfile])
    v = values(out)
    each = (int(v["count"]), float(v["seconds"]), float(v["per_second"]), rss)

    # Opening the list on the bulk archive (three runs: the first after the store, then warm).
    opens = []
    for _ in range(3):
        _, out, rss = run([tool, "list", archive])
        v = values(out)
        opens.append((int(v["first_rows_ms"]), int(v["connect_ms"]), int(v["rows"]), v["more"] == "1", rss))
    return bulk, each, opens, search_bench(ctl, settings, archive)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.environ.get("LARKSPUR_BUILD_DIR", os.path.join(SOURCE, "build")))
    ap.add_argument("--sizes", default="1000,100000")
    ap.add_argument("--batch", type=int, default=0, help="larkspurctl store --batch (default: the program's)")
    ap.add_argument("--per-message-max", type=int, default=5000,
                    help="messages stored through the per-message path (default 5000)")
    ap.add_argument("--show-sizes", default="20,100", help="MB of the messages for larkspurctl show")
    ap.add_argument("--work", help="keep the archives and files in this folder")
    args = ap.parse_args()
    for n in [int(x) for x in args.sizes.split(",") if x]:
        work = args.work and os.path.join(args.work, str(n)) or tempfile.mkdtemp(prefix="larkspur-bench-")
        # The machine is usually shared: the time and load belong with the figures.
        started = time.strftime("%Y-%m-%d %H:%M")
        load = " ".join("%.2f" % x for x in os.getloadavg())
        try:
            bulk, each, opens, searches = bench(n, args, work)
            print("N = %d (started %s, load average %s)" % (n, started, load))
            print("  larkspurctl store (bulk):  %d stored in %.1f s = %.0f msg/s, peak %.0f MB"
                  % (bulk[0], bulk[1], bulk[2], bulk[3] / 1024))
            print("  store action (per message): %d stored in %.1f s = %.0f msg/s, peak %.0f MB"
                  % (each[0], each[1], each[2], each[3] / 1024))
            for i, (ms, connect, rows, more, rss) in enumerate(opens):
                print("  list open #%d: first %d rows after %d ms (connect %d ms), more to fetch: %s, peak %.0f MB"
                      % (i + 1, rows, ms, connect, "yes" if more else "no", rss / 1024))
            for label, results in searches:
                for i, (s, count, rss, before) in enumerate(results):
                    print("  search %s #%d: %d hits in %.2f s, peak %.0f MiB (%s)"
                          % (label, i + 1, count, s, rss / 1024, before))
            sys.stdout.flush()
        finally:
            if not args.work:
                shutil.rmtree(work, ignore_errors=True)
    sizes = [int(x) for x in args.show_sizes.split(",") if x]
    if sizes:
        work = tempfile.mkdtemp(prefix="larkspur-bench-show-")
        try:
            settings = os.path.join(work, "settings")
            os.makedirs(settings)
            ctl = os.path.join(args.build, "bin", "larkspurctl")
            for mb, size, results in show_bench(ctl, settings, work, sizes):
                for i, (s, rss, before) in enumerate(results):
                    print("show %d MB message (%.1f MiB file) #%d: %.2f s, peak %.0f MiB = %.1fx the file (%s)"
                          % (mb, size / 1048576, i + 1, s, rss / 1024, rss * 1024 / size, before))
                sys.stdout.flush()
        finally:
            shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    main()
