// The hall page of よみばん: shows each frame of the reading on this device at
// the moment the program shows it, by the program's own clock.
"use strict";

// ---- the program's clock, estimated from round trips ----

// Keeps the samples of the last round trips and estimates the offset from the
// page's clock to the program's from the quickest of them: a quick round trip
// leaves little room for the reply to have waited on the way, in either
// direction.
class ClockEstimate {
    constructor(keep = 24) {
        this.keep = keep;
        this.samples = [];
    }

    // A round trip: the page's clock when the request left and when the reply
    // came, and the program's clock in the reply.
    add(sentAt, serverAt, receivedAt) {
        const roundTrip = receivedAt - sentAt;
        if (!(roundTrip >= 0) || !Number.isFinite(serverAt))
            return;
        this.samples.push({ sentAt, roundTrip, offset: serverAt - (sentAt + receivedAt) / 2 });
        if (this.samples.length > this.keep)
            this.samples.shift();
    }

    known() {
        return this.samples.length > 0;
    }

    // A phone asleep stops its page's clock: samples from before are wrong.
    forget() {
        this.samples = [];
    }

    best() {
        return this.samples.reduce((a, b) => (b.roundTrip < a.roundTrip ? b : a));
    }

    // Program time minus page time, in ms.
    offset() {
        return this.known() ? this.best().offset : 0;
    }

    // How far off the estimate can be: half the quickest round trip.
    error() {
        return this.known() ? this.best().roundTrip / 2 : Infinity;
    }
}

// The pictures and their drawing are screen.js's, loaded before this file.

// Which of the announced frames is on screen at a display refresh at program
// time `now`: the last one due no later than half a refresh after it, so that
// each frame appears on the refresh nearest its time.
function frameDueAt(queue, now, refreshMs) {
    let chosen = null;
    for (const frame of queue) {
        if (frame.due <= now + refreshMs / 2 && (chosen === null || frame.due >= chosen.due))
            chosen = frame;
    }
    return chosen;
}

// A phone saving power gets its packets at the access point's beacons, every
// 102.4 ms: a reply may wait up to that long, a request does not. The quickest
// round trip is one whose reply reached the access point just before a
// beacon. Until the page has seen when its beacons come, the clock's
// questions are spread over the beacon's period, each a golden-ratio step of
// it further on than the one before, never in a burst at one phase of it.
// Once the messages' arrivals show the beacons (most of them come at one
// phase of the period), each question is aimed a little before that phase:
// the reply must reach the access point before the beacon, which takes it a
// Wi-Fi hop and the program's answer, so a question aimed too close waits a
// whole period and is passed over, while one that makes it has a round trip
// little longer than its margin. The margin moves on by a golden-ratio step
// with each question, over 5-17 ms at first and, once a question has made
// it, around the quickest round trip so far: narrower margins may find a
// quicker one, wider ones keep one about as quick among the round trips
// kept. 24 questions in the first 4 s, then one every 3 s or so.
const beaconMs = 102.4;
const golden = 0.6180339887;
const quickClockAsks = 24;
const steadyClockAskMs = 3000;
function clockAskDelay(asked, now = 0, beaconPhase = null, quickest = Infinity) {
    const every = asked < quickClockAsks ? beaconMs : steadyClockAskMs;
    if (beaconPhase === null)
        return every + beaconMs * golden - (every % beaconMs);
    const narrowest = Math.max(1, Math.min(5, quickest - 6));
    const widest = Math.min(17, Math.max(narrowest + 8, quickest + 2));
    const margin = narrowest + (widest - narrowest) * ((asked * golden) % 1);
    const from = now + every - beaconMs / 2;
    const aim = beaconPhase - margin;
    return every - beaconMs / 2 + phaseOf(aim - from);
}

// Where `time` falls in the beacon's period, 0 to 102.4 ms.
function phaseOf(time) {
    return ((time % beaconMs) + beaconMs) % beaconMs;
}

// When the beacons of a phone saving power come, as a phase of the beacon's
// period on the page's clock: the start of the 12 ms in which most of the
// last messages arrived, if most did (on a network without beacons they
// arrive at every phase, and null says so).
class BeaconWatch {
    constructor(keep = 48) {
        this.keep = keep;
        this.phases = [];
    }

    arrived(at) {
        this.phases.push(phaseOf(at));
        if (this.phases.length > this.keep)
            this.phases.shift();
    }

    forget() {
        this.phases = [];
    }

    phase() {
        const width = 12;
        if (this.phases.length < 8)
            return null;
        let best = null;
        let most = 0;
        for (const start of this.phases) {
            let count = 0;
            for (const phase of this.phases) {
                if (phaseOf(phase - start) < width)
                    ++count;
            }
            if (count > most) {
                most = count;
                best = start;
            }
        }
        return most * 2 > this.phases.length ? best : null;
    }
}

// A clock estimate off by more than this (half the quickest round trip) is
// said on the page: frames may show that much early or late.
const untrustedClockMs = 25;

// The longest interval a late frame's hold is reckoned from: the time to the
// next frame can be minutes (次 waits for a click).
const longestHeldIntervalMs = 1000;

// A page further behind than this (back from the background, a network that
// stalled for seconds) goes straight to the frame due now: playing the frames
// in between would be a replay, not the reading.
const longestCatchUpMs = 1000;

// What a refresh at program time `now` shows after `current` (the frame on
// screen: its due time, and the program time it appeared at). On time, the
// frame frameDueAt chooses. Behind (frames that came late, together), the
// frames in order, each kept at least half its interval (the time to the next
// frame's due time) as in the picture box, so that none is lost and the page
// catches up by half an interval a frame; but frames shorter than two
// refreshes, or a page over a second behind, skip to the frame due now.
// Nothing new: null.
function frameToShow(queue, current, now, refreshMs) {
    const due = frameDueAt(queue, now, refreshMs);
    if (due === null || current === null)
        return due;
    let next = null;
    for (const frame of queue) {
        if (frame.due > current.due && (next === null || frame.due < next.due))
            next = frame;
    }
    if (next === null)
        return due;
    const hold = Math.min(next.due - current.due, longestHeldIntervalMs) / 2;
    if (now < current.shownAt + hold)
        return null;
    // Frames shorter than two refreshes cannot all be shown in order (at
    // 20 ms a frame a 30 Hz screen would fall further behind with each), nor
    // can a page a second behind: the frame due now.
    if (next.due - current.due < 2 * refreshMs || now - next.due > longestCatchUpMs)
        return due;
    return next.due <= now + refreshMs / 2 ? next : null;
}

if (typeof module !== "undefined")
    module.exports = { ClockEstimate, BeaconWatch, frameDueAt, frameToShow, clockAskDelay, beaconMs };

// ---- the page ----

if (typeof document !== "undefined")
    startPage();

function startPage() {
    const screen = new FrameScreen(document.getElementById("screen"),
        getComputedStyle(document.body).fontFamily);
    const status = document.getElementById("status");
    const hint = document.getElementById("hint");
    const clock = new ClockEstimate();
    const beacons = new BeaconWatch();
    const pending = new Map(); // time requests in flight: page time sent
    let queue = []; // frames announced and not yet shown
    let shown = null; // { name, image, due, at } on screen, at: when it appeared
    // The newest frame shown from this connection: a correction that comes
    // after the page showed its frame is passed over.
    let lastShownSeq = -1;
    let countdown = null;
    let blank = false;
    let paused = false;
    let socket = null;
    let refreshMs = 1000 / 60;
    let lastRefresh = 0;
    let dirty = true;
    let statusTimer = 0;
    const pictures = new PictureCache(() => new Image());

    // What the tests read: every frame put on screen and when, on the
    // program's clock.
    window.yomibanShown = [];
    // And every change of what the screen shows (a frame, a countdown, the
    // dark screen), as it is drawn.
    window.yomibanDrawn = [];
    window.yomibanClock = clock;
    window.yomibanBeacons = beacons;
    // Frames whose announcement came after they were due, by this page's
    // clock: the network was slower than the lead.
    window.yomibanLateAnnouncements = 0;

    if (/iPhone|iPod/.test(navigator.userAgent))
        document.getElementById("ios-note").hidden = false;

    function setStatus(text, trouble) {
        status.textContent = text;
        status.classList.toggle("trouble", !!trouble);
        status.classList.remove("faded");
        clearTimeout(statusTimer);
        if (!trouble)
            statusTimer = setTimeout(() => status.classList.add("faded"), 4000);
    }

    function programNow(pageNow) {
        return pageNow + clock.offset();
    }

    // Decoded before its time, so that the refresh only draws it. A frame
    // that fell due before its picture was decoded shows its stand-in until
    // then, and the picture the moment it is.
    function load(src) {
        return pictures.get(src, (image) => {
            if (shown && shown.src === src) {
                shown.image = image;
                dirty = true;
            }
        });
    }

    function resize() {
        screen.resize();
        dirty = true;
    }

    // Where the picture is on the screen, in CSS pixels: tests check that
    // nothing covers it.
    window.yomibanPictureRect = () => screen.pictureRect();

    function noteDrawn() {
        let what = "";
        if (blank)
            what = "暗転";
        else if (countdown)
            what = `countdown ${countdown.text}`;
        else if (shown)
            what = shown.name;
        const last = window.yomibanDrawn[window.yomibanDrawn.length - 1];
        if (!last || last.what !== what)
            window.yomibanDrawn.push({ what, at: programNow(performance.now()) });
    }

    function draw() {
        noteDrawn();
        screen.draw({ blank, countdown, frame: shown, paused });
    }

    function refresh(time) {
        if (lastRefresh > 0 && time - lastRefresh > 4 && time - lastRefresh < 50)
            refreshMs = refreshMs * 0.9 + (time - lastRefresh) * 0.1;
        lastRefresh = time;
        const now = programNow(time);
        const current = shown && shown.due !== undefined ? { due: shown.due, shownAt: shown.at } : null;
        const due = frameToShow(queue, current, now, refreshMs);
        if (due) {
            queue = queue.filter((frame) => frame.due > due.due);
            shown = { name: due.name, src: due.src, image: load(due.src), due: due.due, at: now };
            lastShownSeq = Math.max(lastShownSeq, due.seq);
            countdown = null;
            dirty = true;
            const standIn = !!shown.image && !pictureReady(shown.image);
            window.yomibanShown.push({ seq: due.seq, name: due.name, at: now, standIn });
        }
        if (dirty) {
            draw();
            dirty = false;
        }
        requestAnimationFrame(refresh);
    }

    function handle(message) {
        if (handleControl(message))
            return;
        switch (message.t) {
        case "time": {
            const sent = pending.get(message.c);
            if (sent === undefined)
                return;
            pending.delete(message.c);
            clock.add(message.c, message.s, performance.now());
            return;
        }
        case "pictures":
            // Every picture the deck can show, fetched and decoded now, so
            // that none is missing when its frame falls due.
            for (const src of message.src || [])
                load(src);
            return;
        case "frame":
            if (message.seq <= lastShownSeq)
                return;
            if (clock.known() && message.due < programNow(performance.now()))
                window.yomibanLateAnnouncements += 1;
            load(message.src);
            queue = queue.filter((frame) => frame.seq !== message.seq);
            queue.push({ seq: message.seq, name: message.name, src: message.src, due: message.due });
            // A page in the background shows nothing: only the last few wait
            // (at the fastest speed, the frames of a lead of half a second).
            if (queue.length > 32)
                queue = queue.slice(queue.length - 32);
            return;
        case "shown":
            for (const frame of queue) {
                if (frame.seq === message.seq)
                    frame.due = message.at;
            }
            return;
        case "drop":
            queue = queue.filter((frame) => frame.seq !== message.seq);
            return;
        case "countdown":
            countdown = { text: message.text, warned: message.warned };
            dirty = true;
            return;
        case "blank":
            blank = message.on;
            dirty = true;
            return;
        case "paused":
            paused = message.on;
            dirty = true;
            return;
        }
    }

    // Quick questions first, then steady ones, which also keep the
    // connection: the server closes one that has said nothing for 30 s.
    let asked = 0;
    let askTimer = 0;
    function startAsking() {
        clearTimeout(askTimer);
        asked = 0;
        askAndGoOn();
    }
    function askAndGoOn() {
        askTime();
        const quickest = clock.known() ? clock.best().roundTrip : Infinity;
        askTimer = setTimeout(askAndGoOn,
            clockAskDelay(asked++, performance.now(), beacons.phase(), quickest));
    }

    function askTime() {
        if (!socket || socket.readyState !== WebSocket.OPEN)
            return;
        // The key is the time as sent, which comes back as it went.
        const sent = performance.now().toFixed(3);
        pending.set(Number(sent), Number(sent));
        socket.send("time " + sent);
        if (pending.size > 20)
            pending.delete(pending.keys().next().value);
    }

    // The clock's line is said once after connecting, then only while the
    // estimate cannot be trusted (and once more when it can again).
    let clockTrouble = false;
    function syncText() {
        return `同期ずれ ±${Math.max(1, Math.round(clock.error()))} ms`;
    }
    function showSync() {
        if (clock.known())
            setStatus(syncText());
    }
    function checkSync() {
        if (!socket || socket.readyState !== WebSocket.OPEN || !clock.known())
            return;
        const trouble = clock.error() > untrustedClockMs;
        if (trouble)
            setStatus(`${syncText()}：ネットワークが混んでいます`, true);
        else if (clockTrouble)
            setStatus(syncText());
        clockTrouble = trouble;
    }

    function connect() {
        setStatus("接続中…");
        socket = new WebSocket(`ws://${location.host}/ws`);
        socket.onopen = () => {
            setStatus("接続しました");
            clock.forget();
            beacons.forget();
            pressNumber = 0;
            lastShownSeq = -1;
            // A paired phone stays paired across a reload or a short drop.
            if (token)
                socket.send(`resume ${token}`);
            startAsking();
            setTimeout(showSync, 1000);
        };
        socket.onmessage = (event) => {
            beacons.arrived(performance.now());
            try {
                handle(JSON.parse(event.data));
            } catch (error) {
                // A message this page does not know is passed over.
            }
        };
        socket.onclose = () => {
            socket = null;
            setStatus("接続が切れました。つなぎ直しています…", true);
            setTimeout(connect, 1000);
        };
    }

    function goFullScreen() {
        const element = document.documentElement;
        const request = element.requestFullscreen || element.webkitRequestFullscreen;
        if (request && !document.fullscreenElement)
            request.call(element).catch(() => {});
        // Wake Lock needs a secure page, which a plain http:// page in the
        // hall is not: a muted video that loops keeps the screen on instead.
        const video = document.getElementById("awake");
        video.play().catch(() => {});
        hint.classList.add("faded");
    }


    // ---- the operator's phone as the clicker ----

    const operate = document.getElementById("operate");
    const pairingForm = document.getElementById("pairing");
    const pairingMessage = document.getElementById("pairing-message");
    const controller = document.getElementById("controller");
    const sent = document.getElementById("sent");
    let token = localStorage.getItem("yomiban.token");

    function deviceName() {
        const agent = navigator.userAgent;
        for (const name of ["iPhone", "iPad", "Android", "Windows", "Macintosh", "Linux"]) {
            if (agent.includes(name))
                return name;
        }
        return "ブラウザ";
    }
    document.getElementById("device").value = deviceName();

    // Presses are numbered from 1 on each connection: the program runs a
    // press only once, in order. It counts afresh for every connection and
    // every pairing, so the numbers need only rise on one connection.
    let pressNumber = 0;
    const waitingText = "本体でダイアログが開いています。閉じるまで操作できません。";
    function nextSequence() {
        pressNumber += 1;
        return pressNumber;
    }

    function showController(on) {
        controller.hidden = !on;
        operate.hidden = on;
        if (on)
            pairingForm.hidden = true;
    }

    operate.addEventListener("click", (event) => {
        event.stopPropagation();
        pairingForm.hidden = false;
        pairingMessage.textContent = "";
        document.getElementById("code").focus();
    });
    document.getElementById("cancel").addEventListener("click", (event) => {
        event.stopPropagation();
        pairingForm.hidden = true;
    });
    pairingForm.addEventListener("click", (event) => event.stopPropagation());
    controller.addEventListener("click", (event) => event.stopPropagation());
    pairingForm.addEventListener("submit", (event) => {
        event.preventDefault();
        const code = document.getElementById("code").value.trim();
        const name = document.getElementById("device").value.replace(/[\x00-\x1f\x7f]/g, "").trim();
        if (!/^[0-9]{6}$/.test(code)) {
            pairingMessage.textContent = "6桁の数字を入力してください。";
            return;
        }
        if (!socket || socket.readyState !== WebSocket.OPEN) {
            pairingMessage.textContent = "接続が切れています。つながってからもう一度入力してください。";
            return;
        }
        socket.send(`pair ${code} ${name || "ブラウザ"}`);
    });
    for (const button of controller.querySelectorAll("button[data-command]")) {
        button.addEventListener("click", () => {
            // A press while the network is away is not kept for later.
            if (!socket || socket.readyState !== WebSocket.OPEN) {
                sent.textContent = "送信できませんでした（接続が切れています）";
                return;
            }
            socket.send(`command ${nextSequence()} ${button.dataset.command}`);
            sent.textContent = "送信中…";
        });
    }

    function handleControl(message) {
        switch (message.t) {
        case "paired":
            if (message.token) {
                token = message.token;
                localStorage.setItem("yomiban.token", token);
            }
            showController(true);
            return true;
        case "unpaired":
            token = null;
            localStorage.removeItem("yomiban.token");
            showController(false);
            return true;
        case "wrong":
            pairingMessage.textContent = `コードが違います（あと ${message.left} 回まちがえると1分間入力できません）。`;
            return true;
        case "locked":
            pairingMessage.textContent = `5回まちがえたため、${message.seconds}秒間は入力できません。入力するたびに待ち時間がやり直しになります。`;
            return true;
        case "controls":
            document.getElementById("next").disabled = !message.next;
            document.getElementById("again").disabled = !message.again;
            document.getElementById("pause").disabled = !message.pause;
            document.getElementById("pause").textContent = message.paused ? "再開" : "中断";
            document.getElementById("blank").textContent = message.blank ? "暗転をやめる" : "暗転";
            document.getElementById("left").textContent = message.count;
            // A dialog on the program's screen waits for an answer.
            document.getElementById("blank").disabled = !!message.waiting;
            if (message.waiting)
                sent.textContent = waitingText;
            else if (sent.textContent === waitingText)
                sent.textContent = "";
            return true;
        case "ack":
            // A press the program did not take is said so, never left silent.
            sent.textContent = message.run ? "送りました"
                                           : "この操作は実行されませんでした。もう一度押してください。";
            return true;
        }
        return false;
    }
    window.yomibanPaired = () => !controller.hidden;

    window.addEventListener("resize", resize);
    // The operator's panel coming or going changes the picture's space too.
    if (typeof ResizeObserver !== "undefined")
        new ResizeObserver(resize).observe(screen.canvas);
    document.addEventListener("visibilitychange", () => {
        if (document.visibilityState !== "visible")
            return;
        // Back from the background or from sleep: the clock anew, at once,
        // and the frame due now, never a replay of the frames missed.
        clock.forget();
        beacons.forget();
        startAsking();
        if (shown)
            shown.due = undefined;
    });
    document.addEventListener("click", goFullScreen);
    setInterval(checkSync, 3000);
    setTimeout(() => hint.classList.add("faded"), 8000);
    resize();
    connect();
    requestAnimationFrame(refresh);
}
