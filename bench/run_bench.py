#!/usr/bin/env python3
"""Transfer benchmarks: Pontix through the simulated bridge against cp -r and rsync -a.

Starts pontix-bridge and two pontix --headless (see pontix_pair.py), makes its data sets in
a temporary folder, and for each case times the upload and the download with pontixctl (and,
for the big file and the small files, cp -r into a pontixctl mount) and cp -r / rsync -a of
the same data on the same machine, several times each. Then the explorer window's
responsiveness (bench/explorer_bench.cpp): the longest stall of its event loop while it pastes
a 1 GiB file at the usb2 rate, and the time until a folder of 10,000 files of the other PC is
painted in its details view. Also an idle linked pair (CPU per program and the first answer
after the idle spell) and the memory a large listing leaves behind. Prints a table and every
goal with its figure and "met" or "missed", and writes the CSV, a chart of the cases (one panel
each) and a chart of the goals to bench/results/.

--quick (or BENCH_QUICK=1) runs smaller data sets in a few minutes; --only runs some cases.
"""

import argparse
import csv
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from bench_charts import write_goal_chart, write_panels  # noqa: E402
from bench_goals import judge, print_goals  # noqa: E402
from pontix_pair import Pair, remove_tree  # noqa: E402

USB2_RATE = 53.248e6  # bytes/s: 13 packets of 512 bytes per 125 us microframe
MB = 1e6


def make_file(path: Path, size: int, rng: random.Random):
    path.parent.mkdir(parents=True, exist_ok=True)
    block = rng.randbytes(1 << 20)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            piece = min(left, len(block))
            out.write(block[:piece])
            left -= piece
            # A different block each MiB, so nothing can be deduplicated along the way.
            block = block[1:] + block[:1]


CASES = ("big-file", "small-files", "mixed-tree", "listing", "idle", "memory", "explorer")


def make_cases(data: Path, quick: bool, only=CASES):
    """The data sets of the transfer cases in `only`; each has its own random sequence, so a
    case's data is the same whichever others run."""
    cases = []
    if "big-file" in only:
        rng = random.Random(20261215)
        big = data / "big"
        make_file(big / "one.bin", (128 if quick else 1024) << 20, rng)
        cases.append(("big-file", big))

    if "small-files" in only:
        rng = random.Random(20261216)
        small = data / "small"
        folders, per_folder = (10, 100) if quick else (100, 100)
        for f in range(folders):
            for i in range(per_folder):
                path = small / f"d{f:03d}" / f"f{i:03d}.dat"
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(rng.randbytes(4096))
        cases.append(("small-files", small))

    if "mixed-tree" in only:
        rng = random.Random(20261217)
        mixed = data / "mixed"
        for i in range(1 if quick else 3):
            make_file(mixed / "large" / f"big{i}.bin", (24 if quick else 110) << 20, rng)
        for i in range(300 if quick else 2000):
            path = mixed / f"s{i % 20:02d}" / f"n{i:04d}.dat"
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(rng.randbytes(rng.randrange(0, 64 << 10)))
        cases.append(("mixed-tree", mixed))
    return cases


def tree_stats(root: Path):
    files = 0
    size = 0
    for dirpath, _, names in os.walk(root):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(dirpath, name))
    return files, size


def tree_digest(root: Path):
    digest = hashlib.sha256()
    for dirpath, dirnames, names in os.walk(root):
        dirnames.sort()
        for name in sorted(names):
            path = Path(dirpath) / name
            digest.update(str(path.relative_to(root)).encode())
            with open(path, "rb") as f:
                for piece in iter(lambda: f.read(1 << 20), b""):
                    digest.update(piece)
    return digest.hexdigest()


def run_timed(args, env=None):
    """Runs a program; returns (seconds, CPU seconds of the program)."""
    start = time.monotonic()
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, args))} failed: {error.strip()}")
    return seconds, usage.ru_utime + usage.ru_stime


def windows_path(relative: str):
    return "C:\\" + relative.replace("/", "\\")


class Row(dict):
    pass


def measure_pontix(pair: Pair, tool: str, case: str, source: Path, runs: int, rate: str):
    files, size = tree_stats(source)
    ctl = [str(pair.ctl_program)]
    times, cpu_a, cpu_b, cpu_tool = [], [], [], []
    pair.reset_peaks_after_settling()
    for run in range(runs):
        if tool == "pontix-put":
            target_parent = pair.b.drive_c / "up"
            remove_tree(target_parent)
            target_parent.mkdir(parents=True)
            args = ctl + ["put", "--yes", "--quiet", str(source), windows_path("up")]
            landed = target_parent / source.name
        else:
            # The other PC holds the data in its C:\src; it comes down into a local folder.
            remote_source = pair.b.drive_c / "src" / source.name
            if not remote_source.exists():
                remote_source.parent.mkdir(parents=True, exist_ok=True)
                shutil.copytree(source, remote_source)
            target_parent = pair.a.drive_c / "down"
            remove_tree(target_parent)
            target_parent.mkdir(parents=True)
            args = ctl + ["get", "--yes", "--quiet", windows_path("src/" + source.name),
                          str(target_parent)]
            landed = target_parent / source.name
        a0, b0 = pair.a.cpu_seconds(), pair.b.cpu_seconds()
        seconds, tool_cpu = run_timed(args, env=pair.a.env())
        cpu_a.append(pair.a.cpu_seconds() - a0)
        cpu_b.append(pair.b.cpu_seconds() - b0)
        cpu_tool.append(tool_cpu)
        times.append(seconds)
        if run == 0 and tree_digest(landed) != tree_digest(source):
            raise RuntimeError(f"{tool} {case}: the copy differs from its source")
    return make_row(case, rate, tool, times, files, size, cpu_a, cpu_b, cpu_tool,
                    pair.a.peak_memory_mb(), pair.b.peak_memory_mb())


def process_cpu_seconds(pid: int):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure_mount(pair: Pair, case: str, source: Path, runs: int, rate: str):
    """cp -r of the data into the other PC's C: through pontixctl mount."""
    files, size = tree_stats(source)
    mount_point = pair.root / "mnt"
    mount_point.mkdir(exist_ok=True)
    mount = subprocess.Popen([str(pair.ctl_program), "mount", str(mount_point)],
                             env=pair.a.env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 30
        while not (mount_point / "C").exists():
            if mount.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("pontixctl mount did not mount: " +
                                   mount.stderr.read().decode(errors="replace"))
            time.sleep(0.05)
        times, cpu_a, cpu_b, cpu_tool = [], [], [], []
        pair.reset_peaks_after_settling()
        for run in range(runs):
            # A new name each run: the mount's listings of the last one may still be current.
            name = f"mounted-{run}"
            a0, b0 = pair.a.cpu_seconds(), pair.b.cpu_seconds()
            m0 = process_cpu_seconds(mount.pid)
            seconds, tool_cpu = run_timed(["cp", "-r", str(source), str(mount_point / "C" / name)])
            cpu_a.append(pair.a.cpu_seconds() - a0)
            cpu_b.append(pair.b.cpu_seconds() - b0)
            cpu_tool.append(tool_cpu + process_cpu_seconds(mount.pid) - m0)
            times.append(seconds)
            landed = pair.b.drive_c / name
            if run == 0 and tree_digest(landed) != tree_digest(source):
                raise RuntimeError(f"mount cp -r {case}: the copy differs from its source")
            remove_tree(landed)
    finally:
        subprocess.run(["fusermount3", "-u", str(mount_point)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        try:
            mount.wait(30)
        except subprocess.TimeoutExpired:
            mount.kill()
            mount.wait()
        mount.stderr.close()
    return make_row(case, rate, "pontix-mount-cp", times, files, size, cpu_a, cpu_b, cpu_tool,
                    pair.a.peak_memory_mb(), pair.b.peak_memory_mb())


def measure_peer(tool: str, case: str, source: Path, work: Path, runs: int):
    files, size = tree_stats(source)
    times, cpu = [], []
    for _ in range(runs):
        target = work / "peer-target"
        remove_tree(target)
        target.mkdir(parents=True)
        if tool == "cp -r":
            args = ["cp", "-r", str(source), str(target)]
        else:
            args = ["rsync", "-a", str(source), str(target)]
        seconds, tool_cpu = run_timed(args)
        times.append(seconds)
        cpu.append(tool_cpu)
    remove_tree(work / "peer-target")
    return make_row(case, "-", tool, times, files, size, [0], [0], cpu, 0, 0)


def make_row(case, rate, tool, times, files, size, cpu_a, cpu_b, cpu_tool, mem_a, mem_b):
    median = statistics.median(times)
    row = Row(case=case, rate=rate, tool=tool, runs=len(times), median_s=round(median, 3),
              mb_s=round(size / MB / median, 2) if size else "",
              files_s=round(files / median, 1) if files else "",
              link_utilisation=round(size / (median * USB2_RATE), 3) if rate == "usb2" else "",
              peak_mem_a_mb=round(mem_a, 1) if mem_a else "",
              peak_mem_b_mb=round(mem_b, 1) if mem_b else "",
              cpu_a_s=round(statistics.median(cpu_a), 2),
              cpu_b_s=round(statistics.median(cpu_b), 2),
              cpu_tool_s=round(statistics.median(cpu_tool), 2),
              vs_cp="", vs_rsync="")
    return row


def measure_listing(pair: Pair, runs: int, rate: str, entries: int):
    folder = pair.b.drive_c / "listing"
    if not folder.exists():
        folder.mkdir(parents=True)
        for i in range(entries):
            (folder / f"entry{i:05d}.txt").touch()
    pair.reset_peaks_after_settling()
    times, cpu_tool = [], []
    a0, b0 = pair.a.cpu_seconds(), pair.b.cpu_seconds()
    for _ in range(runs):
        seconds, tool_cpu = run_timed([str(pair.ctl_program), "ls", windows_path("listing")],
                                      env=pair.a.env())
        times.append(seconds)
        cpu_tool.append(tool_cpu)
    cpu_a = [(pair.a.cpu_seconds() - a0) / runs]
    cpu_b = [(pair.b.cpu_seconds() - b0) / runs]
    row = make_row(f"list-{entries}", rate, "pontixctl ls", times, entries, 0, cpu_a, cpu_b,
                   cpu_tool, pair.a.peak_memory_mb(), pair.b.peak_memory_mb())
    row["mb_s"] = ""
    return row


def answer_ms(pair: Pair, folder: str):
    """The time from pontixctl's request for a small remote listing to its answer."""
    seconds, _ = run_timed([str(pair.ctl_program), "ls", windows_path(folder)], env=pair.a.env())
    return seconds * 1000


def longest_frame_wait_ms(pair: Pair):
    """The longest time a frame waited in the bridge, from one PC's write to the other's
    read, since the last call (the bridge's "waits" command)."""
    longest = 0.0
    for line in pair.control("waits").splitlines():
        if "frame wait:" in line:
            longest = max(longest, float(line.split("longest")[1].split()[0]) / 1000)
    return longest


def measure_idle(pair: Pair, seconds: float, rate: str):
    """CPU of each program over an idle spell, and the first frames after it: the request of
    a small remote listing and its answer. The frame figure is the longest wait of those frames
    in the bridge (the receiving PC must ask the bridge before it reads); the answer figures
    are pontixctl's whole request after the spell and on a link just used."""
    folder = pair.b.drive_c / "tiny"
    folder.mkdir(exist_ok=True)
    (folder / "one.txt").write_text("1")
    busy = statistics.median(answer_ms(pair, "tiny") for _ in range(5))
    first, frame_waits = [], []
    for _ in range(3 if seconds >= 30 else 2):
        a0, b0 = pair.a.cpu_seconds(), pair.b.cpu_seconds()
        time.sleep(seconds)
        cpu_a, cpu_b = pair.a.cpu_seconds() - a0, pair.b.cpu_seconds() - b0
        longest_frame_wait_ms(pair)
        first.append(answer_ms(pair, "tiny"))
        frame_waits.append(longest_frame_wait_ms(pair))
        if len(first) == 1:
            cpu = (cpu_a, cpu_b)
    row = make_row("idle", rate, "linked pair", [seconds], 0, 0, [cpu[0]], [cpu[1]], [0],
                   pair.a.peak_memory_mb(), pair.b.peak_memory_mb())
    row["idle_core_share_a"] = round(cpu[0] / seconds, 4)
    row["idle_core_share_b"] = round(cpu[1] / seconds, 4)
    row["first_frame_ms"] = round(max(frame_waits), 1)
    row["first_answer_ms"] = round(max(first), 1)
    row["busy_answer_ms"] = round(busy, 1)
    return row


def measure_memory_after_listing(pair: Pair, rate: str, entries: int, idle_seconds: float):
    """Resident memory of each program before a large listing, and after it plus an idle
    spell: what the listing kept."""
    folder = pair.b.drive_c / "listing"
    if not folder.exists():
        folder.mkdir(parents=True)
        for i in range(entries):
            (folder / f"entry{i:05d}.txt").touch()
    before = (pair.a.memory_mb(), pair.b.memory_mb())
    pair.a.reset_peak_memory()
    pair.b.reset_peak_memory()
    seconds, tool_cpu = run_timed([str(pair.ctl_program), "ls", windows_path("listing")],
                                  env=pair.a.env())
    time.sleep(idle_seconds)
    after = (pair.a.memory_mb(), pair.b.memory_mb())
    row = make_row("memory-after-listing", rate, f"ls {entries} + {idle_seconds:g} s idle",
                   [seconds], entries, 0, [0], [0], [tool_cpu], pair.a.peak_memory_mb(),
                   pair.b.peak_memory_mb())
    row["files_s"] = ""
    row["mem_start_a_mb"], row["mem_start_b_mb"] = round(before[0], 1), round(before[1], 1)
    row["mem_end_a_mb"], row["mem_end_b_mb"] = round(after[0], 1), round(after[1], 1)
    row["mem_kept_a_mb"] = round(after[0] - before[0], 1)
    row["mem_kept_b_mb"] = round(after[1] - before[1], 1)
    return row


def measure_explorer(build: Path, quick: bool):
    """The explorer window's rows: a paste at usb2 with the event loop's longest stall, and a
    large folder of the other PC until it is painted."""
    program = build / "bench" / "explorer_bench"
    if not program.exists():
        print(f"bench: no {program}, the explorer is left out", flush=True)
        return []
    rows = []
    scenarios = (("paste", "usb2", ["--size-mib", "256" if quick else "1024"]),
                 ("folder", "unlimited", ["--runs", "3" if quick else "5"]))
    for scenario, rate, extra in scenarios:
        print(f"bench: explorer {scenario}", flush=True)
        result = subprocess.run([str(program), "--build", str(build), "--scenario", scenario,
                                 "--rate", rate] + extra,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        figures = {}
        for line in result.stdout.splitlines():
            if line.startswith("explorer_bench: ") and "=" in line:
                name, value = line[len("explorer_bench: "):].split("=", 1)
                figures[name] = float(value)
        if result.returncode != 0:
            print(f"bench: explorer {scenario} failed", file=sys.stderr)
            continue
        row = Row({c: "" for c in COLUMNS})
        row.update(rate=rate, tool="explorer window", runs=1)
        if scenario == "paste":
            row.update(case=f"explorer-paste-{extra[1]}MiB",
                       median_s=round(figures["paste_seconds"], 3),
                       mb_s=round(figures["paste_mib_per_s"] * 1048576 / MB, 2),
                       longest_stall_ms=figures["paste_longest_stall_ms"])
        else:
            row.update(case=f"explorer-show-{int(figures['folder_rows'])}",
                       runs=int(extra[1]),
                       median_s=round(figures["folder_painted_median_ms"] / 1000, 3),
                       files_s=round(figures["folder_rows"] * 1000 /
                                     figures["folder_painted_median_ms"], 1))
        rows.append(row)
    return rows


COLUMNS = ["case", "rate", "tool", "runs", "median_s", "mb_s", "files_s", "link_utilisation",
           "peak_mem_a_mb", "peak_mem_b_mb", "cpu_a_s", "cpu_b_s", "cpu_tool_s", "vs_cp",
           "vs_rsync", "idle_core_share_a", "idle_core_share_b", "first_frame_ms",
           "first_answer_ms", "busy_answer_ms", "mem_start_a_mb", "mem_start_b_mb", "mem_end_a_mb", "mem_end_b_mb",
           "mem_kept_a_mb", "mem_kept_b_mb", "longest_stall_ms"]


def add_ratios(rows):
    peers = {(r["case"], r["tool"]): r["median_s"] for r in rows if r["rate"] == "-"}
    for row in rows:
        if row["tool"].startswith("pontix-"):
            cp = peers.get((row["case"], "cp -r"))
            rsync = peers.get((row["case"], "rsync -a"))
            row["vs_cp"] = round(row["median_s"] / cp, 2) if cp else ""
            row["vs_rsync"] = round(row["median_s"] / rsync, 2) if rsync else ""


def print_table(rows):
    shown = ["case", "rate", "tool", "median_s", "mb_s", "files_s", "link_utilisation",
             "peak_mem_a_mb", "peak_mem_b_mb", "cpu_a_s", "cpu_b_s", "vs_cp", "vs_rsync",
             "longest_stall_ms", "idle_core_share_a", "idle_core_share_b", "first_frame_ms",
             "first_answer_ms",
             "busy_answer_ms", "mem_kept_a_mb", "mem_kept_b_mb"]
    widths = {c: max(len(c), *(len(str(r.get(c, ""))) for r in rows)) for c in shown}
    print("  ".join(c.ljust(widths[c]) for c in shown))
    for row in rows:
        print("  ".join(str(row.get(c, "")).ljust(widths[c]) for c in shown))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build/release", help="build folder of the programs")
    parser.add_argument("--quick", action="store_true", help="a reduced set (a few minutes)")
    parser.add_argument("--runs", type=int, default=0, help="repetitions per measurement")
    parser.add_argument("--results", default="bench/results", help="where the CSV and PNG go")
    parser.add_argument("--only", default="",
                        help="comma-separated cases to run (" + ", ".join(CASES) + ")")
    args = parser.parse_args()
    args.quick = args.quick or os.environ.get("BENCH_QUICK", "0") not in ("", "0")
    only = {c.strip() for c in args.only.split(",") if c.strip()} or set(CASES)
    unknown = only - set(CASES)
    if unknown:
        parser.error("unknown cases: " + ", ".join(sorted(unknown)))

    build = Path(args.build).resolve()
    runs = args.runs or (1 if args.quick else 3)
    results = Path(args.results)
    results.mkdir(parents=True, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory(prefix="pontix-bench-") as temp:
        work = Path(temp)
        print("bench: making the data sets...", flush=True)
        data = work / "data"
        cases = make_cases(data, args.quick, only)
        for case, source in cases:
            for tool in ("cp -r", "rsync -a"):
                rows.append(measure_peer(tool, case, source, work, runs))
        for rate in ("usb2", "unlimited"):
            print(f"bench: rate {rate}", flush=True)
            with Pair(work / f"pair-{rate}", build, rate=rate, runtime_drive=True) as pair:
                # The data lives on PC A's drive so that uploads read it from a drive.
                for case, source in cases:
                    local = pair.a.drive_c / "data" / source.name
                    if not local.exists():
                        shutil.copytree(source, local)
                    for tool in ("pontix-put", "pontix-get"):
                        print(f"bench:   {case} {tool}", flush=True)
                        rows.append(measure_pontix(pair, tool, case, local, runs, rate))
                    if case in ("big-file", "small-files"):
                        print(f"bench:   {case} cp -r into pontixctl mount", flush=True)
                        rows.append(measure_mount(pair, case, local, runs, rate))
                if "listing" in only:
                    print("bench:   listing", flush=True)
                    rows.append(measure_listing(pair, 3 if args.quick else 10, rate,
                                                2000 if args.quick else 10000))
                if "idle" in only:
                    print("bench:   idle", flush=True)
                    rows.append(measure_idle(pair, 10 if args.quick else 30, rate))
                if "memory" in only:
                    print("bench:   memory after a listing", flush=True)
                    rows.append(measure_memory_after_listing(pair, rate, 10000,
                                                             10 if args.quick else 30))
        if "explorer" in only:
            rows.extend(measure_explorer(build, args.quick))
    add_ratios(rows)
    print_table(rows)
    verdicts = judge(rows)
    print_goals(verdicts, args.quick)
    stamp = time.strftime("%Y%m%d-%H%M%S")
    csv_path = results / f"bench-{stamp}{'-quick' if args.quick else ''}.csv"
    with open(csv_path, "w", newline="") as out:
        writer = csv.DictWriter(out, fieldnames=COLUMNS, extrasaction="ignore")
        writer.writeheader()
        writer.writerows(rows)
    print(f"bench: table {csv_path}")
    write_panels(rows, csv_path.with_suffix(".png"))
    write_goal_chart(verdicts, csv_path.with_name(csv_path.stem + "-goals.png"))


if __name__ == "__main__":
    main()
