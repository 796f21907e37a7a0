// よみばん in a browser: the reader of the desktop program (the module
// yomiban_web.js, the same C++ core) with this page as its window. Each frame
// is drawn at the display refresh nearest its time on the frame schedule.
"use strict";

// ---- the frame timer on the display's refreshes ----

// The reader's frame timer, ticked by requestAnimationFrame. A tick due by
// the refresh nearest it (within half a refresh after `time`) runs at that
// refresh, and its frame counts as shown then: on every screen a frame
// starts with a refresh, the best any screen can do. A frame shown later
// than half its interval (the tab or the machine stalled) re-anchors the
// schedule there, so it stays for its whole interval and none is cut short.
class RefreshTimer {
    // schedule: a Module.FrameSchedule; tick: runs the reader's frame tick.
    constructor(schedule, tick) {
        this.schedule = schedule;
        this.tick = tick;
        // The frame on screen: when it appeared, and its interval.
        this.shownAt = -Infinity;
        this.shownFor = 0;
    }

    // A frame a command showed, outside a tick, appeared at the refresh at `time`.
    noteShown(time) {
        this.shownAt = time;
        this.shownFor = this.schedule.interval();
    }

    // The reader calls these from inside a tick too: the schedule then starts
    // from the tick's own anchor.
    start(now) {
        this.schedule.start(now);
    }

    stop() {
        this.schedule.stop();
    }

    setInterval(milliseconds, now) {
        this.schedule.setInterval(milliseconds, now);
    }

    // A refresh at `time`, `refreshMs` after the one before: whether a tick ran.
    // One tick a refresh at most: two frames drawn at one refresh would show
    // only the second.
    refresh(time, refreshMs) {
        if (!this.schedule.isDue(time + refreshMs / 2))
            return false;
        // A frame that came late (though not so late that the schedule went
        // on from it) would lose up to half a refresh more if the next came
        // at the refresh before its time: it waits for a later refresh.
        if (time - this.shownAt < this.shownFor / 2)
            return false;
        this.schedule.beginTick(time);
        try {
            this.tick();
        } finally {
            this.schedule.frameShown(time);
            this.schedule.endTick();
            // Inside a tick, the interval in force at its end is its frame's.
            this.noteShown(time);
        }
        return true;
    }
}

// The interval between refreshes, followed as they come: jumps of a stalled
// tab are not the display's.
function nextRefreshEstimate(estimateMs, sinceLastMs) {
    if (sinceLastMs > 4 && sinceLastMs < 50)
        return estimateMs * 0.9 + sinceLastMs * 0.1;
    return estimateMs;
}

// How many pictures are fetched and decoded at once while the page fills its
// picture cache.
const picturesFetchedAtOnce = 4;

// A picture's file: its frame name's UTF-8 bytes in hexadecimal, a name that
// every file system and zip tool keeps as it is.
function pictureFile(frameName) {
    let hex = "";
    for (const byte of new TextEncoder().encode(frameName))
        hex += byte.toString(16).toUpperCase().padStart(2, "0");
    return `pictures/${hex}.png`;
}

// The settings kept between visits, with the desktop program's defaults.
// `timings` are 競技の読み方's (null: the reader's own defaults).
const settingDefaults = { speed: "500", auto: false, competitive: false, certainMark: false, timings: null, cardSets: [] };
const timingKeys = ["lingerMs", "pauseMs", "turnGapMs", "memoriseSeconds"];

function loadSettings(storage) {
    const settings = { ...settingDefaults };
    try {
        const saved = JSON.parse(storage.getItem("yomiban.settings") || "{}");
        if (typeof saved.speed === "string" && /^[0-9]{1,4}$/.test(saved.speed))
            settings.speed = saved.speed;
        if (typeof saved.auto === "boolean")
            settings.auto = saved.auto;
        if (typeof saved.competitive === "boolean")
            settings.competitive = saved.competitive;
        if (typeof saved.certainMark === "boolean")
            settings.certainMark = saved.certainMark;
        // Timings as the settings dialog takes them, or none: the reader
        // still bounds what it waits, whatever is stored.
        // 札の選択's saved sets: {name, cards} with the numbers as the range box shows them.
        if (Array.isArray(saved.cardSets))
            settings.cardSets = saved.cardSets.filter((set) => set && typeof set.name === "string" &&
                set.name.trim() !== "" && typeof set.cards === "string");
        const timings = saved.timings;
        if (timings && timingKeys.every((key) => Number.isInteger(timings[key]) && timings[key] >= 0) &&
            typeof timings.openingPoem === "boolean")
            settings.timings = timings;
    } catch (error) {
        // Unreadable settings (storage refused, or damaged): the defaults.
    }
    return settings;
}

function saveSettings(storage, settings) {
    try {
        storage.setItem("yomiban.settings", JSON.stringify(settings));
    } catch (error) {
        // Storage refused (a private window, or full): the settings last this visit.
    }
}

// The largest deck the reader accepts; a larger file is refused by the
// reader's own message, from its first bytes beyond the limit alone.
const largestDeckBytes = 32 * 1024 * 1024;

// A worker that reads deck files with a module of its own, so that a large
// deck (32 MiB takes seconds) never holds up the page's refreshes. Its script
// is the module's own source, as a page opened from disk may not load a
// worker from a file. The source (0.7 MB) goes into the script's Blob a
// piece a task: in one Blob it held up a refresh for up to a tenth of a second.
async function startDeckWorker() {
    const source = `var _scriptDir;\nvar createYomiban = ${createYomiban.toString()};\n(${deckWorkerMain.toString()})();\n`;
    const parts = [];
    for (let at = 0; at < source.length;) {
        const end = sourcePieceEnd(source, at);
        parts.push(new Blob([source.slice(at, end)]));
        at = end;
        await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return new Worker(URL.createObjectURL(new Blob(parts, { type: "text/javascript" })));
}

// Where the piece of a script's source that starts at `from` ends: a piece
// never parts a surrogate pair, which a Blob would write as U+FFFD.
const workerSourcePiece = 64 * 1024;
function sourcePieceEnd(source, from, piece = workerSourcePiece) {
    let end = Math.min(source.length, from + piece);
    const before = source.charCodeAt(end - 1);
    if (end < source.length && before >= 0xD800 && before <= 0xDBFF)
        ++end;
    return end;
}

// In the worker: each message is a file (a File), read here, where its bytes
// cost the page nothing; beyond the limit, the first bytes past it are enough
// for the reader's own refusal, so a huge file is never read whole. The
// answer: what the core read of it (readDeckText), the text's bytes handed
// over rather than copied.
//
// WebKit (Safari) lets a page from disk read the file, but not its worker:
// the worker then asks for the bytes ({ sendPieces }), and the page hands
// them over in pieces ({ piece, last }, or { failed } if it cannot read them
// either): raw bytes, as a Blob the page makes of them is no more readable
// there.
function deckWorkerMain() {
    const ready = createYomiban();
    const unreadable = { failure: "ファイルを読めません。", text: new Uint8Array(0), lines: 0 };
    let pieces = null;
    const answer = async (bytes) => {
        const Module = await ready;
        Module.FS.writeFile("/deck.krt", bytes);
        const read = Module.readDeckText("/deck.krt");
        Module.FS.unlink("/deck.krt");
        postMessage({ failure: read.failure, text: read.text, lines: read.lines }, [read.text.buffer]);
    };
    onmessage = async (event) => {
        const { file, limit, piece, last, failed } = event.data;
        if (file) {
            pieces = null;
            let bytes;
            try {
                bytes = new Uint8Array(await file.slice(0, limit + 1).arrayBuffer());
            } catch (error) {
                pieces = [];
                postMessage({ sendPieces: true });
                return;
            }
            await answer(bytes);
            return;
        }
        if (pieces === null)
            return;
        if (failed) {
            pieces = null;
            postMessage(unreadable);
            return;
        }
        pieces.push(new Uint8Array(piece));
        if (!last)
            return;
        const bytes = new Uint8Array(pieces.reduce((sum, each) => sum + each.length, 0));
        let at = 0;
        for (const each of pieces) {
            bytes.set(each, at);
            at += each.length;
        }
        pieces = null;
        await answer(bytes);
    };
}

// How many bytes of a file the page reads for its worker in one refresh,
// where the worker may not read the file itself.
const filePieceBytes = 1024 * 1024;

// How much of a deck the worker read the page's reader takes in one refresh:
// whole lines, about this many bytes of them.
const deckPieceBytes = 512 * 1024;

// Where the piece of `bytes` (a deck's lines joined by LF) that starts at
// `from` ends: after the first LF at or past `pieceBytes`, or at the end.
function pieceEnd(bytes, from, pieceBytes = deckPieceBytes) {
    if (bytes.length - from <= pieceBytes)
        return bytes.length;
    const lineEnd = bytes.indexOf(10, from + pieceBytes);
    return lineEnd < 0 ? bytes.length : lineEnd + 1;
}

if (typeof module !== "undefined")
    module.exports = { RefreshTimer, pieceEnd, sourcePieceEnd, deckPieceBytes, nextRefreshEstimate, pictureFile, loadSettings, saveSettings, largestDeckBytes };

// ---- the page ----

if (typeof document !== "undefined")
    startReader().catch((error) => {
        document.getElementById("loading").textContent =
            `よみばんを起動できませんでした。このブラウザーでは動かない可能性があります。（${error}）`;
    });

async function startReader() {
    const Module = await createYomiban();
    const $ = (id) => document.getElementById(id);
    const canvas = $("Image1");
    const screen = new FrameScreen(canvas, getComputedStyle(document.body).fontFamily);
    const pictures = new PictureCache(() => new Image());
    const knownPictures = new Set(yomibanPictures);
    // A browser that refuses storage (Safari's settings, some pages from disk)
    // throws at the very mention of it: the settings then last the visit.
    const storage = (() => {
        try {
            return window.localStorage;
        } catch (error) {
            return null;
        }
    })();
    const settings = loadSettings(storage);

    let shown = null; // { name, image } on screen
    let countdown = null;
    let paused = false;
    let blank = false; // 暗転 (B)
    let dirty = true;
    let available = [];
    let countdownTimer = 0;
    let wakeLock = null; // a promise of the screen's wake lock, while a game is on
    const messages = [];
    // Inside a tick, "now" is the tick's refresh; the schedule anchors there.
    let refreshAt = 0;
    let reader = null;
    const timer = new RefreshTimer(new Module.FrameSchedule(), () => reader.frameTick());
    function now() {
        return timer.schedule.inTick() ? refreshAt : performance.now();
    }
    // Reading, Paused and CardRead: a game or a test run is under way.
    const isReading = () => reader !== null && reader.phase() >= 5;
    const readingPhase = 5;

    // What the tests read: every frame put on screen, at the refresh it
    // appeared on (requestAnimationFrame's time) and its time on the schedule.
    window.yomibanShown = [];

    Module.FS.mkdir("/program");
    Module.FS.mkdir("/decks");
    for (const [name, data] of Object.entries(yomibanFiles)) {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        Module.FS.writeFile(name === "TEST.krt" ? "/program/TEST.krt" : `/decks/${name}`, bytes);
    }

    function load(frame) {
        if (!frame || !frame.picture || !knownPictures.has(frame.name))
            return null;
        const src = pictureFile(frame.name);
        return pictures.get(src, (image) => {
            if (shown && shown.image === image)
                dirty = true;
        });
    }

    function draw() {
        screen.draw({ blank, countdown, frame: shown, paused });
    }

    // The frame shown last and not yet drawn, for window.yomibanShown.
    let unrecorded = null;
    function drawNow(time) {
        draw();
        dirty = false;
        if (unrecorded) {
            if (unrecorded.due === null)
                timer.noteShown(time);
            window.yomibanShown.push({ ...unrecorded, at: time, standIn: !!shown.image && !pictureReady(shown.image) });
            unrecorded = null;
        }
    }

    function setCommand(element, on) {
        element.disabled = !on;
    }

    function showNextMessage() {
        const dialog = $("message");
        if (dialog.open || messages.length === 0)
            return;
        $("messageText").textContent = messages.shift();
        dialog.showModal();
    }
    // A box with one OK button; several wait their turn.
    function showMessage(text) {
        messages.push(text);
        showNextMessage();
    }
    $("message").addEventListener("close", () => {
        showNextMessage();
        $("cmdNext").focus();
    });

    const view = Module.ReaderView.implement({
        showFrame(frame) {
            shown = { name: frame.name, image: load(frame), certainMark: frame.certainMark };
            countdown = null;
            dirty = true;
            unrecorded = { name: frame.name, due: timer.schedule.inTick() ? timer.schedule.tickDue() : null };
            // A tick's frame is drawn at its own refresh; any other (a
            // command's) at the next.
            if (timer.schedule.inTick())
                drawNow(refreshAt);
        },
        prepareFrame(frame) {
            load(frame);
        },
        prepareFramesAfter(frames) {
            for (const frame of frames)
                load(frame);
        },
        showAvailability(list) {
            available = list;
            for (const element of document.querySelectorAll("[data-command]"))
                setCommand(element, !!list[Module.Command[element.dataset.command].value]);
            const reading = isReading();
            $("mnuCompetitive").disabled = reading;
            $("mnuCompetitiveSettings").disabled = reading;
            $("mnuMemorise").disabled = reading;
            keepAwake(reading);
        },
        showCount(text) {
            $("txtCount").value = text;
        },
        showSpeed(text) {
            $("Text1").value = text;
        },
        // The speed in force: kept for the next visit.
        showSlider(value) {
            $("HScroll1").value = value;
            settings.speed = String(value);
            saveSettings(storage, settings);
        },
        showAuto(on) {
            $("mnuAuto").setAttribute("aria-checked", String(on));
            $("cmdNext").textContent = on ? "自動" : "次の札";
            settings.auto = on;
            saveSettings(storage, settings);
        },
        showPaused(on) {
            paused = on;
            $("mnuPause").firstChild.textContent = on ? "再開(" : "中断(";
            dirty = true;
        },
        startTimer() {
            timer.start(now());
        },
        stopTimer() {
            timer.stop();
        },
        setTimerInterval(milliseconds) {
            timer.setInterval(milliseconds, now());
        },
        showCountdown(value) {
            countdown = { text: value.text, warned: value.warned };
            dirty = true;
        },
        setCountdownTimer(atMs) {
            clearTimeout(countdownTimer);
            if (atMs === null)
                return;
            countdownTimer = setTimeout(() => reader.countdownTick(performance.now()),
                Math.max(0, atMs - performance.now()));
        },
        historyChanged() {
            if ($("frmHistory").open)
                showHistory();
        },
        deckChanged() {},
        showMessage(text) {
            showMessage(text);
        },
    });

    reader = new Module.Reader(view, "/program");

    reader.startUp();
    const savedSpeed = Number(settings.speed);
    if (settings.speed !== settingDefaults.speed && savedSpeed >= Module.minimumSpeed &&
        savedSpeed <= Module.maximumSpeed)
        reader.sliderMoved(savedSpeed);
    if (settings.auto)
        reader.toggleAuto();
    reader.setCompetitive(settings.competitive);
    $("mnuCompetitive").setAttribute("aria-checked", String(settings.competitive));
    if (settings.timings)
        reader.setCompetitiveSettings(settings.timings);
    reader.setCertainMark(settings.certainMark);

    let refreshMs = 1000 / 60;
    let lastRefresh = 0;
    function refresh(time) {
        if (lastRefresh > 0)
            refreshMs = nextRefreshEstimate(refreshMs, time - lastRefresh);
        lastRefresh = time;
        refreshAt = time;
        // A frame a command showed (始, say) is drawn before any tick: a tick
        // at this refresh would replace it unseen. Drawn, it holds off the
        // tick for half its interval.
        if (unrecorded && unrecorded.due === null)
            drawNow(time);
        timer.refresh(time, refreshMs);
        if (dirty)
            drawNow(time);
        requestAnimationFrame(refresh);
    }
    requestAnimationFrame(refresh);

    // Every picture, decoded once the page is up: none waits for its frame.
    // A few at a time: asking for all of them at once held up the refreshes
    // for a fifth of a second, and a frame shown meanwhile asks for its own.
    // The tests wait for them: how many were decoded, once all were tried.
    window.yomibanPicturesDecoded = null;
    setTimeout(() => {
        const waiting = yomibanPictures.slice();
        let decoded = 0;
        let fetching = 0;
        const fetchNext = () => {
            const name = waiting.shift();
            if (name === undefined) {
                if (fetching === 0 && window.yomibanPicturesDecoded === null)
                    window.yomibanPicturesDecoded = decoded;
                return;
            }
            ++fetching;
            pictures.get(pictureFile(name), () => {}).decode().then(() => ++decoded, () => {})
                .finally(() => {
                    --fetching;
                    // The next from a task of its own, not from this one's.
                    setTimeout(fetchNext, 0);
                });
        };
        for (let i = 0; i < picturesFetchedAtOnce; ++i)
            fetchNext();
    }, 0);

    function resize() {
        screen.resize();
        dirty = true;
    }
    window.addEventListener("resize", resize);
    if (typeof ResizeObserver !== "undefined")
        new ResizeObserver(resize).observe(canvas);
    resize();

    // ---- commands ----

    function run(name) {
        if (name === "Load") {
            if (reader.available(Module.Command.Load))
                $("deckFile").click();
            return;
        }
        const command = Module.Command[name];
        if (reader.available(command))
            reader.run(command);
    }

    for (const element of document.querySelectorAll("[data-command]")) {
        element.addEventListener("click", () => {
            closeMenus();
            run(element.dataset.command);
        });
    }
    $("Text1").addEventListener("input", () => reader.speedTyped($("Text1").value));
    $("txtCount").addEventListener("input", () => reader.countEdited($("txtCount").value));
    $("HScroll1").addEventListener("input", () => {
        reader.sliderMoved(Number($("HScroll1").value));
        settings.speed = $("HScroll1").value;
        saveSettings(storage, settings);
    });
    $("mnuAuto").addEventListener("click", () => {
        closeMenus();
        reader.toggleAuto();
    });
    $("mnuCompetitive").addEventListener("click", () => {
        closeMenus();
        settings.competitive = !settings.competitive;
        reader.setCompetitive(settings.competitive);
        $("mnuCompetitive").setAttribute("aria-checked", String(settings.competitive));
        saveSettings(storage, settings);
    });
    $("mnuMemorise").addEventListener("click", () => {
        closeMenus();
        reader.memorise(performance.now());
    });
    $("mnuFullScreen").addEventListener("click", () => {
        closeMenus();
        fullScreen();
    });
    $("mnuVar").addEventListener("click", () => {
        closeMenus();
        showMessage("よみばん（ブラウザー版）\n札を一音ずつ絵で読み上げます。");
    });

    // ---- 競技の読み方の設定 ----

    const presetTimings = { lingerMs: 3000, pauseMs: 1000 };
    let chosenSpeed = null;

    function seconds(milliseconds) {
        return (milliseconds / 1000).toFixed(1);
    }

    function showDurations(note = "") {
        const lengths = reader.verseLengths();
        let text = "札が読み込まれていません。";
        if (lengths && lengths.upper > 0) {
            // One picture and one blank per mora.
            const speed = chosenSpeed ?? Number($("HScroll1").value);
            text = `読み込んだ札の平均（読み上げ速度 ${speed}）: 上の句 ${seconds(2 * lengths.upper * speed)} 秒、` +
                `下の句 ${seconds(2 * lengths.lower * speed)} 秒`;
        }
        $("lblDurations").textContent = note ? `${text}\n${note}` : text;
    }

    function showCompetitiveSettings() {
        closeMenus();
        const timings = reader.competitiveSettings();
        $("txtLinger").value = timings.lingerMs;
        $("txtPause").value = timings.pauseMs;
        $("txtTurnGap").value = timings.turnGapMs;
        $("txtMemorise").value = Math.max(1, Math.round(timings.memoriseSeconds / 60));
        $("chkOpeningPoem").checked = timings.openingPoem;
        chosenSpeed = null;
        showDurations();
        $("frmCompetitive").showModal();
    }

    for (const button of document.querySelectorAll("[data-upper-ms]")) {
        button.addEventListener("click", () => {
            $("txtLinger").value = presetTimings.lingerMs;
            $("txtPause").value = presetTimings.pauseMs;
            const lengths = reader.verseLengths();
            const speed = lengths ? Module.speedForUpperVerse(lengths.upper, Number(button.dataset.upperMs)) : null;
            if (speed === null) {
                showDurations("札が読み込まれていないため、読み上げ速度は変わりません。");
                return;
            }
            chosenSpeed = speed;
            showDurations(`読み上げ速度を ${speed} にします。`);
        });
    }

    $("frmCompetitive").addEventListener("submit", (event) => {
        if (event.submitter && event.submitter.value !== "ok")
            return;
        const timings = reader.competitiveSettings();
        const fields = [
            ["txtLinger", "余韻", "lingerMs", Module.longestHoldMs, 1, "ミリ秒"],
            ["txtPause", "間", "pauseMs", Module.longestHoldMs, 1, "ミリ秒"],
            ["txtTurnGap", "自動で次の札までの時間", "turnGapMs", Module.longestHoldMs, 1, "ミリ秒"],
            ["txtMemorise", "暗記時間", "memoriseSeconds", Module.longestMemoriseMinutes, 60, "分"],
        ];
        const typed = { ...timings };
        for (const [id, name, key, highest, unit, unitName] of fields) {
            const lowest = unit === 1 ? 0 : 1;
            const number = Module.parseWholeNumber($(id).value.trim());
            if (number === null || number < lowest || number > highest) {
                event.preventDefault();
                showMessage(`${name}は ${lowest} から ${highest} までの${unitName}の数値で入力して下さい。`);
                $(id).value = unit === 1 ? timings[key] : Math.max(1, Math.round(timings[key] / 60));
                $(id).focus();
                return;
            }
            typed[key] = number * unit;
        }
        typed.openingPoem = $("chkOpeningPoem").checked;
        reader.setCompetitiveSettings(typed);
        settings.timings = typed;
        saveSettings(storage, settings);
        if (chosenSpeed !== null)
            reader.sliderMoved(chosenSpeed);
    });

    // ---- 札の選択 ----

    let chosen = new Set();
    let deckSize = 0;

    function sortedChosen() {
        return [...chosen].sort((a, b) => a - b);
    }

    // The list of cards to tick, for a deck a dialog can list at once.
    const longestListedDeck = 2000;

    function showChosen() {
        $("txtRanges").value = Module.describeCardNumbers(sortedChosen());
        for (const box of $("lstCards").querySelectorAll("input"))
            box.checked = chosen.has(Number(box.dataset.number));
        $("lblChosen").textContent = `${chosen.size} / ${deckSize} 枚`;
        const free = deckSize - chosen.size;
        $("spnBlank").max = free;
        $("spnBlank").disabled = free === 0;
        if (free === 0)
            $("spnBlank").value = 0;
        $("lblBlank").textContent = free === 0 ? "すべての札を選んでいるため、空札は加えられません。"
            : `選んでいない ${free} 枚から、札をきるたびに選びます。`;
        for (const button of $("quickRows").querySelectorAll("button")) {
            const numbers = JSON.parse(button.dataset.numbers);
            button.setAttribute("aria-pressed", String(numbers.length > 0 && numbers.every((n) => chosen.has(n))));
        }
    }

    function quickRow(label, groups) {
        const row = document.createElement("div");
        row.className = "row";
        const name = document.createElement("span");
        name.className = "label";
        name.textContent = label;
        row.append(name);
        for (const { caption, numbers } of groups) {
            if (numbers.length === 0)
                continue;
            const button = document.createElement("button");
            button.type = "button";
            button.textContent = caption;
            button.dataset.numbers = JSON.stringify(numbers);
            button.addEventListener("click", () => {
                const all = numbers.every((n) => chosen.has(n));
                for (const n of numbers) {
                    if (all)
                        chosen.delete(n);
                    else
                        chosen.add(n);
                }
                showChosen();
            });
            row.append(button);
        }
        $("quickRows").append(row);
    }

    function showCardSelection() {
        closeMenus();
        deckSize = reader.deckSize();
        const selection = reader.selection();
        chosen = new Set(selection.cards ?? Array.from({ length: deckSize }, (_, i) => i + 1));
        $("lblNoDeck").hidden = deckSize > 0;
        for (const id of ["txtRanges", "cmdApplyRanges", "cmdAll", "cmdNone"])
            $(id).disabled = deckSize === 0;
        $("quickRows").replaceChildren();
        $("lstCards").replaceChildren();
        const listed = deckSize > 0 && deckSize <= longestListedDeck;
        $("lstCards").hidden = !listed;
        $("lblManyCards").hidden = deckSize <= longestListedDeck;
        const kimariji = deckSize > 0 ? reader.kimariji() : [];
        if (listed) {
            const cards = reader.deck();
            $("lstCards").append(...cards.map((card, i) => {
                const row = document.createElement("label");
                const box = document.createElement("input");
                box.type = "checkbox";
                box.dataset.number = i + 1;
                box.addEventListener("change", () => {
                    if (box.checked)
                        chosen.add(i + 1);
                    else
                        chosen.delete(i + 1);
                    showChosen();
                });
                const cells = [String(i + 1), kimariji[i].length !== null ? kimariji[i].text
                    : kimariji[i].sameUpperVerse ? "なし（同じ上の句の札があります）" : "なし", card];
                row.append(box, ...cells.map((text, column) => {
                    const cell = document.createElement("span");
                    cell.textContent = text;
                    if (column === 0)
                        cell.className = "number";
                    return cell;
                }));
                return row;
            }));
        }
        if (deckSize > 0) {
            quickRow("十枚ずつ", Array.from({ length: 10 }, (_, tens) => ({
                caption: `${tens * 10 + 1}–${tens * 10 + 10}`, numbers: Module.numbersOfTens(tens, deckSize) })));
            quickRow("一の位", [1, 2, 3, 4, 5, 6, 7, 8, 9, 0].map((digit) => ({
                caption: String(digit), numbers: Module.numbersEndingIn(digit, deckSize) })));
            const colours = reader.colourGroups();
            if (colours)
                quickRow("色", colours.map((group) => ({ caption: group.name, numbers: group.numbers })));
            quickRow("決まり字", [1, 2, 3, 4, 5, 6].map((length) => ({
                caption: `${length}字`,
                numbers: kimariji.flatMap((card, i) => (card.length === length ? [i + 1] : [])),
            })));
        }
        showSavedSets("");
        $("spnBlank").value = selection.blankCards;
        $("chkCertainMark").checked = reader.certainMarkOn();
        showChosen();
        $("frmCardSelection").showModal();
    }

    // The numbers typed, if they are understood; else says why.
    function applyRanges() {
        const parsed = Module.parseCardNumbers($("txtRanges").value, deckSize);
        if (parsed.error) {
            showMessage(`札の番号を読み取れませんでした。\n${parsed.error}`);
            return false;
        }
        chosen = new Set(parsed.numbers);
        showChosen();
        return true;
    }

    function showSavedSets(current) {
        $("setNames").replaceChildren(...settings.cardSets.map((set) => {
            const option = document.createElement("option");
            option.value = set.name;
            return option;
        }));
        $("cboSets").value = current;
    }

    // Saved sets are kept at once, whether or not the dialog is accepted.
    $("cmdUseSet").addEventListener("click", () => {
        const name = $("cboSets").value.trim();
        const set = settings.cardSets.find((kept) => kept.name === name);
        if (!set) {
            showMessage(`「${name}」という組は保存されていません。`);
            return;
        }
        const numbers = Module.parseCardNumbers(set.cards, Module.largestDeck).numbers;
        const beyond = numbers.filter((n) => n > deckSize);
        chosen = new Set(numbers.filter((n) => n <= deckSize));
        showChosen();
        if (beyond.length > 0)
            showMessage(`「${name}」の番号のうち、読み込んだ札にない ${Module.describeCardNumbers(beyond)} は除きました。`);
    });
    $("cmdSaveSet").addEventListener("click", () => {
        const name = $("cboSets").value.trim();
        if (!name) {
            showMessage("保存する組の名前を入力して下さい。");
            $("cboSets").focus();
            return;
        }
        const set = { name, cards: Module.describeCardNumbers(sortedChosen()) };
        const at = settings.cardSets.findIndex((kept) => kept.name === name);
        if (at >= 0)
            settings.cardSets[at] = set;
        else
            settings.cardSets.push(set);
        saveSettings(storage, settings);
        showSavedSets(name);
    });
    $("cmdDeleteSet").addEventListener("click", () => {
        const name = $("cboSets").value.trim();
        settings.cardSets = settings.cardSets.filter((set) => set.name !== name);
        saveSettings(storage, settings);
        showSavedSets("");
    });

    $("cmdApplyRanges").addEventListener("click", applyRanges);
    $("txtRanges").addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
            event.preventDefault();
            applyRanges();
        }
    });
    $("cmdAll").addEventListener("click", () => {
        chosen = new Set(Array.from({ length: deckSize }, (_, i) => i + 1));
        showChosen();
    });
    $("cmdNone").addEventListener("click", () => {
        chosen = new Set();
        showChosen();
    });
    $("frmCardSelection").addEventListener("submit", (event) => {
        if (event.submitter && event.submitter.value !== "ok")
            return;
        // Numbers typed and not yet chosen count as chosen.
        if (deckSize > 0 && $("txtRanges").value !== Module.describeCardNumbers(sortedChosen()) && !applyRanges()) {
            event.preventDefault();
            return;
        }
        const blank = Module.parseWholeNumber(String($("spnBlank").value).trim());
        const free = deckSize - chosen.size;
        if (blank === null || blank < 0 || blank > free) {
            event.preventDefault();
            showMessage(`空札は 0 から ${free} までの枚数で入力して下さい。`);
            return;
        }
        reader.setSelection({ cards: chosen.size === deckSize ? null : sortedChosen(), blankCards: blank });
        reader.setCertainMark($("chkCertainMark").checked);
        settings.certainMark = $("chkCertainMark").checked;
        saveSettings(storage, settings);
    });

    // ---- 読んだ札 ----

    // "3. 空札 45番 あわれとも…（決まり字 あわれ）", the card being read marked.
    function historyLines() {
        const history = reader.history();
        return history.entries.map((entry, i) => {
            let line = `${i + 1}. `;
            if (entry.blank)
                line += "空札 ";
            if (entry.number > 0)
                line += `${entry.number}番 `;
            line += entry.text || "（空の札）";
            line += entry.kimariji ? `（決まり字 ${entry.kimariji}）` : "（決まり字なし）";
            return { line, current: history.current && i === history.entries.length - 1 };
        });
    }

    function showHistory() {
        $("lblReplay").hidden = !reader.history().replay;
        $("lstHistory").replaceChildren(...historyLines().map(({ line, current }) => {
            const item = document.createElement("li");
            item.textContent = current ? `▶ ${line}` : line;
            item.classList.toggle("current", current);
            return item;
        }));
        const last = $("lstHistory").lastElementChild;
        if (last)
            last.scrollIntoView({ block: "nearest" });
    }

    $("mnuHistory").addEventListener("click", () => {
        closeMenus();
        showHistory();
        // Not modal: it stays open beside the game, as the desktop program's list.
        if (!$("frmHistory").open)
            $("frmHistory").show();
    });
    $("cmdCopy").addEventListener("click", () => {
        const text = historyLines().map(({ line }) => line).join("\n");
        // A page from disk has no clipboard API; a selected text box copies everywhere.
        const box = document.createElement("textarea");
        box.value = text;
        document.body.append(box);
        box.select();
        document.execCommand("copy");
        box.remove();
    });
    $("mnuCardSelection").addEventListener("click", showCardSelection);
    $("mnuCompetitiveSettings").addEventListener("click", showCompetitiveSettings);

    // ---- decks from the device ----

    let deckWorker = null;
    let loadingDeck = false;
    const nextRefresh = () => new Promise((resolve) => requestAnimationFrame(resolve));

    async function readInWorker(file) {
        if (!deckWorker)
            deckWorker = startDeckWorker();
        const starting = deckWorker;
        const worker = await starting;
        return new Promise((resolve, reject) => {
            worker.onmessage = (event) => {
                if (event.data.sendPieces)
                    sendPieces(worker, file);
                else
                    resolve(event.data);
            };
            worker.onerror = (event) => {
                worker.terminate();
                if (deckWorker === starting)
                    deckWorker = null;
                reject(new Error(event.message));
            };
            worker.postMessage({ file, limit: largestDeckBytes });
        });
    }

    // The file's first bytes up to the limit and one past it, a piece a
    // refresh: reading 30 MB at once held up a refresh for a tenth of a second.
    async function sendPieces(worker, file) {
        const end = Math.min(file.size, largestDeckBytes + 1);
        for (let at = 0; ;) {
            const next = Math.min(end, at + filePieceBytes);
            let piece;
            try {
                piece = await file.slice(at, next).arrayBuffer();
            } catch (error) {
                worker.postMessage({ failed: true });
                return;
            }
            const last = next === end;
            worker.postMessage({ piece, last }, [piece]);
            if (last)
                return;
            at = next;
            await nextRefresh();
        }
    }

    async function loadDeckFile(file) {
        closeMenus();
        if (loadingDeck || !reader.available(Module.Command.Load))
            return;
        loadingDeck = true;
        const shownAfter = setTimeout(() => {
            $("loading").textContent = "かるたファイルを読み込んでいます…";
            $("loading").hidden = false;
        }, 200);
        // File names come from the user's system: kept to one path element.
        const name = file.name.replace(/[/\\\0]/g, "_") || "deck.krt";
        try {
            const read = await readInWorker(file);
            if (read.failure !== null) {
                reader.refuseDeck(name, read.failure);
            } else {
                const text = new Module.DeckText(read.lines);
                const bytes = read.text;
                for (let at = 0; ;) {
                    const end = pieceEnd(bytes, at);
                    text.room(end - at).set(bytes.subarray(at, end));
                    const last = end === bytes.length;
                    text.takePiece(last);
                    if (last)
                        break;
                    at = end;
                    await nextRefresh();
                }
                reader.adoptDeckText(name, text);
                text.delete();
            }
        } catch (error) {
            showMessage(`かるたファイルを読み込めませんでした。\n${name}\n${error.message || error}`);
        } finally {
            clearTimeout(shownAfter);
            $("loading").hidden = true;
            loadingDeck = false;
        }
    }

    function loadBuiltInDeck(name) {
        closeMenus();
        if (!loadingDeck && reader.available(Module.Command.Load))
            reader.loadDeck(`/decks/${name}`);
    }

    // A folder is no deck: the reader says so as it would of any folder.
    function loadFolder(name) {
        if (loadingDeck || !reader.available(Module.Command.Load))
            return;
        const path = `/dropped/${name.replace(/[/\\\0]/g, "_") || "folder"}`;
        Module.FS.mkdirTree(path);
        try {
            reader.loadDeck(path);
        } finally {
            Module.FS.rmdir(path);
        }
    }

    $("deckFile").addEventListener("change", () => {
        const file = $("deckFile").files[0];
        $("deckFile").value = "";
        if (file)
            loadDeckFile(file);
    });
    for (const element of document.querySelectorAll("[data-deck]"))
        element.addEventListener("click", () => loadBuiltInDeck(element.dataset.deck));

    let dragDepth = 0;
    document.addEventListener("dragenter", (event) => {
        event.preventDefault();
        dragDepth += 1;
        $("drop").hidden = false;
    });
    document.addEventListener("dragleave", () => {
        dragDepth = Math.max(0, dragDepth - 1);
        if (dragDepth === 0)
            $("drop").hidden = true;
    });
    document.addEventListener("dragover", (event) => event.preventDefault());
    document.addEventListener("drop", (event) => {
        event.preventDefault();
        dragDepth = 0;
        $("drop").hidden = true;
        const item = event.dataTransfer.items && event.dataTransfer.items[0];
        const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
        if (entry && entry.isDirectory) {
            loadFolder(entry.name);
            return;
        }
        const file = event.dataTransfer.files[0];
        if (file)
            loadDeckFile(file);
    });

    // ---- keys: the desktop program's ----

    function inTextBox(target) {
        return target instanceof HTMLInputElement && target.type !== "range";
    }

    document.addEventListener("keydown", (event) => {
        // A dialog has the keys (読んだ札 alone leaves them to the game).
        if (loadingDeck || [...document.querySelectorAll("dialog[open]")].some((dialog) => dialog.id !== "frmHistory"))
            return;
        const key = event.key;
        const plain = !event.altKey && !event.ctrlKey && !event.metaKey;
        // An open menu takes its items' access keys (the underlined letters) and Escape.
        const menu = document.querySelector(".menu.open");
        if (menu && plain) {
            if (key === "Escape") {
                event.preventDefault();
                closeMenus();
                menu.firstElementChild.focus();
                return;
            }
            // Enter and Space choose the item in focus; the arrows move through them.
            if (key === "Enter" || key === " ")
                return;
            const items = [...menu.querySelectorAll(".items button:not(:disabled)")];
            if ((key === "ArrowDown" || key === "ArrowUp") && items.length > 0) {
                event.preventDefault();
                const at = items.indexOf(document.activeElement);
                const step = key === "ArrowDown" ? 1 : items.length - 1;
                items[(at < 0 ? 0 : at + step) % items.length].focus();
                return;
            }
            const item = [...menu.querySelectorAll(".items button")].find((button) =>
                !button.disabled && button.querySelector("u") &&
                button.querySelector("u").textContent.toLowerCase() === key.toLowerCase());
            if (item) {
                event.preventDefault();
                item.click();
                return;
            }
        }
        let command = null;
        if (plain && !event.shiftKey) {
            command = { F1: "Start", F2: "Next", F7: "Again", F12: "Shuffle", Enter: "Next",
                PageDown: "Next", PageUp: "Again" }[key] || null;
            // A clicker's other keys, where no text box takes them.
            if (!command && !inTextBox(event.target) && !(event.target instanceof HTMLButtonElement))
                command = { " ": "Next", ArrowRight: "Next", ArrowLeft: "Again" }[key] || null;
            // B darkens the picture, as a clicker's blank-screen key darkens
            // the display window, and brings it back; the reading goes on.
            if (!command && (key === "b" || key === "B") && !inTextBox(event.target)) {
                event.preventDefault();
                blank = !blank;
                dirty = true;
                return;
            }
            if (key === "F11") {
                event.preventDefault();
                fullScreen();
                return;
            }
        }
        if (plain && event.shiftKey && key === "F9")
            command = "Pause";
        if (command) {
            event.preventDefault();
            closeMenus();
            run(command);
        }
    });

    // ---- the menus ----

    function closeMenus(except) {
        for (const menu of document.querySelectorAll(".menu.open")) {
            if (menu !== except)
                menu.classList.remove("open");
        }
    }
    for (const menu of document.querySelectorAll(".menu")) {
        menu.firstElementChild.addEventListener("click", (event) => {
            event.stopPropagation();
            closeMenus(menu);
            menu.classList.toggle("open");
            const first = menu.querySelector(".items button:not(:disabled)");
            if (menu.classList.contains("open") && first)
                first.focus();
        });
    }
    document.addEventListener("click", (event) => {
        if (!event.target.closest(".menu"))
            closeMenus();
    });

    // ---- the projector: full screen and the screen kept on ----

    function fullScreen() {
        const stage = $("stage");
        const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
        if (document.fullscreenElement || document.webkitFullscreenElement) {
            (document.exitFullscreen || document.webkitExitFullscreen).call(document);
        } else if (request) {
            const result = request.call(stage);
            if (result && result.catch)
                result.catch(() => {});
        }
    }
    canvas.addEventListener("click", fullScreen);

    function keepAwake(on) {
        if (on && !wakeLock) {
            if (navigator.wakeLock && window.isSecureContext) {
                wakeLock = navigator.wakeLock.request("screen").catch(() => {
                    // Refused: the muted video keeps the screen on instead.
                    $("awake").play().catch(() => {});
                });
            } else {
                wakeLock = Promise.resolve(null);
                $("awake").play().catch(() => {});
            }
        } else if (!on && wakeLock) {
            const held = wakeLock;
            wakeLock = null;
            held.then((lock) => lock && lock.release && lock.release()).catch(() => {});
            $("awake").pause();
        }
    }

    // A tab in the background gets no refreshes: rather than stop silently
    // mid-card, the reading is paused (中断), and the page shows it so on
    // coming back.
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "hidden" && reader.phase() === readingPhase &&
            reader.available(Module.Command.Pause))
            reader.run(Module.Command.Pause);
        if (document.visibilityState === "visible" && wakeLock) {
            wakeLock = null;
            keepAwake(isReading());
        }
    });

    // The deck worker starts while nothing is read, not when a deck is.
    setTimeout(() => {
        if (!deckWorker)
            deckWorker = startDeckWorker();
    }, 1000);

    // Installable and offline when served over https; a page from disk has
    // its files already.
    if ("serviceWorker" in navigator && window.isSecureContext && location.protocol !== "file:")
        navigator.serviceWorker.register("sw.js").catch(() => {});

    $("loading").hidden = true;
    $("cmdNext").focus();
    window.yomibanPictureRect = () => screen.pictureRect();
    window.yomibanReady = true;
    window.yomibanAvailable = () => available;
}
