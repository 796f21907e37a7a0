// The page's clock estimate, its choice of frame and its pictures, run with
// Node:
//   node server/tests/clock_test.js
"use strict";
const assert = require("assert");
const { ClockEstimate, BeaconWatch, frameDueAt, frameToShow, clockAskDelay, beaconMs } =
    require("../page/page.js");
const { PictureCache } = require("../page/screen.js");

// Each case: round trips as [page sent, program answered, page received], and
// the offset (program − page) the estimate must give, within `within` ms.
const cases = [
    { name: "one symmetric round trip", samples: [[100, 1100, 102]], offset: 999, within: 0 },
    {
        name: "the quickest round trip wins over slow ones",
        samples: [[0, 1030, 40], [100, 1101, 102], [200, 1240, 260]],
        offset: 1000, within: 0,
    },
    {
        // The request took 18 ms, the reply 2 ms: the estimate can be off by
        // half the round trip at most, and is.
        name: "an asymmetric round trip is off by at most half of it",
        samples: [[0, 1018, 20]], offset: 1000, within: 10,
    },
    {
        name: "an outlier delayed on one side is passed over",
        samples: [[0, 1001, 2], [10, 1500, 900], [20, 1021, 22], [30, 1400, 420]],
        offset: 1000, within: 1,
    },
    { name: "a reply from before the request is ignored", samples: [[50, 1000, 40]], offset: 0, within: 0 },
];

for (const c of cases) {
    const clock = new ClockEstimate();
    for (const [sent, program, received] of c.samples)
        clock.add(sent, program, received);
    assert.ok(Math.abs(clock.offset() - c.offset) <= c.within,
        `${c.name}: offset ${clock.offset()}, expected ${c.offset} ± ${c.within}`);
}

// Only the last samples are kept: an old quick one gives way.
{
    const clock = new ClockEstimate(3);
    clock.add(0, 1000, 0);
    for (let i = 1; i <= 3; ++i)
        clock.add(i * 100, 2000 + i * 100 + 5, i * 100 + 10);
    assert.strictEqual(clock.offset(), 2000);
    assert.strictEqual(clock.error(), 5);
}

// After a sleep the page forgets what it knew of the clock.
{
    const clock = new ClockEstimate();
    clock.add(0, 1000, 2);
    clock.forget();
    assert.ok(!clock.known());
    clock.add(5000, 9000, 5002);
    assert.strictEqual(clock.offset(), 3999);
}

// A frame shows on the refresh nearest its time.
{
    const queue = [{ seq: 1, due: 1000 }, { seq: 2, due: 1100 }];
    const refresh = 1000 / 60;
    assert.strictEqual(frameDueAt(queue, 990, refresh), null);
    assert.strictEqual(frameDueAt(queue, 992, refresh).seq, 1);
    assert.strictEqual(frameDueAt(queue, 1050, refresh).seq, 1);
    // Both due (the page was held up): the later one, the earlier is skipped.
    assert.strictEqual(frameDueAt(queue, 1200, refresh).seq, 2);
}

// A frame that appeared late stays half its interval, as in the picture box,
// and the frames after it follow in order, none skipped, until the page has
// caught up; one on time, or with nothing after it, changes nothing.
{
    const refresh = 1000 / 60;
    const queue = [{ seq: 2, due: 1100 }, { seq: 3, due: 1200 }];
    const cases = [
        // [the frame on screen (due, appeared at), now, the frame shown or null]
        [{ due: 1000, shownAt: 1000 }, 1095, 2], // on time: the next on its refresh
        [{ due: 1000, shownAt: 1070 }, 1095, null], // 70 ms late: kept to 1120
        [{ due: 1000, shownAt: 1070 }, 1112, null], // the nearest refresh would cut it short
        [{ due: 1000, shownAt: 1070 }, 1120, 2],
        [{ due: 1000, shownAt: 1070 }, 1190, 2], // its successor not due yet
        [{ due: 1000, shownAt: 1180 }, 1195, null], // later still: half its interval all the same
        [{ due: 1000, shownAt: 1180 }, 1230, 2], // then 2, though 3 is due too
        [{ due: 1100, shownAt: 1230 }, 1270, null], // 2 kept half its interval
        [{ due: 1100, shownAt: 1230 }, 1280, 3], // then 3: caught up
        [{ due: 1000, shownAt: 1000 }, 2150, 3], // over a second behind: the frame due now
        [null, 1095, 2],
        [null, 1225, 3], // a page that has shown nothing starts on the frame due now
    ];
    for (const [current, now, expected] of cases) {
        const shown = frameToShow(queue, current, now, refresh);
        assert.strictEqual(shown === null ? null : shown.seq, expected,
            `on screen ${JSON.stringify(current)}, at ${now}`);
    }
    // 20 ms frames on a 30 Hz screen: two fall due at each refresh, and the
    // page shows the newer rather than falling further behind with each.
    const fast = [{ seq: 2, due: 1020 }, { seq: 3, due: 1040 }];
    assert.strictEqual(frameToShow(fast, { due: 1000, shownAt: 1000 }, 1033, 1000 / 30).seq, 3);
    // The next frame minutes away (次 waiting for a click): a late 次 is held
    // for half a second at most.
    const afterClick = [{ seq: 9, due: 600000 }];
    assert.strictEqual(frameToShow(afterClick, { due: 0, shownAt: 599000 }, 600000, refresh).seq, 9);
    assert.strictEqual(frameToShow(afterClick, { due: 0, shownAt: 599800 }, 600000, refresh), null);
    assert.strictEqual(frameToShow(afterClick, { due: 0, shownAt: 599800 }, 600300, refresh).seq, 9);
}

// A phone saving power: requests take 3 ms, replies 3 ms to the access
// point and then wait for the phone's next beacon. The page watches when its
// messages arrive, finds the beacons and aims its questions just before them:
// after 16 questions the estimate is off by about a millisecond,
// whatever the beacons' phase (spread over the period, without aiming, it was
// off by up to 6 ms), and the page's own bound covers its true error.
{
    const trueOffset = 5000;
    for (const beaconPhase of [0, 17, 51.2, 90, 101.9]) {
        const clock = new ClockEstimate();
        const beacons = new BeaconWatch();
        const replies = [];
        let sent = 1000;
        for (let asked = 0; asked < 16; ++asked) {
            const answered = sent + 3;
            const beacon = Math.ceil((answered + 3 - beaconPhase) / beaconMs) * beaconMs + beaconPhase;
            replies.push([sent, answered + trueOffset, beacon]);
            for (const [from, program, at] of replies.filter(([, , at]) => at <= sent)) {
                clock.add(from, program, at);
                beacons.arrived(at);
            }
            replies.splice(0, replies.length, ...replies.filter(([, , at]) => at > sent));
            sent += clockAskDelay(asked, sent, beacons.phase());
        }
        for (const [from, program, at] of replies)
            clock.add(from, program, at);
        const error = Math.abs(clock.offset() - trueOffset);
        assert.ok(error <= 1.5, `beacons at phase ${beaconPhase}: off by ${error.toFixed(1)} ms`);
        assert.ok(clock.error() >= error, `beacons at phase ${beaconPhase}: bound ${clock.error()} < ${error}`);
    }
}

// The beacons are found where most messages arrive at one phase of their
// period, across the period's end too, and not on a network without them.
{
    const cases = [
        // [name, arrival times, the phase expected (null: none), within ms]
        ["at one phase", Array.from({ length: 20 }, (_, i) => 40 + i * 3 * beaconMs), 40, 0.01],
        ["a few ms apart", Array.from({ length: 20 }, (_, i) => 40 + (i % 4) + i * beaconMs), 40, 0.01],
        ["across the period's end", Array.from({ length: 20 }, (_, i) => (i % 2 ? 101 : 3) + i * beaconMs), 101, 0.01],
        ["at every phase", Array.from({ length: 40 }, (_, i) => i * 105), null, 0],
        ["too few to tell", [40, 40 + beaconMs, 40 + 2 * beaconMs], null, 0],
    ];
    for (const [name, arrivals, expected, within] of cases) {
        const beacons = new BeaconWatch();
        for (const at of arrivals)
            beacons.arrived(at);
        const phase = beacons.phase();
        if (expected === null)
            assert.strictEqual(phase, null, name);
        else
            assert.ok(phase !== null && Math.abs(phase - expected) <= within, `${name}: ${phase}`);
    }
}

// A picture is fetched once; one whose fetch failed is fetched again the next
// time it is asked for, and a picture on screen is drawn once it is ready.
(async () => {
    const fetched = [];
    const failing = new Set(["a.png"]);
    const cache = new PictureCache(() => {
        const image = {
            decode: () => {
                fetched.push(image.src);
                return failing.has(image.src) ? Promise.reject(new Error("dropped")) : Promise.resolve();
            },
        };
        return image;
    });
    const decoded = [];
    const first = cache.get("a.png", (image) => decoded.push(image));
    assert.strictEqual(cache.get("b.png", (image) => decoded.push(image)), cache.get("b.png", () => {}));
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepStrictEqual(fetched, ["a.png", "b.png"]);
    assert.strictEqual(decoded.length, 1, "only b.png was decoded");
    failing.delete("a.png"); // the network is back
    const again = cache.get("a.png", (image) => decoded.push(image));
    assert.notStrictEqual(again, first, "a failed picture is fetched again");
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepStrictEqual(fetched, ["a.png", "b.png", "a.png"]);
    assert.strictEqual(decoded[1], again);
    assert.strictEqual(cache.get("a.png", () => {}), again, "and then kept");
    assert.strictEqual(cache.get("", () => {}), null);
    console.log("clock_test: all passed");
})();
