"""Driver of bench/win32/panel-figures: runs orvane.exe under Wine on a plan (log in, idle, the key
loops, stop), samples its process, the Wine server's and the X server's between the plan's steps and
prints the figures. Exit 0 when the plan ran to its end and every row stopped, else 1."""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from soak import cpu_seconds, kib, mib, pss_kib, status, STOPPED, LOGGED_IN  # noqa: E402


def wineserver_pid():
    out = subprocess.run(["pgrep", "-f", "wineserver"], capture_output=True, text=True).stdout.split()
    prefix = os.environ["WINEPREFIX"]
    for pid in out:
        try:
            env = open(f"/proc/{pid}/environ", "rb").read().decode("utf-8", "replace").split("\0")
        except OSError:
            continue
        if f"WINEPREFIX={prefix}" in env:
            return int(pid)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--demo", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--clients", type=int, required=True)
    ap.add_argument("--idle", type=float, default=60)
    ap.add_argument("--keys", type=float, default=60)
    ap.add_argument("--xvfb-pid", type=int, required=True)
    a = ap.parse_args()
    n = a.clients
    lines = [("login", f"login {120 + n * 10}"), ("rows", "rows"), ("idle", f"sleep {a.idle:g}"),
             ("tick", "tick all"), ("select", "select 组合框10 F1到F7"), ("press", "press 键2"),
             ("keys", f"sleep {a.keys:g}"), ("stop", "stop"), ("stopped", f"wait rows all status {STOPPED} 30"),
             ("end", "sleep 3"), ("rows_end", "rows")]
    line_of = {key: number for number, (key, _) in enumerate(lines, 1)}
    plan = os.path.join(a.work, "figures.plan")
    with open(plan, "w") as f:
        f.write("\n".join(text for _, text in lines) + "\n")

    started = time.time()
    panel = subprocess.Popen(["wine", "../orvane.exe", "--folder", ".", "--run", "Z:" + plan.replace("/", "\\")],
                             cwd=a.demo, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=open(os.path.join(a.work, "panel.err"), "wb"))
    server = None
    samples, rows_out = {}, []
    peak_threads = 0
    for raw in panel.stdout:
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        m = re.match(r"plan:(\d+): (.*)$", line)
        if m:
            number = int(m.group(1))
            server = server or wineserver_pid()
            threads = int(status(panel.pid).get("Threads", "0"))
            peak_threads = max(peak_threads, threads)
            samples[number] = {"t": time.time(), "cpu": cpu_seconds(panel.pid), "xcpu": cpu_seconds(a.xvfb_pid),
                               "wcpu": cpu_seconds(server) if server else None, "threads": threads,
                               "rss": kib(panel.pid, "VmRSS"), "pss": pss_kib(panel.pid),
                               "hwm": kib(panel.pid, "VmHWM")}
            print(f"  {time.time() - started:7.1f} s  {m.group(2)}", flush=True)
        elif line.startswith("row "):
            rm = re.match(r"row (\d+) [^:]*: (.*)$", line)
            if rm:
                if not rows_out or int(rm.group(1)) == 1:
                    rows_out.append([])
                rows_out[-1].append((int(rm.group(1)), rm.group(2)))
        elif line.strip():
            print("  " + line, flush=True)
    code = panel.wait()

    def cores(first, second, key="cpu"):
        s1, s2 = samples.get(line_of[first]), samples.get(line_of[second])
        if not s1 or not s2 or s1[key] is None or s2[key] is None:
            return None
        return (s2[key] - s1[key]) / (s2["t"] - s1["t"])

    def f(v):
        return "n/a" if v is None else f"{v:.3f}"

    logged_in = sum(1 for _, st in (rows_out[0] if rows_out else []) if st == LOGGED_IN)
    stopped = sum(1 for _, st in (rows_out[-1] if len(rows_out) > 1 else []) if st == STOPPED)
    login = samples.get(line_of["rows"], {}).get("t", 0) - samples.get(line_of["login"], {}).get("t", 0)
    idle, end = samples.get(line_of["idle"], {}), samples.get(line_of["end"], {})
    print()
    print(f"Windows panel under Wine: N={n}, idle {a.idle:g} s, key loops {a.keys:g} s, {os.cpu_count()} cores")
    print(f"  login, wall time for all {n}       {login:8.1f} s   ({login / n:.2f} s per client)")
    print(f"  rows logged in                   {logged_in:5d}/{n}")
    print(f"  panel CPU, rows idle             {f(cores('idle', 'tick')):>8} cores")
    print(f"  panel CPU, {n} key loops          {f(cores('keys', 'stop')):>8} cores")
    print(f"  wineserver CPU, idle / keys      {f(cores('idle', 'tick', 'wcpu')):>8} / {f(cores('keys', 'stop', 'wcpu'))} cores")
    print(f"  X server CPU, idle / keys        {f(cores('idle', 'tick', 'xcpu')):>8} / {f(cores('keys', 'stop', 'xcpu'))} cores")
    print(f"  panel RSS idle / PSS idle / peak {mib(idle.get('rss', 0)):>8} / {mib(idle.get('pss', 0))} / "
          f"{mib(end.get('hwm', 0))}")
    print(f"  panel threads idle / peak / end  {idle.get('threads', 'n/a')} / {peak_threads} / {end.get('threads', 'n/a')}")
    print(f"  rows {STOPPED} after the stop          {stopped:5d}/{n}")
    print(f"(plan exit {code}; work folder {a.work})")
    return 0 if code == 0 and stopped == n and logged_in == n else 1


if __name__ == "__main__":
    sys.exit(main())
