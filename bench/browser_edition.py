#!/usr/bin/python3
"""The reader in a browser, measured in Debian's headless Chromium over the
DevTools protocol (python3-websocket), with the flags of
web/tests/browser_edition.py (bench/browser_edition.sh).

  browser_edition.py run EDITION_FOLDER RUNS RAW_JSON
      each run in a Chromium of its own with a fresh profile: opens
      index.html from disk (file://) and notes its first paint; reads cards
      at each speed, each started anew (リセット, 札をきる, 開始); loads the
      largest deck the reader accepts; writes every record to RAW_JSON and
      prints the table's rows.
  browser_edition.py table RAW_JSON
      prints the rows again from the records.

What the page tells (its test hooks): window.yomibanShown, every frame put on
screen with `at`, the requestAnimationFrame time of the refresh it was drawn
at, and `due`, its time on the frame schedule (null for a frame a command
showed). The bench adds to the page, through DevTools and without changing its
files: a requestAnimationFrame loop that notes every refresh, listeners that
note when a key was pressed and when a deck file was chosen (keydown and the
input's change event, in the capture phase, before the page's own), and a
watch on the remaining-cards box that notes each count the reader shows. All
times are the page's performance.now() (milliseconds since navigation start).

Why several cards at each speed: 100 ms is six refreshes of a 60 Hz display
and 500 ms thirty, so every frame of one card falls at the same point between
two refreshes, and a card measures that one point (its p50 and p99 the same).
Each start anchors the schedule at its key press, at a point of its own, so
the cards together sample the whole refresh. At 20 ms the starts also sample
the first tick against the start picture (始), shown at the refresh after the
key press.

The rules measured:
  - a frame is drawn at the display refresh nearest its due time, so its
    onset is within half a refresh of it (checked at p99, with 1 ms for the
    refresh times' own jitter);
  - no frame is on screen for less than half its interval (at 20 ms, where
    a 60 Hz display gives a frame one or two refreshes);
  - the page paints within 300 ms of navigation from disk;
  - the module, with its WebAssembly inside, is at most 1 MiB;
  - loading a deck of 32767 lines (29.5 MB) holds up no refresh for longer
    than a 60 Hz display's refresh interval: a refresh the page missed shows
    as a gap between two refreshes' times of two intervals instead of one
    (1.5 intervals or more counts as missed).
"""

import hashlib
import json
import math
import os
import random
import shutil
import statistics
import sys
import tempfile
import time

# The Chromium driver the browser test uses.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests"))
from chromium import Chromium  # noqa: E402

# Speed (ms a frame):morae of each card:cards, at each speed: 16 cards and
# 240 frames or more (a run's p99 is its third largest frame or further in).
DEFAULT_CARDS = "100:20:16 500:5:16 20:50:16"
LARGEST_DECK_LINES = 32767
LARGEST_DECK_RUNS = 90  # five-kana runs a line: 900 bytes of Shift_JIS
FIRST_PAINT_TARGET_MS = 300
MODULE_TARGET_BYTES = 1024 * 1024
# A 60 Hz display's refresh interval, what a blocked refresh is measured against.
DISPLAY_60HZ_MS = 1000 / 60

# The kana of the cards: each has a picture.
KANA = ("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ"
        "らりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ")


def fail(message):
    sys.exit(f"bench/browser_edition.py: {message}")


def note(message):
    if os.environ.get("YOMIBAN_BENCH_VERBOSE"):
        print(message, file=sys.stderr, flush=True)


# What the bench adds to the page (see the module's comment): once, after the
# page is up.
PROBES = """(() => {
    if (window.benchProbes)
        return true;
    const probes = window.benchProbes = { refreshes: [], round: 0, keys: [], chosen: [],
                                          counts: [], longTasks: [] };
    // Each start begins a loop of its own; a loop ends when another starts
    // or at stop.
    const noting = (round) => (time) => {
        if (probes.round !== round)
            return;
        probes.refreshes.push(time);
        requestAnimationFrame(noting(round));
    };
    probes.start = () => {
        probes.refreshes = [];
        probes.round += 1;
        requestAnimationFrame(noting(probes.round));
    };
    probes.stop = () => { probes.round += 1; };
    window.addEventListener("keydown", (event) => {
        probes.keys.push({ key: event.key, at: performance.now() });
    }, true);
    window.addEventListener("change", (event) => {
        if (event.target && event.target.id === "deckFile")
            probes.chosen.push(performance.now());
    }, true);
    const box = document.getElementById("txtCount");
    const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
    Object.defineProperty(box, "value", {
        get() { return value.get.call(this); },
        set(text) {
            probes.counts.push({ at: performance.now(), text: String(text) });
            value.set.call(this, text);
        },
    });
    if (typeof PerformanceObserver !== "undefined" &&
        PerformanceObserver.supportedEntryTypes.includes("longtask")) {
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries())
                probes.longTasks.push({ start: entry.startTime, duration: entry.duration });
        }).observe({ type: "longtask" });
    }
    return true;
})()"""


LONG_TASKS_SO_FAR = """new Promise((resolve) => {
    setTimeout(() => resolve([]), 500);
    new PerformanceObserver((list) => resolve(list.getEntries().map((e) =>
        ({ start: e.startTime, duration: e.duration }))))
        .observe({ type: "longtask", buffered: true });
})"""


def card_text(morae):
    return "".join(KANA[i % len(KANA)] for i in range(morae))


def expected_frames(morae):
    names = ["始", "、", "壱", "弐"]
    for mora in card_text(morae):
        names += ["、", mora]
    return names + ["、", "次"]


def write_deck(path, lines):
    with open(path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("cp932"))


def write_largest_deck(path):
    """32767 lines, each 90 runs of five kana: about 29.5 MB of Shift_JIS,
    under the reader's 32 MiB."""
    chooser = random.Random(1)
    with open(path, "wb") as out:
        for _ in range(LARGEST_DECK_LINES):
            line = "".join(chooser.choice(KANA) for _ in range(5 * LARGEST_DECK_RUNS))
            out.write((line + "\r\n").encode("cp932"))
    return os.path.getsize(path)


def count_shown_after(browser, since):
    return browser.evaluate(f"window.benchProbes.counts.slice({since}).map((c) => c.text)")


def load_deck(browser, path, lines, seconds=30):
    """Chooses the deck file and waits until the reader shows its count."""
    since = browser.evaluate("window.benchProbes.counts.length")
    browser.choose_file(path)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if str(lines) in count_shown_after(browser, since):
            return since
        if browser.evaluate("document.getElementById('message').open"):
            fail(f"the page refused {path}: " + browser.evaluate(
                "document.getElementById('messageText').textContent"))
        time.sleep(0.1)
    fail(f"the page never showed the count of {path}")


# A page's paint timing entries.
PAINT_ENTRIES = 'performance.getEntriesByType("paint").map((e) => ({ name: e.name, at: e.startTime }))'


def measure_opening(browser, url):
    """Opens the page in a window of its own and waits for its first frame:
    the paint timing entries, the navigation's and the first frame shown."""
    browser.open(url)
    browser.wait_for("window.yomibanReady === true && window.yomibanShown.length > 0",
                     "started", 60, 0.1)
    opening = json.loads(browser.evaluate(f"""JSON.stringify({{
        paint: {PAINT_ENTRIES},
        navigation: performance.getEntriesByType("navigation").map((e) => e.toJSON())[0] || null,
        first: window.yomibanShown[0],
    }})"""))
    # The page's tasks of 50 ms or more until every picture was tried, as
    # the Long Tasks API kept them from the start.
    browser.wait_for("window.yomibanPicturesDecoded !== null", "tried its pictures", 60, 0.2)
    time.sleep(0.5)
    opening["longTasks"] = browser.evaluate(LONG_TASKS_SO_FAR)
    return opening


# The browser's own share of a first paint: a page of one line of text in
# the reader's language and font, and nothing else.
REFERENCE_PAGE = """<!DOCTYPE html>
<html lang="ja"><head><meta charset="utf-8"><title>よみばん</title>
<style>body { font-family: "Noto Sans CJK JP", sans-serif; }</style></head>
<body><p>かるたファイルの読み込み</p></body></html>
"""


def measure_paint(browser, url):
    """Opens a page in a window of its own: its paint timing entries."""
    browser.open(url)
    browser.wait_for("performance.getEntriesByType('paint').length >= 2", "painted", 60, 0.1)
    return {"paint": browser.evaluate(PAINT_ENTRIES)}


def read_cards(browser, work, speed, morae, starts, chooser):
    """Reads a card of `morae` morae `starts` times at `speed`, each time
    from リセット, 札をきる and 開始: what each showed and every refresh
    meanwhile."""
    deck = os.path.join(work, f"card-{speed}.krt")
    write_deck(deck, [card_text(morae)])
    load_deck(browser, deck, 1)
    browser.evaluate(f"""(() => {{ const box = document.getElementById('Text1');
        box.value = '{speed}'; box.dispatchEvent(new Event('input')); }})()""")
    cards = []
    for number in range(starts):
        if number > 0:
            # Until リセット's title picture is drawn.
            browser.evaluate("window.yomibanShown.length = 0; "
                             "document.getElementById('mnuReset').click()")
            browser.wait_for("window.yomibanShown.some((f) => f.name === '題')",
                             "showed the title after リセット")
        browser.press("F12", "F12", 123)
        browser.wait_for("!document.getElementById('cmdStart').disabled", "offered 開始")
        load = os.getloadavg()[0]
        browser.evaluate("window.yomibanShown.length = 0; window.benchProbes.start(); "
                         "window.benchProbes.keys = []; window.benchProbes.longTasks = []")
        # The key press at a point of the refresh of its own.
        time.sleep(0.1 + chooser.random() * 0.1)
        browser.press("F1", "F1", 112)
        time.sleep((2 * morae + 6) * speed / 1000)
        browser.wait_for("window.yomibanShown.some((f) => f.name === '次')",
                         f"read the card at {speed} ms", 60, 0.1)
        time.sleep(0.1)
        browser.evaluate("window.benchProbes.stop()")
        card = json.loads(browser.evaluate(
            "JSON.stringify({shown: window.yomibanShown, refreshes: window.benchProbes.refreshes, "
            "pressed: (window.benchProbes.keys.find((k) => k.key === 'F1') || {at: null}).at, "
            "longTasks: window.benchProbes.longTasks})"))
        card["load"] = load
        cards.append(card)
    # リセット: the game ends, and a deck may be loaded again.
    browser.evaluate("document.getElementById('mnuReset').click()")
    return cards


def load_largest_deck(browser, path):
    browser.evaluate("window.benchProbes.longTasks = []; window.benchProbes.start()")
    time.sleep(0.3)
    since = load_deck(browser, path, LARGEST_DECK_LINES, 300)
    time.sleep(0.3)
    browser.evaluate("window.benchProbes.stop()")
    record = json.loads(browser.evaluate(
        "JSON.stringify({refreshes: window.benchProbes.refreshes, "
        "chosen: window.benchProbes.chosen, "
        f"counts: window.benchProbes.counts.slice({since}), "
        "longTasks: window.benchProbes.longTasks})"))
    return record


def folder_sizes(edition):
    total = pictures = 0
    for folder, _, files in os.walk(edition):
        for name in files:
            size = os.path.getsize(os.path.join(folder, name))
            total += size
            if os.path.relpath(folder, edition) == "pictures":
                pictures += size
    return {"module": os.path.getsize(os.path.join(edition, "yomiban_web.js")),
            "total": total, "pictures": pictures,
            "pictureFiles": len(os.listdir(os.path.join(edition, "pictures")))}


def run(edition, runs, raw):
    original = edition = os.path.abspath(edition)
    cards = [[int(n) for n in each.split(":")]
             for each in os.environ.get("YOMIBAN_BROWSER_CARDS", DEFAULT_CARDS).split()]
    chooser = random.Random()
    work = tempfile.mkdtemp(prefix="yomiban-bench-browser-")
    try:
        # A copy: the build may put the folder together anew meanwhile.
        edition = os.path.join(work, "edition")
        shutil.copytree(original, edition)
        with open(os.path.join(edition, "yomiban_web.js"), "rb") as module:
            digest = hashlib.sha256(module.read()).hexdigest()[:16]
        url = "file://" + os.path.join(edition, "index.html")
        records = {"edition": original, "module": digest, "sizes": folder_sizes(edition),
                   "cards": cards, "runs": []}
        reference_page = os.path.join(work, "reference.html")
        with open(reference_page, "w", encoding="utf-8") as page:
            page.write(REFERENCE_PAGE)
        reference_url = "file://" + reference_page
        largest = os.path.join(work, "largest.krt")
        records["largestDeckBytes"] = write_largest_deck(largest)
        for number in range(1, runs + 1):
            load = os.getloadavg()[0]
            profile = os.path.join(work, f"run-{number}")
            os.makedirs(profile)
            browser = Chromium(profile)
            try:
                # The page opened first in a browser just started, then again
                # in a second window once the first is closed: a browser that
                # was running already.
                note(f"run {number}: opening the page")
                record = {"load": load, "opening": measure_opening(browser, url), "cards": {}}
                browser.close_page()
                time.sleep(1)
                record["openingAgain"] = measure_opening(browser, url)
                browser.evaluate(PROBES)
                record["picturesDecoded"] = browser.evaluate("window.yomibanPicturesDecoded")
                for speed, morae, starts in cards:
                    note(f"run {number}: {starts} cards of {morae} morae at {speed} ms")
                    record["cards"][str(speed)] = read_cards(browser, work, speed, morae, starts,
                                                             chooser)
                note(f"run {number}: the largest deck")
                record["largestDeck"] = load_largest_deck(browser, largest)
                record["loadAfter"] = os.getloadavg()[0]
            finally:
                browser.close()
                shutil.rmtree(profile, ignore_errors=True)
            # The same two openings of a page of one line of text, in a
            # browser of its own: what the browser itself takes to paint.
            reference = os.path.join(work, f"reference-{number}")
            os.makedirs(reference)
            browser = Chromium(reference)
            try:
                record["referenceOpening"] = measure_paint(browser, reference_url)
                browser.close_page()
                time.sleep(1)
                record["referenceOpeningAgain"] = measure_paint(browser, reference_url)
            finally:
                browser.close()
                shutil.rmtree(reference, ignore_errors=True)
            records["runs"].append(record)
            with open(raw, "w") as out:
                json.dump(records, out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    table(raw)


# ---- the figures ----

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


def median(values):
    return percentile(values, 0.5)


def row(*cells):
    print("| " + " | ".join(cells) + " |")


def refresh_interval(refreshes):
    gaps = [b - a for a, b in zip(refreshes, refreshes[1:])]
    return statistics.median(gaps) if gaps else float("nan")


def card_figures(cards, speed, morae):
    """A run's figures at one speed, over its cards: onsets against due
    times, times on screen, and frames drawn elsewhere than at the refresh
    nearest their due time."""
    onsets = []
    on_screen = []
    gaps = []
    elsewhere = elsewhere_first = stand_ins = frames = long_tasks = 0
    never = []
    first_delays = []
    expected = expected_frames(morae)
    for card in cards:
        shown = card["shown"]
        # リセット's title, drawn before the card.
        while shown and shown[0]["name"] == "題":
            shown = shown[1:]
        refreshes = sorted(card["refreshes"])
        gaps += [b - a for a, b in zip(refreshes, refreshes[1:])]
        frames += len(shown)
        for index, frame in enumerate(shown):
            if frame["due"] is None:
                continue
            onset = abs(frame["at"] - frame["due"])
            onsets.append(onset)
            # The refresh nearest its due time, among those the page had; a
            # due time halfway between two is near both (the page's clock is
            # coarsened to 0.1 ms).
            nearest = min(abs(t - frame["due"]) for t in refreshes)
            if onset - nearest > 0.2:
                elsewhere += 1
                if index == 1 and shown[0]["name"] == "始":
                    elsewhere_first += 1
        on_screen += [b["at"] - a["at"] for a, b in zip(shown, shown[1:])]
        names = [f["name"] for f in shown]
        # A frame never drawn (another drawn in its stead at the same
        # refresh) was on screen for no time at all.
        never += missing_frames(names, expected)
        stand_ins += sum(1 for f in shown if f.get("standIn"))
        long_tasks += len(card.get("longTasks", []))
        if shown and shown[0]["name"] == "始" and card["pressed"] is not None:
            first_delays.append(shown[0]["at"] - card["pressed"])
    interval = statistics.median(gaps) if gaps else float("nan")
    return {
        "cards": len(cards),
        "refresh": interval,
        "frames": frames,
        "p50": percentile(onsets, 0.5),
        "p99": percentile(onsets, 0.99),
        "max": max(onsets) if onsets else float("nan"),
        "elsewhere": elsewhere,
        "elsewhereFirst": elsewhere_first,
        "shortest": min(on_screen) if on_screen else float("nan"),
        "underHalf": sum(1 for t in on_screen if t < speed / 2) + len(never),
        "missing": len(never),
        "never": never,
        "standIns": stand_ins,
        "longTasks": long_tasks,
        # 始 after the key press that showed it.
        "firstDelay": max(first_delays) if first_delays else float("nan"),
        # Refreshes the page missed while the cards were read (gaps of 1.5
        # intervals or more, counted in intervals).
        "missed": sum(round(g / interval) - 1 for g in gaps if g >= 1.5 * interval),
    }


def missing_frames(names, expected):
    """The expected frames a card's shown names lack, in order."""
    i = 0
    missing = []
    for name in expected:
        if i < len(names) and names[i] == name:
            i += 1
        else:
            missing.append(name)
    return missing


def deck_figures(record):
    chosen = record["chosen"][-1] if record["chosen"] else float("nan")
    counted = next((c["at"] for c in record["counts"] if c["text"] == str(LARGEST_DECK_LINES)),
                   float("nan"))
    refreshes = sorted(record["refreshes"])
    interval = refresh_interval(refreshes)
    # The gaps from the last refresh before the file was chosen to the first
    # after its count was shown.
    first = max([i for i, t in enumerate(refreshes) if t <= chosen] or [0])
    last = min([i for i, t in enumerate(refreshes) if t >= counted] or [len(refreshes) - 1])
    during = refreshes[first:last + 1]
    gaps = [b - a for a, b in zip(during, during[1:])]
    return {
        "loadMs": counted - chosen,
        "refresh": interval,
        "longestGap": max(gaps) if gaps else float("nan"),
        "missed": sum(round(g / interval) - 1 for g in gaps if g >= 1.5 * interval),
        "refreshes": len(during),
        "longestTask": max([t["duration"] for t in record["longTasks"]
                            if t["start"] + t["duration"] >= chosen and t["start"] <= counted]
                           or [0]),
    }


def table(raw):
    with open(raw) as f:
        records = json.load(f)
    runs = records["runs"]
    n = len(runs)
    met = lambda ok: "yes" if ok else "NO"  # noqa: E731

    for speed, morae, _ in records["cards"]:
        figures = [card_figures(r["cards"][str(speed)], speed, morae) for r in runs]
        refresh = median([f["refresh"] for f in figures])
        bound = refresh / 2 + 1
        p99 = median([f["p99"] for f in figures])
        elsewhere = (f"not at the refresh nearest their due time "
                     f"{sum(f['elsewhere'] for f in figures)} (the first after 始 "
                     f"{sum(f['elsewhereFirst'] for f in figures)})")
        common = (f"with their stand-in {sum(f['standIns'] for f in figures)}; refreshes missed "
                  f"{sum(f['missed'] for f in figures)}, the page's tasks of 50 ms or more "
                  f"{sum(f['longTasks'] for f in figures)}")
        if speed >= 50:
            row(f"7. reader in a browser, {speed} ms, headless Chromium ({n} runs of "
                f"{figures[0]['cards']} cards, {sum(f['frames'] for f in figures)} frames): "
                "|onset − due| p50 / p99 / max (ms), "
                "onset the requestAnimationFrame time of the refresh it was drawn at",
                f"{spread([f['p50'] for f in figures])} / {spread([f['p99'] for f in figures])} / "
                f"{spread([f['max'] for f in figures])}; {elsewhere}; never drawn "
                f"{sum(f['missing'] for f in figures)}; {common}",
                f"refresh interval {spread([f['refresh'] for f in figures], 3)} ms (median "
                "requestAnimationFrame gap)", "–",
                f"p99 ≤ ½ refresh + 1 ms = {bound:.2f} ms", met(p99 <= bound))
        else:
            shortest = median([f["shortest"] for f in figures])
            under = sum(f["underHalf"] for f in figures)
            missing = sum(f["missing"] for f in figures)
            never = " ".join(sorted(set(name for f in figures for name in f["never"]))) or "–"
            row(f"7. reader in a browser, {speed} ms, headless Chromium ({n} runs of "
                f"{figures[0]['cards']} cards, {sum(f['frames'] for f in figures)} frames): "
                "shortest time on screen (ms, between two frames' refresh times) and frames "
                "under half the interval",
                f"shortest {spread([f['shortest'] for f in figures])}; under "
                f"{speed / 2:g} ms {under} (never drawn {missing}: {never}); 始 drawn after the "
                f"key press, the latest of a run {spread([f['firstDelay'] for f in figures], 1)}; "
                "|onset − due| p99 / max "
                f"{spread([f['p99'] for f in figures])} / {spread([f['max'] for f in figures])}; "
                f"{elsewhere}; {common}",
                f"refresh interval {spread([f['refresh'] for f in figures], 3)} ms", "–",
                f"none under {speed / 2:g} ms", met(under == 0 and shortest >= speed / 2))

    def paint(opening, name):
        return next((p["at"] for p in opening["paint"] if p["name"] == name), float("nan"))
    for key, reference, how in (
            ("opening", "referenceOpening", "in a browser just started, fresh profile"),
            ("openingAgain", "referenceOpeningAgain", "again in a new window of that browser")):
        openings = [r[key] for r in runs]
        first_paint = [paint(o, "first-paint") for o in openings]
        # Runs recorded before the reference page have no such figure.
        references = [paint(r[reference], "first-paint") for r in runs if reference in r]
        beyond = [paint(r[key], "first-paint") - paint(r[reference], "first-paint")
                  for r in runs if reference in r]
        floor = (f"a page of one line of text, the same way: first paint {spread(references, 1)} ms; "
                 f"the reader's page later by {spread(beyond, 1)} ms"
                 if references else "–")
        contentful = [paint(o, "first-contentful-paint") for o in openings]
        parsed = [(o["navigation"] or {}).get("domInteractive", float("nan")) for o in openings]
        first = [o["first"]["at"] for o in openings]
        stand_ins = sum(1 for o in openings if o["first"].get("standIn"))
        longest = [max([t["duration"] for t in o["longTasks"]] or [0]) for o in openings]
        name = openings[0]["first"]["name"] if openings else "?"
        row(f"7. reader in a browser from file://, {how} ({n} runs): first paint / first "
            f"contentful paint / page parsed, its scripts run (domInteractive) / first frame "
            f"({name}) drawn, ms after navigation start",
            f"{spread(first_paint, 1)} / {spread(contentful, 1)} / {spread(parsed, 1)} / "
            f"{spread(first, 1)} (the "
            f"frame as its stand-in, its picture not yet decoded, in {stand_ins} of {n}); the "
            f"page's longest task until every picture was decoded {spread(longest, 0)} ms",
            floor, "–", f"first paint ≤ {FIRST_PAINT_TARGET_MS} ms",
            met(median(first_paint) <= FIRST_PAINT_TARGET_MS)
            + ("" if median(first) <= FIRST_PAINT_TARGET_MS else
               f"; the first frame {median(first):.0f} ms"))

    sizes = records["sizes"]
    row("7. reader in a browser: the module (yomiban_web.js, its WebAssembly inside)",
        f"{sizes['module']} bytes ({sizes['module'] / 1048576:.2f} MiB)",
        f"the folder {sizes['total']} bytes ({sizes['total'] / 1048576:.2f} MiB), of which "
        f"{sizes['pictureFiles']} pictures {sizes['pictures']} bytes "
        f"({100 * sizes['pictures'] / sizes['total']:.0f} %)", "–", "≤ 1 MiB",
        met(sizes["module"] <= MODULE_TARGET_BYTES))

    decks = [deck_figures(r["largestDeck"]) for r in runs]
    longest = median([d["longestGap"] for d in decks])
    row(f"7. reader in a browser: a deck of {LARGEST_DECK_LINES} lines "
        f"({records['largestDeckBytes'] / 1e6:.1f} MB) from the file chosen to its count shown "
        f"({n} runs), and the longest gap between refreshes meanwhile",
        f"{spread([d['loadMs'] for d in decks], 0)} ms; longest gap "
        f"{spread([d['longestGap'] for d in decks], 1)} ms; refreshes missed "
        f"{spread([d['missed'] for d in decks], 0)}; longest task (Long Tasks API, ≥ 50 ms) "
        f"{spread([d['longestTask'] for d in decks], 0)} ms",
        f"refresh interval {spread([d['refresh'] for d in decks], 3)} ms", "–",
        f"no refresh blocked: longest gap < 1.5 × {DISPLAY_60HZ_MS:.1f} ms (60 Hz)",
        met(longest < 1.5 * DISPLAY_60HZ_MS))

    loads = " ".join(f"{r['load']:.2f}" for r in runs)
    print(f"load average (1 min) when each browser run began: {loads}")


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "run":
        run(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "table":
        table(sys.argv[2])
    else:
        fail("usage: browser_edition.py run EDITION_FOLDER RUNS RAW_JSON | table RAW_JSON")


main()
