#!/usr/bin/python3
"""The hall pages against the picture box (bench/hall_sync.sh).

  hall_sync.py watch DEVTOOLS_PORT URL PAGES RUNS FOLDER
      opens PAGES pages at URL in the Chromium behind DEVTOOLS_PORT, waits
      until each knows the program's clock, then for each run: measures each
      page's true clock offset, writes "ready RUN" to FOLDER/state, waits for
      "done RUN" and writes what the pages showed to FOLDER/run-RUN.json.
  hall_sync.py stats FOLDER COLOURS RUNS INTERVAL_MS [PROFILE]
      prints the rows of bench/run's table from FOLDER/run-*.json, the
      picture box's probe (FOLDER/run-*.probe) and the window's rhythm log
      (FOLDER/rhythm.log).

The program's clock is CLOCK_MONOTONIC. A page's clock, performance.now(), is
Chromium's TimeTicks (CLOCK_MONOTONIC on Linux) less the page's time origin,
coarsened to 0.1 ms: the two differ by a constant, the page's true offset.
This client reads CLOCK_MONOTONIC just before and just after asking a page
for performance.now() over DevTools; the page read its clock somewhere
between, so the offset is known to within half that round trip. The quickest
of 30 such round trips is kept.
"""

import json
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from hall_pages import DevTools  # noqa: E402

BRACKETS = 30

# Each frame a page puts on screen keeps the offset its clock estimate had
# then, so that the frame's page time can be recovered.
HOOK = """(() => {
    const shown = window.yomibanShown;
    if (shown.hooked)
        return shown.length;
    shown.hooked = true;
    shown.push = function (frame) {
        frame.offset = window.yomibanClock.offset();
        return Array.prototype.push.call(this, frame);
    };
    return shown.length;
})()"""


def monotonic_ms():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) / 1e6


def true_offset(tools, session):
    """The page's true offset (program ms − page ms), its uncertainty, and
    the page's own estimate and error bound at that moment."""
    best = None
    for _ in range(BRACKETS):
        before = monotonic_ms()
        page_now, estimate, bound = tools.evaluate(
            session, "[performance.now(), window.yomibanClock.offset(), "
                     "window.yomibanClock.error()]")
        after = monotonic_ms()
        if best is None or after - before < best["roundTrip"]:
            best = {"roundTrip": after - before, "offset": (before + after) / 2 - page_now,
                    "estimate": estimate, "bound": bound}
    best["uncertainty"] = best["roundTrip"] / 2
    best["error"] = best["estimate"] - best["offset"]
    return best


def wait_for_state(state, word, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(state) as f:
            if word in f.read().split("\n"):
                return
        time.sleep(0.05)
    sys.exit(f"the bench never said {word}")


def watch(port, url, count, runs, folder):
    tools = DevTools(port)
    sessions = []
    # When the pages were opened, on the program's clock: a page has two
    # seconds to fetch its pictures before a frame with a stand-in counts.
    opened = monotonic_ms()
    for _ in range(count):
        # Each in a window of its own, in front, as in the end-to-end test.
        target = tools.call("Target.createTarget", {"url": url, "newWindow": True})["targetId"]
        session = tools.call("Target.attachToTarget",
                             {"targetId": target, "flatten": True})["sessionId"]
        tools.call("Emulation.setFocusEmulationEnabled", {"enabled": True}, session)
        tools.call("Page.bringToFront", {}, session)
        sessions.append(session)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if all(tools.evaluate(s, "window.yomibanClock ? window.yomibanClock.samples.length >= 5 "
                                 ": false") for s in sessions):
            break
        time.sleep(0.2)
    else:
        sys.exit("the pages never learnt the program's clock")
    state = os.path.join(folder, "state")
    for run in range(1, runs + 1):
        starts = [tools.evaluate(s, HOOK) for s in sessions]
        late_before = [tools.evaluate(s, "window.yomibanLateAnnouncements") for s in sessions]
        before = [true_offset(tools, s) for s in sessions]
        with open(state, "a") as f:
            f.write(f"ready {run}\n")
        wait_for_state(state, f"done {run}", 180)
        pages = []
        for session, start, late in zip(sessions, starts, late_before):
            shown = json.loads(tools.evaluate(
                session, f"JSON.stringify(window.yomibanShown.slice({start}))"))
            late = tools.evaluate(session, "window.yomibanLateAnnouncements") - late
            pages.append({"shown": shown, "late": late, "opened": opened})
        after = [true_offset(tools, s) for s in sessions]
        for page, b, a, session in zip(pages, before, after, sessions):
            page["before"] = b
            page["after"] = a
            # The round trips the estimate chose from, and where the page
            # found its beacons (null: none found).
            page["clock"] = json.loads(tools.evaluate(
                session, "JSON.stringify({samples: window.yomibanClock.samples, beacon: "
                         "window.yomibanBeacons ? window.yomibanBeacons.phase() : null})"))
        with open(os.path.join(folder, f"run-{run}.json"), "w") as f:
            json.dump({"pages": pages}, f)
        if run == 1:
            # How each page's fetches went (the pictures' above all), kept
            # with the raw records.
            resources = [json.loads(tools.evaluate(
                session, "JSON.stringify(performance.getEntriesByType('resource').map(e => "
                         "({name: e.name, start: e.startTime, requestStart: e.requestStart, "
                         "responseStart: e.responseStart, end: e.responseEnd})))"))
                for session in sessions]
            with open(os.path.join(folder, "resources.json"), "w") as f:
                json.dump(resources, f)


# ---- the figures ----

CARD = "あいうえおかきくけこ" * 5
FRAMES_PER_CARD = 105


def card_frames():
    names = ["、", "壱", "弐"]
    for mora in CARD:
        names += ["、", mora]
    return names + ["、", "次"]


def aligned(seen, expected):
    """Matches (name, time) sightings in order against the expected frames:
    the time of each expected frame, or None where it was not seen."""
    times = [None] * len(expected)
    i = 0
    while i < len(seen) and seen[i][0] != expected[0]:
        i += 1
    for k, name in enumerate(expected):
        if i < len(seen) and seen[i][0] == name:
            times[k] = seen[i][1]
            i += 1
    return times


def percentile(values, share):
    values = sorted(values)
    if not values:
        return float("nan")
    # Nearest rank, as bench_table.cpp's percentile().
    rank = max(1, min(len(values), math.ceil(share * len(values))))
    return values[rank - 1]


def spread(values, decimals=2):
    values = [v for v in values if v == v]
    if not values:
        return "–"
    return (f"{percentile(values, 0.5):.{decimals}f} "
            f"[{min(values):.{decimals}f}–{max(values):.{decimals}f}]")


def row(*cells):
    print("| " + " | ".join(cells) + " |")


def stats(folder, colours_file, runs, interval, profile="loopback"):
    colours = {}
    with open(colours_file) as f:
        for line in f:
            rgb, name = line.split()
            colours[rgb.upper()] = name
    log = []
    with open(os.path.join(folder, "rhythm.log")) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 3:
                log.append(float(fields[2]) / 1e6)  # painted, ms
    expected = card_frames()
    per_run = {"reckoned50": [], "reckoned99": [], "true50": [], "true99": [], "lag": [],
               "first": [], "bound": [], "error": [], "uncertainty": [], "unseen": [],
               "frames": [], "late": [], "click": [], "short": [], "standIns": []}
    for run in range(1, runs + 1):
        painted = log[(run - 1) * FRAMES_PER_CARD:run * FRAMES_PER_CARD]
        if len(painted) < FRAMES_PER_CARD:
            sys.exit(f"run {run}: the window logged {len(painted)} frames of the card")
        start, end = painted[0] - 50, painted[-1] + 250
        changes = []
        with open(os.path.join(folder, f"run-{run}.probe")) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 2 and fields[1].upper() in colours:
                    at = float(fields[0]) / 1e6
                    if start <= at <= end:
                        changes.append((colours[fields[1].upper()], at))
        box = aligned(changes, expected)
        if box[0] is None:
            sys.exit(f"run {run}: the probe never saw the card begin in the picture box")
        click = os.path.join(folder, f"run-{run}.click")
        if os.path.exists(click):
            with open(click) as f:
                before, after = (float(t) / 1e6 for t in f.read().split())
            # What the operator waits: from the key or the click to the
            # card's first frame in the picture box.
            per_run["click"].append(box[0] - (before + after) / 2)
        with open(os.path.join(folder, f"run-{run}.json")) as f:
            pages = json.load(f)["pages"]
        reckoned, true, lags, firsts = [], [], [], []
        unseen = 0
        short = 0
        stand_ins = 0
        per_run["late"].append(sum(page.get("late", 0) for page in pages))
        for page in pages:
            # The page's clock against the program's: measured before and
            # after the card; it does not move between (one clock underneath).
            offset = (page["before"]["offset"] + page["after"]["offset"]) / 2
            per_run["bound"] += [page["before"]["bound"], page["after"]["bound"]]
            per_run["error"] += [abs(page["before"]["error"]), abs(page["after"]["error"])]
            per_run["uncertainty"] += [page["before"]["uncertainty"],
                                       page["after"]["uncertainty"]]
            seen = [(frame["name"], frame) for frame in page["shown"]
                    if start - 200 <= frame["at"] <= end + 200]
            frames = aligned(seen, expected)
            stand_ins += sum(1 for frame in page["shown"]
                             if frame.get("standIn") and frame["at"] > page.get("opened", 0) + 2000)
            for frame, after in zip(frames, frames[1:]):
                if frame is not None and after is not None and \
                        after["at"] - frame["at"] < interval / 2:
                    short += 1
            for k, frame in enumerate(frames):
                if frame is None:
                    unseen += 1
                    continue
                if box[k] is None:
                    continue
                difference = frame["at"] - box[k]
                truly = frame["at"] - frame["offset"] + offset - box[k]
                if k == 0:
                    # The card's first frame, which the click starts: the
                    # lead after it while pages watch.
                    firsts.append(difference)
                reckoned.append(abs(difference))
                true.append(abs(truly))
                lags.append(difference)
        per_run["reckoned50"].append(percentile(reckoned, 0.5))
        per_run["reckoned99"].append(percentile(reckoned, 0.99))
        per_run["true50"].append(percentile(true, 0.5))
        per_run["true99"].append(percentile(true, 0.99))
        per_run["lag"].append(percentile(lags, 0.5))
        per_run["first"] += firsts
        per_run["unseen"].append(unseen)
        per_run["short"].append(short)
        per_run["standIns"].append(stand_ins)
        per_run["frames"].append(len(reckoned))
    pages_count = len(pages)
    r50 = percentile(per_run["reckoned50"], 0.5)
    r99 = percentile(per_run["reckoned99"], 0.5)
    row(f"6. hall page against the picture box, {profile}, {pages_count} pages, {interval:g} ms "
        f"({runs} runs, {sum(per_run['frames'])} page frames): |onset difference| p50 / p99 (ms), "
        "the page's onset as it reckons it (requestAnimationFrame time on its clock estimate)",
        f"{spread(per_run['reckoned50'])} / {spread(per_run['reckoned99'])}; page − box "
        f"{spread(per_run['lag'])} at the median; the card's first frame, page − box "
        f"{spread(per_run['first'], 1)}; frames a page never showed {sum(per_run['unseen'])}; "
        f"shown for less than half their interval {sum(per_run['short'])}; "
        f"shown with the stand-in over two seconds after the page opened "
        f"{sum(per_run['standIns'])}; "
        f"frames announced after they were due {sum(per_run['late'])}; from the click or "
        f"key to the card's first frame in the picture box {spread(per_run['click'], 1)}",
        f"true onset (requestAnimationFrame time on the true offset): "
        f"{spread(per_run['true50'])} / {spread(per_run['true99'])}",
        f"one refresh: {1000 / 60:.1f} ms",
        "p50 ≤ 8, p99 ≤ 20", "yes" if r50 <= 8 and r99 <= 20 else "NO")
    # A phone saving power hears the program only at its beacons. The target
    # is on the true error; the page's own bound (half its quickest round
    # trip) is printed beside it, and is larger wherever the way to the page
    # is the slower one, as over Wi-Fi.
    clock_target = 4 if profile in ("power-saving", "lossy") else 2
    error = percentile(per_run["error"], 0.5)
    row(f"6. hall page's clock estimate, {profile} ({pages_count} pages, before and after each card, "
        f"{runs} runs): its own bound (½ quickest round trip) and |estimate − true offset| (ms)",
        f"bound {spread(per_run['bound'])}; true error {spread(per_run['error'])}",
        f"true offset known to ± {spread(per_run['uncertainty'])} (½ quickest DevTools "
        "round trip)", "–", f"≤ {clock_target} ms",
        "yes" if error <= clock_target else "NO")


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "watch":
        watch(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
    elif len(sys.argv) in (6, 7) and sys.argv[1] == "stats":
        stats(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]), *sys.argv[6:])
    else:
        sys.exit(__doc__)
