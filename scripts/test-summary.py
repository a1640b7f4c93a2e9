#!/usr/bin/env python3
"""Says what a ctest run came to, from its JUnit file: how many tests passed,
failed and were skipped, the wall time, each failed test, and each skipped
test with the reason it printed.
    test-summary.py JUNIT_FILE WALL_SECONDS"""
import re
import sys
import xml.etree.ElementTree as ET


def skip_reason(output):
    # gtest: "file:line: Skipped", the message, then "[  SKIPPED ] Suite.Name".
    found = re.search(r"Skipped\n(.*?)\n*\[  SKIPPED \]", output, re.S)
    if found and found.group(1).strip():
        return " ".join(found.group(1).split())
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    return lines[-1] if lines else "(it printed no reason)"


def main():
    junit, wall = sys.argv[1], int(sys.argv[2])
    try:
        cases = ET.parse(junit).getroot().iter("testcase")
    except (OSError, ET.ParseError) as error:
        print(f"== no test results to sum up ({error})")
        return
    passed, failed, skipped = [], [], []
    for case in cases:
        name = case.get("name", "?")
        output = case.findtext("system-out") or ""
        status = case.get("status", "")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed.append(name)
        elif case.find("skipped") is not None or status in ("notrun", "disabled"):
            skipped.append((name, skip_reason(output)))
        else:
            passed.append(name)
    total = len(passed) + len(failed) + len(skipped)
    minutes, seconds = divmod(wall, 60)
    print(f"== {total} tests: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped;"
          f" wall time {minutes} min {seconds} s")
    for name in failed:
        print(f"   failed:  {name}")
    for name, reason in skipped:
        print(f"   skipped: {name}: {reason}")


if __name__ == "__main__":
    main()
