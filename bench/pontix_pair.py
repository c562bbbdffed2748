"""Two simulated PCs linked by pontix-bridge: the programs the benchmarks and the soak run.

Each PC has its own configuration folder (drive table, registry), runtime folder (pipes)
and a C: drive folder. pontixctl talks to PC A; PC B is the other PC.
"""

import os
import shutil
import signal
import socket
import subprocess
import time
from pathlib import Path


class Pc:
    def __init__(self, root: Path, name: str, bridge_socket: Path, program: Path,
                 runtime_drive: bool = False):
        self.name = name
        self.home = root / name / "home"
        self.run = root / name / "run"
        self.drive_c = root / name / "c"
        self.program = program
        self.bridge_socket = bridge_socket
        self.process = None
        for folder in (self.home / "registry", self.run, self.drive_c):
            folder.mkdir(parents=True, exist_ok=True)
        drives = f"C = {self.drive_c}\nE = sim:{bridge_socket}, removable, capacity=2048K\n"
        if runtime_drive:
            # pontixctl mount keeps its cache in the runtime folder, which pontix copies from
            # and into only through a drive.
            drives += f"R = {self.run}\n"
        (self.home / "drives.ini").write_text(drives)

    def env(self):
        env = dict(os.environ)
        env["PONTIX_HOME"] = str(self.home)
        env["PONTIX_RUNTIME_DIR"] = str(self.run)
        return env

    def start(self):
        self.process = subprocess.Popen([str(self.program), "--headless"], env=self.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def kill(self, sig=signal.SIGTERM, wait=10.0):
        if self.process and self.process.poll() is None:
            self.process.send_signal(sig)
            try:
                self.process.wait(wait)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def pid(self):
        return self.process.pid if self.process else None

    def cpu_seconds(self):
        """User plus system CPU seconds the program has used so far."""
        fields = Path(f"/proc/{self.pid()}/stat").read_text().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def reset_peak_memory(self):
        try:
            Path(f"/proc/{self.pid()}/clear_refs").write_text("5")
        except OSError:
            pass

    def memory_mb(self):
        """Resident memory now."""
        return self._status_mb("VmRSS:")

    def peak_memory_mb(self):
        return self._status_mb("VmHWM:")

    def _status_mb(self, field):
        for line in Path(f"/proc/{self.pid()}/status").read_text().splitlines():
            if line.startswith(field):
                return int(line.split()[1]) / 1024.0
        return 0.0


class Pair:
    """pontix-bridge and two pontix --headless, started together and stopped together."""

    def __init__(self, root: Path, build: Path, rate: str = "unlimited", faults=(),
                 runtime_drive: bool = False):
        self.root = root
        self.build = build
        self.sockets = root / "sock"
        self.sockets.mkdir(parents=True, exist_ok=True)
        self.bridge = None
        self.rate = rate
        self.faults = list(faults)
        program = build / "src" / "pontix" / "pontix"
        self.ctl_program = build / "src" / "tools" / "pontixctl"
        self.a = Pc(root, "pc-a", self.sockets / "port-a.sock", program, runtime_drive)
        self.b = Pc(root, "pc-b", self.sockets / "port-b.sock", program)

    def start(self, link_timeout=60.0):
        args = [str(self.build / "src" / "sim" / "pontix-bridge"), "--socket-dir",
                str(self.sockets), "--rate", self.rate]
        for fault in self.faults:
            args += ["--fault", fault]
        self.bridge = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not (self.sockets / "control.sock").exists():
            if time.monotonic() > deadline:
                raise RuntimeError("pontix-bridge did not start")
            time.sleep(0.05)
        self.a.start()
        self.b.start()
        self.wait_linked(link_timeout)

    def wait_linked(self, timeout):
        result = self.ctl(["status", "--wait", str(int(timeout))], check=False)
        if result.returncode != 0:
            raise RuntimeError("the two PCs did not link: " + result.stdout + result.stderr)

    def control(self, command: str) -> str:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.connect(str(self.sockets / "control.sock"))
            s.sendall((command + "\n").encode())
            reply = b""
            while not reply.endswith(b".\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                reply += chunk
        return reply.decode(errors="replace")

    def reset_peaks_after_settling(self):
        """Starts a case's peak memory afresh once the programs have given back what the last
        case left: a link that has been still for a second frees its buffers, so without the
        wait a case's peak would begin at the last case's."""
        time.sleep(1.5)
        self.a.reset_peak_memory()
        self.b.reset_peak_memory()

    def ctl(self, args, check=True, timeout=None):
        result = subprocess.run([str(self.ctl_program)] + list(args), env=self.a.env(),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"pontixctl {' '.join(args)} failed: {result.stdout}{result.stderr}")
        return result

    def stop(self):
        self.a.kill()
        self.b.kill()
        if self.bridge and self.bridge.poll() is None:
            self.bridge.send_signal(signal.SIGTERM)
            try:
                self.bridge.wait(10)
            except subprocess.TimeoutExpired:
                self.bridge.kill()
                self.bridge.wait()
        self.bridge = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()


def remove_tree(path: Path):
    shutil.rmtree(path, ignore_errors=True)
