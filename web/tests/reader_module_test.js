// The module yomiban_web as a page uses it: a view written in JavaScript, a
// deck written into the module's file system, a game read tick by tick.
// Run by ctest: node reader_module_test.js PATH/yomiban_web.js
"use strict";
const assert = require("node:assert/strict");

const modulePath = process.argv[2];
const { RefreshTimer, pieceEnd, sourcePieceEnd, loadSettings } = require("../page/reader.js");

// Frames on a display's refreshes: a timer ticked at each refresh of a 60 Hz
// screen, a frame counted as shown at the refresh its tick ran at. Returns the
// refresh times at which ticks ran; `stallAt` skips the refreshes of a stall.
function refreshTicks(Module, intervalMs, frames, stall = null, nextGap = null) {
    const refreshMs = 1000 / 60;
    const shownAt = [];
    const timer = new RefreshTimer(new Module.FrameSchedule(), () => shownAt.push(time));
    let time = 1000;
    timer.setInterval(intervalMs, time);
    timer.start(time);
    while (shownAt.length < frames) {
        time += nextGap ? nextGap() : refreshMs;
        if (stall && time > stall.at && time < stall.at + stall.ms)
            continue;
        timer.refresh(time, refreshMs);
    }
    timer.schedule.delete();
    return shownAt;
}

// A page's refreshes as a busy machine gives them: mostly on time, now and
// then a few missed, a little jitter; the same every run.
function jankyRefreshes(seed) {
    let state = seed;
    const random = () => {
        state = (state * 1103515245 + 12345) % 2147483648;
        return state / 2147483648;
    };
    return () => {
        const missed = random() < 0.1 ? 1 + Math.floor(random() * 6) : 0;
        return (1 + missed) * 1000 / 60 + (random() - 0.5) * 3;
    };
}

// Records every call the reader makes; the timer runs only when ticked.
function recordingView(Module) {
    const calls = [];
    const record = (name) => (...args) => calls.push({ name, args });
    const methods = {};
    for (const name of ["showFrame", "prepareFrame", "prepareFramesAfter", "showAvailability",
        "showCount", "showSpeed", "showSlider", "showAuto", "showPaused", "startTimer",
        "stopTimer", "setTimerInterval", "showCountdown", "setCountdownTimer",
        "historyChanged", "deckChanged", "showMessage"]) {
        methods[name] = record(name);
    }
    return { view: Module.ReaderView.implement(methods), calls };
}

async function main() {
    const createYomiban = require(modulePath);
    const Module = await createYomiban();
    const { view, calls } = recordingView(Module);
    const named = (name) => calls.filter((call) => call.name === name);
    Module.FS.mkdir("/program");
    // Two cards in Shift_JIS: あい and う.
    Module.FS.writeFile("/deck.krt", Uint8Array.from([0x82, 0xa0, 0x82, 0xa2, 0x0d, 0x0a,
        0x82, 0xa4, 0x0d, 0x0a]));

    const reader = new Module.Reader(view, "/program");
    reader.startUp();
    reader.run(Module.Command.Load);
    reader.loadDeck("/deck.krt");
    assert.equal(named("deckChanged").length, 1);
    assert.deepEqual(named("showMessage"), []);
    const offered = named("showAvailability").at(-1).args[0];
    assert.equal(offered[Module.Command.Shuffle.value], true);
    assert.equal(offered[Module.Command.Start.value], false);

    reader.run(Module.Command.Shuffle);
    reader.run(Module.Command.Start);
    assert.equal(named("startTimer").length, 1);
    // The first card's frames, as the view's timer would tick them.
    const shownBefore = named("showFrame").length;
    const stopsBefore = named("stopTimer").length;
    for (let tick = 0; tick < 50 && named("stopTimer").length === stopsBefore; ++tick)
        reader.frameTick();
    const morae = named("showFrame").slice(shownBefore).map((call) => call.args[0].name)
        .filter((name) => name === "あ" || name === "い" || name === "う");
    assert.ok(["あ,い", "う"].includes(morae.join(",")), `read ${morae.join(",")}`);
    assert.equal(named("stopTimer").length, stopsBefore + 1);

    // A file that is no deck: the reader says so through the view and keeps its deck.
    Module.FS.writeFile("/bad.krt", Uint8Array.from([0x82, 0x20]));
    reader.run(Module.Command.Reset);
    reader.loadDeck("/bad.krt");
    assert.equal(named("showMessage").length, 1);
    assert.equal(named("deckChanged").length, 1);
    // A deck read in a worker and handed over in pieces of whole lines is the
    // deck a load reads: empty lines, the last line and an empty file kept,
    // whatever the pieces' size.
    const decks = {
        "three.krt": [0x82, 0xa0, 0x0d, 0x0a, 0x0d, 0x0a, 0x82, 0xa2, 0x82, 0xa4, 0x0d, 0x0a, 0x82, 0xa6],
        "ends.krt": [0x82, 0xa0, 0x0d, 0x0a, 0x0d, 0x0a],
        "empty.krt": [],
    };
    for (const [name, bytes] of Object.entries(decks)) {
        Module.FS.writeFile(`/${name}`, Uint8Array.from(bytes));
        reader.run(Module.Command.Reset);
        reader.loadDeck(`/${name}`);
        const loaded = reader.deck();
        const read = Module.readDeckText(`/${name}`);
        assert.equal(read.failure, null);
        for (const pieceBytes of [1, 2, 3, 64]) {
            const text = new Module.DeckText(read.lines);
            let pieces = 0;
            for (let at = 0; ;) {
                const end = pieceEnd(read.text, at, pieceBytes);
                text.room(end - at).set(read.text.subarray(at, end));
                ++pieces;
                if (text.takePiece(end === read.text.length) !== (end === read.text.length))
                    assert.fail(`${name} in pieces of ${pieceBytes}: whole before its last piece, or not after`);
                if (end === read.text.length)
                    break;
                at = end;
            }
            reader.run(Module.Command.Reset);
            reader.adoptDeckText(name, text);
            text.delete();
            assert.deepEqual(reader.deck(), loaded, `${name} in pieces of ${pieceBytes}`);
        }
    }
    Module.FS.writeFile("/broken.krt", Uint8Array.from([0x82, 0x20]));
    const broken = Module.readDeckText("/broken.krt");
    const messages = named("showMessage").length;
    reader.refuseDeck("壊れた.krt", broken.failure);
    assert.match(named("showMessage").at(-1).args[0], /^かるたファイルを読み込めませんでした。\n壊れた.krt\n1行目: Shift_JIS/);
    assert.equal(named("showMessage").length, messages + 1);

    reader.delete();
    view.delete();

    // Each frame starts at the refresh nearest its due time, on the schedule:
    // at 100 ms every frame is within half a refresh of it, and after a stall
    // (the tab or the machine) none is on screen for under half its interval.
    for (const { intervalMs, stall } of [
        { intervalMs: 100, stall: null },
        { intervalMs: 500, stall: null },
        { intervalMs: 20, stall: null },
        { intervalMs: 100, stall: { at: 1450, ms: 370 } },
        { intervalMs: 20, stall: { at: 1450, ms: 370 } },
    ]) {
        const shownAt = refreshTicks(Module, intervalMs, 30, stall);
        const what = `at ${intervalMs} ms${stall ? " with a stall" : ""}`;
        for (let i = 1; i < shownAt.length; ++i) {
            assert.ok(shownAt[i] - shownAt[i - 1] >= intervalMs / 2,
                `${what}: frame ${i - 1} on screen ${shownAt[i] - shownAt[i - 1]} ms`);
        }
        if (!stall) {
            for (let i = 0; i < shownAt.length && intervalMs >= 2 * 1000 / 60; ++i) {
                const due = 1000 + (i + 1) * intervalMs;
                assert.ok(Math.abs(shownAt[i] - due) <= 1000 / 120 + 1e-6,
                    `${what}: frame ${i} due at ${due} shown at ${shownAt[i]}`);
            }
        }
    }
    // Late refreshes never cut a frame short: a frame shown late (but not so
    // late that the schedule goes on from it) and the next one shown at the
    // refresh nearest its time would be on screen up to half a refresh less
    // than half the interval.
    for (const intervalMs of [20, 34, 50, 68, 100, 150]) {
        for (const seed of [1, 2, 3]) {
            const shownAt = refreshTicks(Module, intervalMs, 400, null, jankyRefreshes(seed));
            for (let i = 1; i < shownAt.length; ++i) {
                assert.ok(shownAt[i] - shownAt[i - 1] >= intervalMs / 2,
                    `at ${intervalMs} ms with late refreshes (${seed}): frame ${i - 1} on screen ` +
                    `${(shownAt[i] - shownAt[i - 1]).toFixed(1)} ms`);
            }
        }
    }
    // The deck worker's script goes into its Blob in pieces: whatever the
    // pieces' size, the script comes out as it went in, and no piece parts
    // a surrogate pair (a Blob writes a lone one as U+FFFD).
    const script = "a😀bc😀😀d、札";
    for (const piece of [1, 2, 3, 5, 64]) {
        const parts = [];
        for (let at = 0; at < script.length;) {
            const end = sourcePieceEnd(script, at, piece);
            parts.push(new Blob([script.slice(at, end)]));
            at = end;
        }
        assert.equal(await new Blob(parts).text(), script, `the script in pieces of ${piece}`);
    }

    // Stored settings: what is sound is kept, anything else falls back to
    // the desktop program's defaults, and a refused storage is no storage.
    const stored = (text) => ({ getItem: () => text });
    const timings = { lingerMs: 2000, pauseMs: 500, turnGapMs: 1000, memoriseSeconds: 600, openingPoem: false };
    for (const [what, storage, expected] of [
        ["no storage", null, {}],
        ["nothing stored", stored(null), {}],
        ["damaged", stored("{\"speed\": "), {}],
        ["kept", stored(JSON.stringify({ speed: "100", auto: true, competitive: true, certainMark: true, timings })),
            { speed: "100", auto: true, competitive: true, certainMark: true, timings }],
        ["wrong types", stored(JSON.stringify({ speed: 100, auto: "yes", timings: { ...timings, pauseMs: -1 } })), {}],
        ["a speed that is no number", stored(JSON.stringify({ speed: "1e3" })), {}],
        ["sets without names dropped", stored(JSON.stringify({ cardSets: [{ name: " ", cards: "1" }, { name: "a", cards: "1-3" }, 5] })),
            { cardSets: [{ name: "a", cards: "1-3" }] }],
    ]) {
        const defaults = { speed: "500", auto: false, competitive: false, certainMark: false, timings: null, cardSets: [] };
        assert.deepEqual(loadSettings(storage), { ...defaults, ...expected }, what);
    }
    console.log("yomiban_web: a deck loaded, a card read, a bad deck refused, frames on refreshes");
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
