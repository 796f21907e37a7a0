// The module yomiban_web as a page uses it: a view written in JavaScript, a
// deck written into the module's file system, a game read tick by tick.
// Run by ctest: node reader_module_test.js PATH/yomiban_web.js
"use strict";
const assert = require("node:assert/strict");
const fs = require("node:fs");

const modulePath = process.argv[2];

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
    // Node's fetch() reads no file path: the page's loader fetches, this test hands the bytes.
    const Module = await createYomiban({
        wasmBinary: fs.readFileSync(modulePath.replace(/\.js$/, ".wasm")),
    });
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
    reader.delete();
    view.delete();
    console.log("yomiban_web: a deck loaded, a card read, a bad deck refused");
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
