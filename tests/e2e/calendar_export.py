"""Holds an exported calendar against what the program says of its tasks.

    calendar_export.py TASKS.ics EXPECTED.txt
"""
import itertools
import sys

from dateutil.rrule import rrulestr
from icalendar import Calendar

ics_path, expected_path = sys.argv[1:3]
raw = open(ics_path, "rb").read()
failures = []

# The file's own shape: CRLF lines of at most 75 octets.
lines = raw.split(b"\r\n")
if lines[-1] != b"" or any(b"\n" in line for line in lines):
    failures.append("lines do not all end in CRLF")
for line in lines:
    if len(line) > 75:
        failures.append(f"a line of {len(line)} octets: {line[:40]!r}...")
raw.decode("utf-8")  # every folded line still splits between whole characters

expected = {}
unused = []
for line in open(expected_path, encoding="utf-8").read().splitlines():
    uid, rest = line.split("\t")
    if uid == "unused":
        unused.append(rest)
    else:
        expected[uid] = rest.split(" ")

calendar = Calendar.from_ical(raw)
events = {str(event["UID"]): event for event in calendar.walk("VEVENT")}
if sorted(events) != sorted(expected):
    failures.append(f"events {sorted(events)}, expected {sorted(expected)}")


def occurrences(event):
    start = event["DTSTART"].dt
    if "RRULE" in event:
        rule = event["RRULE"].to_ical().decode()
        return list(itertools.islice(rrulestr(rule, dtstart=start), 20))
    dates = [start]
    rdates = event.get("RDATE")
    if rdates is not None:
        for group in rdates if isinstance(rdates, list) else [rdates]:
            dates += [d.dt for d in group.dts]
    return sorted(dates)[:20]


for uid, event in events.items():
    if uid not in expected:
        continue
    got = [d.strftime("%Y%m%dT%H%M%S") for d in occurrences(event)]
    if got != expected[uid]:
        failures.append(f"{uid} ({event['SUMMARY']}): {got[:5]}..., the program says {expected[uid][:5]}...")
    if event["DTSTART"].dt.tzinfo is not None:
        failures.append(f"{uid}: DTSTART is not a floating local time")

# Texts come back unescaped and whole. (This parser unescapes "\\n" in the
# wrong order, as a line break: so no fixture path has a backslash before an
# n, although the file escapes it rightly.)
checks = {
    "task-1@tikora": ("喝水", "起来走走\\喝一杯水\n第二行\n文件: C:\\Windows\\system32\\calc.exe"),
    "task-2@tikora": ("周会, 第一; 第二", None),
}
for uid, (summary, description) in checks.items():
    event = events.get(uid)
    if event is None:
        continue
    if str(event["SUMMARY"]) != summary:
        failures.append(f"{uid}: SUMMARY {str(event['SUMMARY'])!r}, expected {summary!r}")
    if description is not None and str(event.get("DESCRIPTION")) != description:
        failures.append(f"{uid}: DESCRIPTION {str(event.get('DESCRIPTION'))!r}, expected {description!r}")
long_text = str(events.get("task-8@tikora", {}).get("DESCRIPTION", ""))
if "长长的说明，折行处不可切开一个汉字。" not in long_text:
    failures.append("the folded long description did not come back whole")

# A reminder has an alarm at its start; a task that only runs has none.
for uid, alarmed in (("task-1@tikora", True), ("task-7@tikora", True), ("task-3@tikora", False)):
    event = events.get(uid)
    if event is None:
        continue
    alarms = event.walk("VALARM")
    if alarmed != bool(alarms):
        failures.append(f"{uid}: {'no' if alarmed else 'an'} alarm")
    elif alarms and alarms[0]["TRIGGER"].to_ical() not in (b"PT0S", b"P0D"):
        failures.append(f"{uid}: alarm at {alarms[0]['TRIGGER'].to_ical()!r}")

# An interval a rule says exactly has one; the others list their dates.
for uid, ruled in (("task-11@tikora", True), ("task-12@tikora", False), ("task-13@tikora", False)):
    event = events.get(uid)
    if event is None:
        continue
    rule = event["RRULE"].to_ical().decode() if "RRULE" in event else ""
    if ruled != rule.startswith("FREQ=MINUTELY;INTERVAL=30"):
        failures.append(f"{uid}: RRULE {rule!r}")

if sorted(unused) != ["已过", "未知"]:
    failures.append(f"left out {unused}, expected the past exact time and the unknown type")

for failure in failures:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print(f"{len(events)} events parse and match the program's next due times")
