#!/usr/bin/env python3
"""Fault soak: random trees move both ways between two PCs while the bridge misbehaves.

The simulator injects every fault kind at rates that make them frequent; between and during
transfers one PC is killed with SIGKILL and started again, and a bridge port is unplugged
and plugged in again. Every transfer must either complete byte-for-byte or fail with the
engine's error text and leave no partial file under a target name; no program may crash,
hang or grow without bound, and the link must always come back.
"""

import argparse
import hashlib
import os
import random
import signal
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))
from pontix_pair import Pair, remove_tree  # noqa: E402

FAULTS = [
    "torn,port=both,dir=both,rate=0.02",
    "read-timeout,port=both,rate=0.01",
    "repeat,port=both,rate=0.02",
    "write-retry,port=both,rate=0.02",
    "lost,port=both,rate=0.01",
]
MEMORY_LIMIT_MB = 400
BIG = 8381312  # one transmit block; files just over it take two


def random_tree(root: Path, rng: random.Random):
    """A few folders (some empty) and files of 0 bytes up to just over one block."""
    root.mkdir(parents=True)
    folders = [root]
    for i in range(rng.randrange(0, 4)):
        folder = rng.choice(folders) / f"dir{i}-\u00e9"
        folder.mkdir()
        folders.append(folder)
    for i in range(rng.randrange(1, 25)):
        size = rng.choice([0, 1, rng.randrange(2, 70000), rng.randrange(70000, 600000)])
        if rng.random() < 0.05:
            size = BIG + rng.randrange(1, 4096)
        (rng.choice(folders) / f"file{i}.bin").write_bytes(rng.randbytes(size))


def files_of(root: Path):
    found = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            path = Path(dirpath) / name
            found[str(path.relative_to(root))] = path
    return found


def digest(path: Path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def check_outcome(source: Path, landed: Path, ok: bool, output: str, killed_receiver: bool):
    """Returns a failure text, or None when the outcome is one the engine may give."""
    want = files_of(source)
    got = files_of(landed) if landed.exists() else {}
    staging = [name for name in got if Path(name).name.endswith(".pxpart")]
    for name, path in got.items():
        if name in staging:
            continue
        if name not in want:
            return f"unexpected file {name}"
        if digest(path) != digest(want[name]):
            return f"partial or wrong file under the target name: {name}"
    if staging and not killed_receiver:
        return f"staging files left behind: {staging}"
    if ok:
        missing = sorted(set(want) - set(got))
        if missing:
            return f"reported success but files are missing: {missing[:5]}"
    elif not output.strip():
        return "failed without an error text"
    return None


def memory_mb(pid):
    try:
        for line in Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def restart_after_unplug(pair, counts):
    """Starts again each pontix that ended because its bridge was unplugged (status 2), as
    the user does once the cable is back; first gives a side that lost its bridge the time
    to notice and end."""
    time.sleep(2.0)
    for pc in (pair.a, pair.b):
        if pc.process.poll() is not None and pc.process.returncode == 2:
            counts["restarts after unplug"] += 1
            pc.start()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", required=True, help="build folder of the programs")
    parser.add_argument("--minutes", type=float, default=2.0)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    failures = []
    counts = {"completed": 0, "failed cleanly": 0, "kills": 0, "unplugs": 0,
              "restarts after unplug": 0}
    with tempfile.TemporaryDirectory(prefix="pontix-soak-") as temp:
        pair = Pair(Path(temp), Path(args.build), faults=[f + f",seed={args.seed}" for f in FAULTS])
        try:
            pair.start(link_timeout=90)
            deadline = time.monotonic() + args.minutes * 60
            round_no = 0
            # An unplugged pontix ends a little later, possibly after its round was checked.
            unplugged_since = False
            while time.monotonic() < deadline and not failures:
                round_no += 1
                upload = rng.random() < 0.5
                name = f"tree{round_no}"
                if upload:
                    source = pair.a.drive_c / "out" / name
                    landed_parent = pair.b.drive_c / "in"
                    command = ["put", "--yes", "--quiet", "--timeout", "60", str(source),
                               "C:\\in"]
                else:
                    source = pair.b.drive_c / "out" / name
                    landed_parent = pair.a.drive_c / "in"
                    command = ["get", "--yes", "--quiet", "--timeout", "60",
                               f"C:\\out\\{name}", str(landed_parent)]
                random_tree(source, rng)
                landed_parent.mkdir(parents=True, exist_ok=True)

                chaos = rng.choice(["none", "none", "kill", "unplug"])
                victim = rng.choice(["a", "b"])
                killed = {"receiver": False}

                def disturb():
                    time.sleep(rng.uniform(0.05, 0.8))
                    if chaos == "kill":
                        pc = pair.a if victim == "a" else pair.b
                        pc.kill(signal.SIGKILL)
                        counts["kills"] += 1
                        killed["receiver"] = (victim == "b") == upload
                    elif chaos == "unplug":
                        pair.control(f"unplug {victim.upper()} {rng.randrange(100, 1500)}")
                        counts["unplugs"] += 1

                thread = threading.Thread(target=disturb)
                thread.start()
                try:
                    result = pair.ctl(command, check=False, timeout=180)
                    ok, output = result.returncode == 0, result.stdout + result.stderr
                except Exception as error:  # a hang is a failure of its own
                    failures.append(f"round {round_no}: pontixctl did not return: {error}")
                    break
                thread.join()
                if chaos == "unplug":
                    unplugged_since = True
                if chaos == "kill":
                    (pair.a if victim == "a" else pair.b).start()

                for pc in (pair.a, pair.b):
                    if pc.process.poll() is not None:
                        # A pontix whose bridge was unplugged ends with status 2, as it
                        # should; it is started again below.
                        if unplugged_since and pc.process.returncode == 2:
                            continue
                        failures.append(f"round {round_no}: pontix {pc.name} ended "
                                        f"(status {pc.process.returncode})")
                    elif memory_mb(pc.pid()) > MEMORY_LIMIT_MB:
                        failures.append(f"round {round_no}: pontix {pc.name} grew to "
                                        f"{memory_mb(pc.pid()):.0f} MB")
                if pair.bridge.poll() is not None:
                    failures.append(f"round {round_no}: pontix-bridge ended")
                if failures:
                    break
                if unplugged_since:
                    restart_after_unplug(pair, counts)
                    unplugged_since = False
                try:
                    pair.wait_linked(90)
                except RuntimeError as error:
                    failures.append(f"round {round_no}: the link did not come back: {error}")
                    break
                # Judged once the link is back: a side that lost it clears its unfinished
                # files when it notices, which may be a moment after the copy reported.
                problem = check_outcome(source, landed_parent / name, ok, output,
                                        killed["receiver"])
                if problem:
                    failures.append(f"round {round_no} ({'put' if upload else 'get'}, "
                                    f"{chaos} {victim}): {problem}; output: {output.strip()}")
                    break
                counts["completed" if ok else "failed cleanly"] += 1
                remove_tree(source)
                remove_tree(landed_parent / name)
        finally:
            pair.stop()
    print("soak: " + ", ".join(f"{v} {k}" for k, v in counts.items()))
    for failure in failures:
        print("soak: FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
