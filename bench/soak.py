"""The soak run's driver (started by bench/soak, which sets up the desktop): runs the panel on a plan,
samples the processes between the plan's steps, checks what the clients recorded and prints one
table. Exit 0 when nothing was lost, 1 when something was, 2 when the run itself failed."""

import argparse
import datetime
import glob
import os
import re
import subprocess
import sys
import threading
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")

# One pass of 键2 "F1到F7" as the client records it: Tab and the typed 2 open it, F8 closes it.
PASS = ["Tab", "2", "F1", "F2", "Tab", "2", "F3", "Tab", "2", "F4", "Tab", "2", "F5", "Tab", "2", "F6",
        "Tab", "2", "F7", "Tab", "2", "F8"]
STOPPED = "停止"
LOGGED_IN = "游戏已登录"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


def cpu_seconds(pid):
    stat = read(f"/proc/{pid}/stat")
    if not stat:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def status(pid):
    out = {}
    for line in read(f"/proc/{pid}/status").splitlines():
        key, _, value = line.partition(":")
        out[key] = value.strip()
    return out


def kib(pid, key):
    value = status(pid).get(key, "0 kB").split()[0]
    return int(value)


def pss_kib(pid):
    for line in read(f"/proc/{pid}/smaps_rollup").splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def environ_has(pid, entry):
    return entry in read(f"/proc/{pid}/environ").split("\0")


def clients_of(display):
    """The simulated clients on our display (others may run clients on theirs)."""
    out = subprocess.run(["pgrep", "-x", "zhengtu.dat"], capture_output=True, text=True).stdout.split()
    return [int(p) for p in out if environ_has(p, f"DISPLAY={display}")]


def x_connections(pid, server_pid):
    """Connections of process `pid` to the X server: its unix sockets whose peer is a socket of the
    server process (ss -xp, by socket inode)."""
    out = subprocess.run(["ss", "-xpnH"], capture_output=True, text=True).stdout.splitlines()
    server_inodes, mine = set(), []
    for line in out:
        fields = line.split()
        if len(fields) < 8:
            continue
        local_inode, peer_inode = fields[5], fields[7]
        users = " ".join(fields[8:])
        if f"pid={server_pid}," in users:
            server_inodes.add(local_inode)
        if f"pid={pid}," in users:
            mine.append(peer_inode)
    return sum(1 for peer in mine if peer in server_inodes)


def xrestop_clients(display):
    """Per X client: its process id (-1 when the X server cannot tell), pixmaps and their bytes, from
    the X-Resource extension (xrestop knows a client's process only from _NET_WM_PID)."""
    try:
        out = subprocess.run(["xrestop", "-d", display, "-b", "-m", "1"], capture_output=True, text=True,
                             timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    clients, current = [], None
    for line in out.splitlines():
        head = re.match(r"^\d+ - (.*) \( PID:\s*(\S+)\s*\):", line)
        if head:
            pid = head.group(2)
            current = {"name": head.group(1), "pid": int(pid) if pid.isdigit() else -1,
                       "pixmap_bytes": 0, "total_bytes": 0}
            clients.append(current)
            continue
        key, _, value = line.strip().partition(":")
        value = value.strip().lstrip("~")
        if current is None or not value.isdigit():
            continue
        if key.strip() == "pixmap bytes":
            current["pixmap_bytes"] = int(value)
        elif key.strip() == "total bytes":
            current["total_bytes"] = int(value)
    return clients


class Sampler:
    """Peaks of the panel's threads and the X server's memory, every second while the panel runs."""

    def __init__(self, panel, server):
        self.panel, self.server = panel, server
        self.peak_threads = 0
        self.peak_server_kib = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.wait(1.0):
            threads = int(status(self.panel).get("Threads", "0"))
            self.peak_threads = max(self.peak_threads, threads)
            self.peak_server_kib = max(self.peak_server_kib, kib(self.server, "VmRSS"))


def parse_log_time(line):
    try:
        return datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f").timestamp()
    except ValueError:
        return None


def check_keys(text):
    """(full passes, problem or None) for the part of a record written while the key loops ran."""
    keys = []
    for line in text.splitlines():
        if line.startswith("key "):
            keys.append(line[4:])
        elif line == "text (no field) 1 bytes":
            keys.append("2")
        elif line.startswith("text "):
            keys.append("text?")
        else:
            return 0, f"unexpected \"{line}\""
    for i, key in enumerate(keys):
        if key != PASS[i % len(PASS)]:
            return i // len(PASS), f"key {i + 1} is {key}, expected {PASS[i % len(PASS)]}"
    return len(keys) // len(PASS), None


def mib(k):
    return f"{k / 1024:.0f} MiB"


# What each task setting plays once every row is logged in, until 全部停止: its clients' scenario,
# the plan's lines that bring every row into its polling loops (the last of them starts the measured
# part), the text of a row's status that shows a row got there, and a label for the table.
TASKS = {
    "keys": {"scenario": "login.scn", "label": "key loops",
             "steps": ["tick all", "select 组合框10 F1到F7", "press 键2"], "marker": None},
    "territory": {"scenario": "territory.scn", "label": "占领",
                  "steps": ["tick all", "select 组合框3 到图腾", "press 枪王", "wait workers {settle}",
                            "select 组合框3 占领", "check 选择框4 off", "press 枪王"],
                  "marker": "占领中"},
    "questline": {"scenario": "questline.scn", "label": "到30级",
                  "steps": ["tick all", "select 组合框5 到30级", "press 起号"],
                  "marker": "调用接受完成任务线程"},
    "family": {"scenario": "family.scn", "label": "发家致富功能",
               "steps": ["tick all", "select 组合框12 发家致富功能", "press 按钮_功能1"],
               "marker": "打出国家车"},
    "cardmarch": {"scenario": "group.scn", "label": "card march",
                  "steps": ["tick all", "select 组合框1 国旗3", "press 按钮_开始游戏",
                            "wait workers {settle}", "select 组合框1 一键猜拳", "press 按钮_开始游戏",
                            "sleep {settle_short}"],
                  "marker": "已经点击剪刀"},
}


def budget_figures(log, start, end):
    """The search budget's report lines logged in (start, end]: searches per second and cores of
    search work (means), the longest poll wait and the longest pass of one poll loop (most)."""
    rates, cores, waits, passes = [], [], [], []
    for line in log:
        t = parse_log_time(line)
        if t is None or t <= start or t > end:
            continue
        m = re.search(r"search budget: (\d+) searches/s, ([\d.]+) cores of search work", line)
        if not m:
            continue
        rates.append(int(m.group(1)))
        cores.append(float(m.group(2)))
        w = re.search(r", (\d+) ms at most", line)
        waits.append(int(w.group(1)) if w else 0)
        p = re.search(r"longest time between two polls of one loop ([\d.]+) s", line)
        if p:
            passes.append(float(p.group(1)))
    if not rates:
        return None
    return {"searches": sum(rates) / len(rates), "cores": sum(cores) / len(cores),
            "longest_wait_ms": max(waits), "longest_pass_s": max(passes) if passes else None,
            "reports": len(rates)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--clients", type=int, required=True)
    ap.add_argument("--xvfb-pid", type=int, required=True)
    ap.add_argument("--scale", default="1")
    ap.add_argument("--idle", type=float, default=60)
    ap.add_argument("--keys", type=float, default=120)
    ap.add_argument("--task", default="keys", choices=sorted(TASKS))
    a = ap.parse_args()
    n, work, display = a.clients, a.work, os.environ["DISPLAY"]
    scale = float(a.scale)
    task = TASKS[a.task]

    # Launching, activating and binding one client take about 3.5 s of the login's own waits.
    login_timeout = int(120 + n * 10 * scale)
    settle = int(300 + n * 3 * scale)
    lines = [("head", f"# The soak (bench/soak): log in, idle, {task['label']}, stop."),
             ("login", f"login {login_timeout}"), ("rows", "rows"), ("idle", f"sleep {a.idle:g}")]
    for i, step in enumerate(task["steps"]):
        lines.append((f"step{i}", step.format(settle=settle, settle_short=int(60 * scale) + 10)))
    lines += [("task", f"sleep {a.keys:g}"), ("stop", "stop"), ("stopped", f"wait rows all status {STOPPED} 30"),
              ("end", "sleep 3"), ("rows_end", "rows")]
    plan = "\n".join(text for _, text in lines) + "\n"
    with open(f"{work}/soak.plan", "w") as f:
        f.write(plan)
    line_of = {key: number for number, (key, _) in enumerate(lines, 1)}
    first_step = line_of["step0"]

    stderr = open(f"{work}/panel.err", "wb")
    started = time.time()
    panel = subprocess.Popen(
        [f"{a.bin}/orvane", "--folder", f"{work}/pictures", "--time-scale", a.scale, "--run",
         f"{work}/soak.plan"],
        cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=stderr)
    sampler = Sampler(panel.pid, a.xvfb_pid)
    deadline = started + login_timeout + a.idle + a.keys + 300 + n * 2
    watchdog = threading.Timer(deadline - time.time(), panel.kill)
    watchdog.start()

    samples = {}   # plan line number -> sample taken as that line began
    rows_out = []  # the "rows" prints, each a list of (row, status)
    output = []
    record_sizes = {}

    def sample(line_no):
        s = {"t": time.time(), "cpu": cpu_seconds(panel.pid), "xcpu": cpu_seconds(a.xvfb_pid),
             "threads": int(status(panel.pid).get("Threads", "0"))}
        samples[line_no] = s
        return s

    for raw in panel.stdout:
        line = raw.decode("utf-8", "replace").rstrip("\n")
        output.append(line)
        m = re.match(r"plan:(\d+): (.*)$", line)
        if m:
            number, text = int(m.group(1)), m.group(2)
            s = sample(number)
            print(f"  {time.time() - started:7.1f} s  {text}", flush=True)
            if number == line_of["idle"]:
                clients = clients_of(display)
                s["clients"] = len(clients)
                s["client_pids"] = clients
                s["clients_rss"] = sum(kib(p, "VmRSS") for p in clients)
                s["clients_pss"] = sum(pss_kib(p) for p in clients)
                s["xconn"] = x_connections(panel.pid, a.xvfb_pid)
                s["xres"] = xrestop_clients(display)
                s["server_rss"] = kib(a.xvfb_pid, "VmRSS")
                s["panel_rss"] = kib(panel.pid, "VmRSS")
                # Every row is logged in: nothing more reaches the clients until the key loops.
                for path in glob.glob(f"{work}/records/record-*.txt"):
                    record_sizes[path] = os.path.getsize(path)
            if number == line_of["task"]:
                s["xconn"] = x_connections(panel.pid, a.xvfb_pid)
            if number == line_of["stop"]:
                s["alive"] = len(clients_of(display))
            if number == line_of["end"]:
                s["hwm"] = kib(panel.pid, "VmHWM")
                s["server_rss"] = kib(a.xvfb_pid, "VmRSS")
                time.sleep(1)  # the stop pass has ended every thread; give the keys' releases a moment
                s["threads"] = int(status(panel.pid).get("Threads", "0"))
                held = {}
                for path in glob.glob(f"{work}/records/record-*.txt"):
                    w = re.search(r"^window (\d+)$", read(path), re.M)
                    if not w:
                        continue
                    prop = subprocess.run(["xprop", "-id", w.group(1), "_ORVANE_HELD_KEYS"],
                                          capture_output=True, text=True).stdout
                    value = prop.partition("=")[2].strip().strip('"')
                    if value:
                        held[path] = value
                s["held"] = held
        elif line.startswith("row "):
            rm = re.match(r"row (\d+) [^:]*: (.*)$", line)
            if rm:
                if not rows_out or int(rm.group(1)) == 1:
                    rows_out.append([])
                rows_out[-1].append((int(rm.group(1)), rm.group(2)))
    code = panel.wait()
    watchdog.cancel()
    sampler.stop.set()
    wall = time.time() - started

    # The run log named after the panel's process id: the newest one, since process ids repeat (in a
    # process namespace of its own every run's panel has about the same).
    logs = [p for p in glob.glob(os.path.expanduser(f"~/.local/state/orvane/logs/run-*-{panel.pid}.log"))
            if os.path.getmtime(p) >= started]
    log_path = max(logs, key=os.path.getmtime) if logs else None
    log = read(log_path).splitlines() if log_path else []

    lost = []
    failed_run = code != 0
    if failed_run:
        lost.append(f"the plan did not run to its end (panel exit {code}); see {work}/panel.err")
        tail = [l for l in output if "failed" in l]
        for l in tail[:3]:
            lost.append("  " + l)

    # --- login
    login_start = login_end = None
    window_waits = last_post = None
    last_row_waits = {}
    for line in log:
        if f"plan line {line_of['login']}: login" in line:
            login_start = parse_log_time(line)
        elif f"status: {LOGGED_IN}" in line:
            login_end = parse_log_time(line)
        m = re.search(r"login: \d+ rows, window thread (\d+) ms of waits", line)
        if m:
            window_waits = int(m.group(1))
        m = re.search(r"slot (\d+) post-login step: (\d+) ms of waits", line)
        if m:
            last_row_waits[int(m.group(1))] = int(m.group(2))
    if last_row_waits:
        last_post = last_row_waits.get(n, max(last_row_waits.values()))
    after_login = rows_out[0] if rows_out else []
    not_logged_in = n - sum(1 for _, st in after_login if st == LOGGED_IN)
    if not_logged_in:
        lost.append(f"{not_logged_in} rows not logged in")

    # --- CPU
    def cores(first, second, key="cpu"):
        s1, s2 = samples.get(first), samples.get(second)
        if not s1 or not s2 or s1[key] is None or s2[key] is None:
            return None
        return (s2[key] - s1[key]) / (s2["t"] - s1["t"])

    idle_line, tick_line = line_of["idle"], first_step
    keys_line, stop_line = line_of["task"], line_of["stop"]
    idle_cpu, keys_cpu = cores(idle_line, tick_line), cores(keys_line, stop_line)
    idle_xcpu, keys_xcpu = cores(idle_line, tick_line, "xcpu"), cores(keys_line, stop_line, "xcpu")
    idle = samples.get(idle_line, {})
    end = samples.get(line_of["end"], {})
    budget = None
    if samples.get(keys_line) and samples.get(stop_line):
        budget = budget_figures(log, samples[keys_line]["t"], samples[stop_line]["t"])
    # Rows that reached the task's polling loops, by their status (logged "slot N status: TEXT").
    reached = set()
    if task["marker"]:
        for line in log:
            rm = re.search(r"\] slot (\d+) status: (.*)$", line)
            if rm and task["marker"] in rm.group(2):
                reached.add(int(rm.group(1)))
        if len(reached) != n:
            lost.append(f"{n - len(reached)} rows never showed \"{task['marker']}\" (the task's polling loops)")

    # --- records (the key loops' passes, for the keys task)
    records = sorted(glob.glob(f"{work}/records/record-*.txt"))
    passes, bad = [], []
    for path in records if a.task == "keys" else []:
        text = read(path)
        offset = record_sizes.get(path, 0)
        full, problem = check_keys(text.encode("utf-8")[offset:].decode("utf-8", "replace"))
        passes.append(full)
        if problem:
            bad.append(f"{os.path.basename(path)}: {problem}")
        elif full == 0:
            bad.append(f"{os.path.basename(path)}: no whole pass")
    if len(records) != n:
        lost.append(f"{len(records)} client records for {n} rows")
    for b in bad[:5]:
        lost.append("keys: " + b)
    if len(bad) > 5:
        lost.append(f"keys: {len(bad) - 5} more records with problems")

    alive = samples.get(stop_line, {}).get("alive")
    if alive is not None and alive != n:
        lost.append(f"only {alive} of {n} clients still ran when the key loops ended")
    held = end.get("held", {})
    for path, keys in list(held.items())[:5]:
        lost.append(f"{os.path.basename(path)}: keys held after the stop: {keys}")
    threads_left = (end.get("threads", 0) - idle.get("threads", 0)) if end and idle else None
    if threads_left is None or threads_left > 0:
        lost.append(f"threads left after the stop: {threads_left}")

    # --- stop
    stop_time = None
    stopped_at = {}
    for line in log:
        if f"plan line {stop_line}: stop" in line:
            stop_time = parse_log_time(line)
        elif stop_time is not None:
            m = re.search(r"\] slot (\d+) status: (.*)$", line)
            if m and m.group(2) == STOPPED and int(m.group(1)) not in stopped_at:
                stopped_at[int(m.group(1))] = parse_log_time(line) - stop_time
    final_rows = rows_out[-1] if len(rows_out) > 1 else []
    not_stopped = [r for r, st in final_rows if st != STOPPED]
    if len(final_rows) != n or not_stopped:
        lost.append(f"rows not reading {STOPPED} at the end: {not_stopped or 'no final rows'}")
    slowest = max(stopped_at.items(), key=lambda kv: kv[1]) if stopped_at else None
    late = [r for r, d in stopped_at.items() if d > 1.0]
    if late or len(stopped_at) != n:
        lost.append(f"rows not {STOPPED} within 1 s of the press: {len(late) + n - len(stopped_at)}")

    # --- X resources
    xres = idle.get("xres") or []
    game_pids = set(idle.get("client_pids", []))
    client_bytes = [c["total_bytes"] for c in xres if c["pid"] in game_pids]
    other_pixmaps = sum(c["pixmap_bytes"] for c in xres if c["pid"] not in game_pids)

    def f(v, fmt="{:.3f}"):
        return "n/a" if v is None else fmt.format(v)

    print()
    label = task["label"]
    print(f"soak: N={n}, task {a.task}, time scale {a.scale}, idle {a.idle:g} s, {label} {a.keys:g} s, "
          f"{os.cpu_count()} cores, run {wall:.0f} s")
    print("login")
    if login_start and login_end:
        took = login_end - login_start
        waits = (window_waits or 0) + (last_post or 0)
        print(f"  wall time for all {n}            {took:8.1f} s   ({took / n:.2f} s per client)")
        print(f"  the login's own waits            {waits / 1000:8.1f} s   (window thread "
              f"{(window_waits or 0) / 1000:.1f} s + last row's post-login {(last_post or 0) / 1000:.1f} s)")
    else:
        print("  wall time                           n/a")
    print(f"  rows not logged in               {not_logged_in:8d}")
    print("resources")
    print(f"  panel CPU, {n} rows idle          {f(idle_cpu):>8} cores (target < 0.02)")
    target = "0.3" if a.task == "keys" else "0.6"
    print(f"  panel CPU, {n} rows {label:14} {f(keys_cpu):>8} cores (target < {target})")
    print(f"  X server CPU, idle / {label:10} {f(idle_xcpu):>8} / {f(keys_xcpu)} cores"
          f"{'' if a.task == 'keys' else ' (target < 0.4)'}")
    if budget:
        print(f"  searches                         {budget['searches']:8.0f} per s   "
              f"({budget['cores']:.3f} cores of search work; from {budget['reports']} budget reports)")
        if budget["longest_wait_ms"]:
            print(f"  longest poll floor given         {budget['longest_wait_ms']:8d} ms   (stretched by the search budget)")
        else:
            print("  poll floor                       not stretched")
        if budget["longest_pass_s"] is not None:
            print(f"  longest interval between two polls of a slot {budget['longest_pass_s']:.3f} s"
                  "   (without the routine's own pauses)")
        else:
            print("  polls                            none   (the task's loops have pauses of their own)")
    elif a.task != "keys":
        print("  searches                              n/a (no search budget report in the run log)")
    if task["marker"]:
        print(f"  rows that reached {label:14} {len(reached):5d}/{n}   (status \"{task['marker']}\")")
    print(f"  panel peak RSS                   {mib(end.get('hwm', 0)):>8}")
    print(f"  X server RSS, idle / peak        {mib(idle.get('server_rss', 0)):>8} / "
          f"{mib(max(sampler.peak_server_kib, end.get('server_rss', 0)))}")
    nc = idle.get("clients", 0) or 1
    print(f"  clients RSS (sum of {idle.get('clients', 0)})        {mib(idle.get('clients_rss', 0)):>8}"
          f"   (PSS {mib(idle.get('clients_pss', 0))}; per client RSS "
          f"{idle.get('clients_rss', 0) / nc / 1024:.1f} MiB, PSS {idle.get('clients_pss', 0) / nc / 1024:.1f} MiB)")
    if xres:
        per = sum(client_bytes) / len(client_bytes) / 2**20 if client_bytes else 0
        print(f"  X clients of the server          {len(xres):8d}   (the server admits 256 by default)")
        print(f"  X resources per game client      {per:8.2f} MiB   (pixmaps of the rest, the panel's "
              f"captures among them: {other_pixmaps / 2**20:.0f} MiB)")
    print(f"  panel threads: idle / {label} peak / after stop   {idle.get('threads', 'n/a')} / "
          f"{sampler.peak_threads} / {end.get('threads', 'n/a')}")
    print(f"  panel X connections, idle / {label}   {idle.get('xconn', 'n/a')} / "
          f"{samples.get(keys_line, {}).get('xconn', 'n/a')}"
          f"   (Qt's own and the backends')")
    print("correctness")
    if a.task == "keys":
        print(f"  key passes in order              {len(records) - len(bad):5d}/{n} clients"
              f"   (passes per client {min(passes) if passes else 0}..{max(passes) if passes else 0})")
    print(f"  clients running at the stop      {f(alive, '{:d}'):>8}")
    print(f"  keys held after the stop         {len(held):8d}")
    print(f"  threads left after the stop      {f(threads_left, '{:d}'):>8}")
    if slowest:
        print(f"  rows {STOPPED} within 1 s of the press  {n - len(late) - (n - len(stopped_at)):5d}/{n}"
              f"   (slowest row {slowest[0]}: {slowest[1]:.3f} s)")
    else:
        print(f"  rows {STOPPED} within 1 s of the press      n/a")
    if lost:
        print("LOST:")
        for l in lost:
            print("  " + l)
    else:
        print("nothing lost")
    print(f"(panel log: {log_path}; work folder {work})")
    if code is None or panel.returncode is None:
        panel.kill()
    return 2 if failed_run and not samples else (1 if lost else 0)


if __name__ == "__main__":
    sys.exit(main())
