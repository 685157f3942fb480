#!/usr/bin/env python3
"""What a text-mode session costs, side by side with tmux, screen and picocom
where they are installed, each figure the median of five runs:

  throughput   10 MB of text until its end shows: cat into a bare pty
               reader, cat in a tmux pane, cat through kaltrix into
               viovtterm in a tmux pane
  start/end    `kaltrix --exec true` (and tmux, screen) on a pseudo-terminal
  end          from the line's program's exit to the session's end
  first byte   a byte sent on an idle serial-like line (a socat pty pair)
               until it reaches the user's terminal (kaltrix --line, picocom)
  idle memory  PSS of 20 idle sessions, per session (host and terminal; the
               tmux server; the screen processes)
  CPU          processor time while a program writes 100 KB/s for 10 s

Usage: bench/session_costs.py [build directory]   (default: build)
"""
import itertools
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
BIN = os.path.join(BUILD, "bin")
KALTRIX = os.path.join(BIN, "kaltrix")
VIOVTTERM = os.path.join(BIN, "viovtterm")
RUNS = 5
SESSIONS = 20
WORK = tempfile.mkdtemp(prefix="session-costs-")
ENV = dict(os.environ, KALTRIX_DATA_DIR=os.path.join(WORK, "data"), XDG_STATE_HOME=os.path.join(WORK, "state"),
           XDG_CONFIG_HOME=os.path.join(WORK, "config"), TERM="xterm-256color")
os.makedirs(ENV["KALTRIX_DATA_DIR"])


def median(values):
    return statistics.median(values)


def ours(*line):
    return [KALTRIX, "--log", os.path.join(WORK, "kaltrix.log"), "--term", VIOVTTERM, *line]


class Tmux:
    """A tmux server of our own, for panes that stand for the user's terminal.
    Each has a socket of its own: a server still on its way out after
    kill-server takes a new session made on its socket down with it."""

    made = itertools.count()

    def __init__(self, name):
        self.socket = os.path.join(WORK, f"{name}-{next(Tmux.made)}.sock")
        conf = os.path.join(WORK, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g remain-on-exit on\nset -g status off\nset -g history-limit 0\n")
        self.base = ["tmux", "-S", self.socket, "-f", conf]
        self.started = False

    def run(self, *args):
        return subprocess.run(self.base + list(args), capture_output=True, text=True, env=ENV).stdout

    def pane(self, name, command, wait_for):
        """Starts a window running the command; seconds until wait_for shows."""
        start = time.monotonic()
        if not self.started:
            self.run("new-session", "-d", "-x", "80", "-y", "25", "-s", "bench", "-n", name, "-c", WORK, *command)
            self.started = True
        else:
            self.run("new-window", "-d", "-t", "bench", "-n", name, "-c", WORK, *command)
        deadline = start + 120
        while wait_for not in self.run("capture-pane", "-p", "-t", "bench:" + name):
            if time.monotonic() > deadline:
                raise RuntimeError(name + " did not show " + wait_for)
            time.sleep(0.005)
        return time.monotonic() - start

    def pane_pids(self):
        return [int(p) for p in self.run("list-panes", "-a", "-F", "#{pane_pid}").split()]

    def server_pid(self):
        return int(self.run("display-message", "-p", "-t", "bench", "#{pid}").strip())

    def processes(self, names):
        """The panes' processes and their descendants of these names."""
        found = []
        for pane in self.pane_pids():
            found += [p for p in [pane] + descendants(pane) if name_of(p) in names]
        return found

    def close(self):
        self.run("kill-server")
        self.started = False


def descendants(pid):
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        children = []
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                children += open(f"/proc/{p}/task/{task}/children").read().split()
        except OSError:
            pass
        for c in map(int, children):
            found.append(c)
            todo.append(c)
    return found


def name_of(pid):
    try:
        return open(f"/proc/{pid}/comm").read().strip()
    except OSError:
        return ""


def pss_kb(pid):
    try:
        for line in open(f"/proc/{pid}/smaps_rollup"):
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_ticks(pid):
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return 0


def on_pty(argv, until=None, timeout=30.0):
    """Runs argv on a new pseudo-terminal, reading its output; returns
    (seconds until it exited or `until` showed, output)."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, ENV)
    out = b""
    try:
        while time.monotonic() - start < timeout:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    break
                if not data:
                    break
                out += data
                if until is not None and until in out:
                    break
            elif os.waitpid(pid, os.WNOHANG)[0] == pid:
                pid = 0
                break
        return time.monotonic() - start, out
    finally:
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
                os.waitpid(pid, 0)
            except OSError:
                pass
        os.close(fd)


# ---------------------------------------------------------------- throughput

def make_text():
    path = os.path.join(WORK, "big.txt")
    words = "the quick brown fox jumps over the lazy dog 0123456789 "
    with open(path, "w") as f:
        n, i = 0, 0
        while n < 10 * 1024 * 1024:
            line = "%07d %s\n" % (i, (words + words)[i % 50:i % 50 + 10 + i % 60])
            f.write(line)
            n += len(line)
            i += 1
    return path


def bare_pty_reader(text):
    """Seconds for cat to write the file into a pty whose master is read
    as fast as reads go."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp("cat", ["cat", text])
    try:
        while os.read(fd, 1 << 16):
            pass
    except OSError:  # EIO once cat has gone
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return time.monotonic() - start


def throughput(text):
    size = os.path.getsize(text)
    script = f"cat {text}; printf '\\r\\nDONE'; exec sleep 600"
    results = {"bare pty reader": [], "tmux pane": [], "kaltrix + viovtterm in tmux": []}
    for _ in range(RUNS):
        results["bare pty reader"].append(bare_pty_reader(text))
        tmux = Tmux("throughput")
        try:
            results["tmux pane"].append(tmux.pane("plain", ["/bin/sh", "-c", script], "DONE"))
            results["kaltrix + viovtterm in tmux"].append(
                tmux.pane("ours", ours("--exec", "/bin/sh", "-c", script), "DONE"))
        finally:
            tmux.close()
    print(f"\nThroughput, {size} bytes of text (median of {RUNS}):")
    rates = {k: size / median(v) / 1e6 for k, v in results.items()}
    for k, v in results.items():
        print(f"  {k:32s} {median(v) * 1000:8.0f} ms  {rates[k]:7.1f} MB/s")
    r = rates["kaltrix + viovtterm in tmux"]
    print(f"  ours / tmux alone: {r / rates['tmux pane']:.2f} x; ours / bare pty reader: "
          f"{r / rates['bare pty reader']:.2f}")


# ------------------------------------------------------------- start and end

def start_and_end():
    cases = {"kaltrix --exec true": ours("--exec", "true")}
    if shutil.which("tmux"):
        sock = os.path.join(WORK, "startend.sock")
        cases["tmux new-session true"] = ["tmux", "-S", sock, "-f", "/dev/null", "new-session", "true"]
    if shutil.which("screen"):
        cases["screen true"] = ["screen", "-q", "true"]
    print(f"\nStart and end of a session whose program exits at once (median of {RUNS}):")
    for name, argv in cases.items():
        times = [on_pty(argv)[0] for _ in range(RUNS)]
        print(f"  {name:32s} {median(times) * 1000:8.1f} ms")


def end_after_program():
    stamp = os.path.join(WORK, "ended")
    program = ["/bin/sh", "-c", f"sleep 0.3; date +%s%N > {stamp}"]
    cases = {"kaltrix": ours("--exec", *program)}
    if shutil.which("tmux"):
        cases["tmux"] = ["tmux", "-S", os.path.join(WORK, "end.sock"), "-f", "/dev/null", "new-session", *program]
    if shutil.which("screen"):
        cases["screen"] = ["screen", "-q", *program]
    print(f"\nSession end after its program exits (median of {RUNS}):")
    for name, argv in cases.items():
        delays = []
        for _ in range(RUNS):
            on_pty(argv)
            ended = time.time_ns()
            delays.append((ended - int(open(stamp).read())) / 1e6)
        print(f"  {name:32s} {median(delays):8.1f} ms")


# ---------------------------------------------------------------- first byte

def first_byte():
    if not shutil.which("socat"):
        print("\nFirst byte: socat is not installed")
        return
    near, far = os.path.join(WORK, "near"), os.path.join(WORK, "far")
    cases = {"kaltrix --line": ours("--line", near, "--speed", "115200")}
    if shutil.which("picocom"):
        cases["picocom"] = ["picocom", "-q", "-b", "115200", near]
    print(f"\nFirst byte on an idle serial-like line until it shows (median of {RUNS}):")
    for name, argv in cases.items():
        delays = []
        for run in range(RUNS):
            cable = subprocess.Popen(["socat", f"pty,raw,echo=0,link={near}", f"pty,raw,echo=0,link={far}"],
                                     stderr=subprocess.DEVNULL)
            while not (os.path.exists(near) and os.path.exists(far)):
                time.sleep(0.005)
            pid, fd = pty.fork()
            if pid == 0:
                os.execvpe(argv[0], argv, ENV)
            line = os.open(far, os.O_RDWR | os.O_NOCTTY)
            # Up and idle: nothing drawn for 300 ms.
            quiet = time.monotonic()
            while time.monotonic() - quiet < 0.3:
                if select.select([fd], [], [], 0.05)[0]:
                    os.read(fd, 65536)
                    quiet = time.monotonic()
            mark = b"Q%d" % run
            sent = time.monotonic()
            os.write(line, mark)
            out = b""
            while mark not in out and time.monotonic() - sent < 5:
                if select.select([fd], [], [], 0.05)[0]:
                    out += os.read(fd, 65536)
            delays.append((time.monotonic() - sent) * 1000)
            os.kill(pid, signal.SIGTERM)
            os.waitpid(pid, 0)
            os.close(fd)
            os.close(line)
            cable.terminate()
            cable.wait()
        print(f"  {name:32s} {median(delays):8.1f} ms")


# ------------------------------------------------------------- idle memory

def idle_memory():
    print(f"\nIdle memory, PSS per session over {SESSIONS} sessions (median of {RUNS} samples):")
    tmux = Tmux("memory")
    try:
        for i in range(SESSIONS):
            tmux.pane(f"s{i}", ours("--exec", "sleep", "600"), "Kaltrix:")
        time.sleep(1)
        samples = []
        for _ in range(RUNS):
            total = {}
            for p in tmux.processes(("kaltrix", "viovtterm")):
                total[name_of(p)] = total.get(name_of(p), 0) + pss_kb(p)
            samples.append(total)
            time.sleep(0.2)
        host = median([s.get("kaltrix", 0) for s in samples]) / SESSIONS
        term = median([s.get("viovtterm", 0) for s in samples]) / SESSIONS
        print(f"  {'kaltrix + viovtterm':32s} {(host + term) / 1024:8.2f} MB  (host {host / 1024:.2f}, "
              f"terminal {term / 1024:.2f})")
    finally:
        tmux.close()
    # tmux: one server with a session each, every session attached by a
    # client of its own (in a window of the measuring tmux), as a user sees it.
    other, viewer = Tmux("memory-tmux"), Tmux("memory-viewer")
    try:
        for i in range(SESSIONS):
            other.run("new-session", "-d", "-s", f"s{i}", "sleep", "600")
            viewer.pane(f"v{i}", other.base + ["attach", "-t", f"s{i}"], "")
        time.sleep(1)
        pids = [int(other.run("display-message", "-p", "-t", "s0", "#{pid}").strip())]
        pids += viewer.processes(("tmux", "tmux: client"))
        value = median([sum(pss_kb(p) for p in pids) for _ in range(RUNS)]) / SESSIONS
        print(f"  {'tmux (server and a client each)':32s} {value / 1024:8.2f} MB")
    finally:
        viewer.close()
        other.close()
    if shutil.which("screen"):
        names = [f"costs{os.getpid()}-{i}" for i in range(SESSIONS)]
        for n in names:
            subprocess.run(["screen", "-dmS", n, "sleep", "600"], env=ENV)
        time.sleep(1)
        pids = [int(p) for p in subprocess.run(["pgrep", "-f", f"costs{os.getpid()}-"], capture_output=True,
                                               text=True).stdout.split()]
        value = median([sum(pss_kb(p) for p in pids) for _ in range(RUNS)]) / SESSIONS
        print(f"  {'screen':32s} {value / 1024:8.2f} MB")
        for n in names:
            subprocess.run(["screen", "-S", n, "-X", "quit"], env=ENV)


# --------------------------------------------------------------------- CPU

PRODUCER = ("import sys, time\n"
            "line = ('x' * 99 + '\\n') * 10\n"
            "end = time.monotonic() + 10\n"
            "while time.monotonic() < end:\n"
            "    sys.stdout.write(line); sys.stdout.flush(); time.sleep(0.01)\n"
            "print('FINISHED', flush=True)\n"
            "time.sleep(60)\n")  # the session stays, and its processes with their times, until read


def cpu_at_steady_rate():
    producer = os.path.join(WORK, "producer.py")
    with open(producer, "w") as f:
        f.write(PRODUCER)
    hz = os.sysconf("SC_CLK_TCK")
    program = ["python3", producer]
    print(f"\nProcessor time while a program writes 100 KB/s for 10 s (median of {RUNS}):")
    for name in ("kaltrix + viovtterm", "tmux (its server)"):
        values = []
        for _ in range(RUNS):
            tmux = Tmux("cpu")
            try:
                command = ours("--exec", *program) if name.startswith("kaltrix") else program
                tmux.pane("w", ["sleep", "600"], "")
                tmux.run("new-window", "-d", "-t", "bench", "-n", "run", "-c", WORK, *command)
                if name.startswith("kaltrix"):
                    # Both programs, once the host has started its terminal.
                    deadline = time.monotonic() + 30
                    while True:
                        watched = tmux.processes(("kaltrix", "viovtterm"))
                        if {name_of(p) for p in watched} == {"kaltrix", "viovtterm"}:
                            break
                        if time.monotonic() > deadline:
                            raise RuntimeError("kaltrix and viovtterm did not both start")
                        time.sleep(0.01)
                else:
                    watched = [tmux.server_pid()]
                before = sum(cpu_ticks(p) for p in watched)
                deadline = time.monotonic() + 30
                while "FINISHED" not in tmux.run("capture-pane", "-p", "-t", "bench:run") and \
                        time.monotonic() < deadline:
                    time.sleep(0.1)
                values.append((sum(cpu_ticks(p) for p in watched) - before) / hz)
            finally:
                tmux.close()
        print(f"  {name:32s} {median(values) * 1000:8.0f} ms of CPU ({median(values) * 10:.1f} %)")


def main():
    for p in (KALTRIX, VIOVTTERM):
        if not os.access(p, os.X_OK):
            sys.exit(f"session_costs: {p} is not built")
    try:
        which = set(sys.argv[2:]) or {"throughput", "start", "end", "first", "memory", "cpu"}
        if "throughput" in which:
            throughput(make_text())
        if "start" in which:
            start_and_end()
        if "end" in which:
            end_after_program()
        if "first" in which:
            first_byte()
        if "memory" in which:
            idle_memory()
        if "cpu" in which:
            cpu_at_steady_rate()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()
