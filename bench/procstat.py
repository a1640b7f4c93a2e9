#!/usr/bin/env python3
"""Figures of Wine processes read from Linux's /proc, for the benchmarks.

  procstat.py pid WINDOWS_EXE_PATH
      the Linux PID of the one Wine process of this prefix ($WINEPREFIX)
      started from WINDOWS_EXE_PATH; fails unless there is exactly one.
      Wine starts a program through a double fork, so the process is no
      child of its starter: the benchmarks start a private copy in a folder
      of their own, whose path no other process on the machine can have.
  procstat.py private PID
      its private memory in kB (Private_Clean + Private_Dirty).
  procstat.py wakeups SECONDS PID...
      watches every thread of each process for SECONDS and prints, per PID,
      "PID wakeups=N switches=S seconds=T per_hour=R": S is the sum of the
      threads' context switches (voluntary and not); a wake-up is a
      sampling step (250 ms) in which any of its threads was switched in,
      since one wake of a Wine thread is several switches (its server
      round trips), and steps in a row with switches are one wake.
      per_hour is from the spacing of the wake-ups when there are three or
      more (first to last), else from their count over the whole window, so
      a window that happens to catch one periodic wake more than its length
      holds periods does not inflate the rate.
"""
import os
import sys
import time

STEP = 0.25


def command_line(pid):
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        raw = f.read()
    # Wine writes the Windows command line over its arguments, padded.
    return raw.replace(b"\0", b" ").decode("utf-8", "replace").strip()


def prefix_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        for entry in f.read().split(b"\0"):
            if entry.startswith(b"WINEPREFIX="):
                return entry[len(b"WINEPREFIX="):].decode("utf-8", "replace")
    return None


def find_pid(exe):
    wanted = os.path.realpath(os.environ["WINEPREFIX"])
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            line = command_line(name)
            if not (line == exe or line.startswith(exe + " ") or line.startswith(f'"{exe}"')):
                continue
            prefix = prefix_of(name)
            if prefix and os.path.realpath(prefix) == wanted:
                found.append(int(name))
        except OSError:
            continue  # gone, or another user's
    if len(found) != 1:
        sys.exit(f"{len(found)} processes of {exe} in this prefix: {found}")
    print(found[0])


def private_kb(pid):
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    print(total)


def switches(pid):
    """Context switches of each thread of pid, by thread id."""
    counts = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counts
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                n = 0
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        n += int(line.split()[1])
            counts[tid] = n
        except OSError:
            continue  # the thread ended meanwhile
    return counts


def wakeups(seconds, pids):
    last = {pid: switches(pid) for pid in pids}
    total = {pid: 0 for pid in pids}
    wakes = {pid: [] for pid in pids}
    busy = {pid: False for pid in pids}
    start = time.monotonic()
    step = 0
    while True:
        step += 1
        # Steps on a fixed grid: a late step is not made up by a short one.
        time.sleep(max(0.0, start + step * STEP - time.monotonic()))
        now = time.monotonic() - start
        for pid in pids:
            counts = switches(pid)
            # A new thread counts from zero; an ended one's last switches
            # since the previous step are lost, which is at most one step.
            grown = sum(n - last[pid].get(tid, 0) for tid, n in counts.items())
            if grown > 0:
                total[pid] += grown
                # A wake that spans a step's end is still one wake.
                if not busy[pid]:
                    wakes[pid].append(now)
            busy[pid] = grown > 0
            last[pid] = counts
        if now >= seconds:
            break
    window = time.monotonic() - start
    for pid in pids:
        times = wakes[pid]
        if len(times) >= 3:
            rate = (len(times) - 1) * 3600.0 / (times[-1] - times[0])
        else:
            rate = len(times) * 3600.0 / window
        print(f"{pid} wakeups={len(times)} switches={total[pid]} seconds={window:.0f} per_hour={rate:.0f}")


def main():
    verb = sys.argv[1] if len(sys.argv) > 1 else ""
    if verb == "pid" and len(sys.argv) == 3:
        find_pid(sys.argv[2])
    elif verb == "private" and len(sys.argv) == 3:
        private_kb(sys.argv[2])
    elif verb == "wakeups" and len(sys.argv) >= 4:
        wakeups(float(sys.argv[2]), sys.argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
