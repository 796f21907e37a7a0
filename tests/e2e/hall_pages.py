#!/usr/bin/python3
"""Opens pages of the hall server in headless Chromium and reports what they
showed, over the DevTools protocol (python3-websocket).

  hall_pages.py open DEVTOOLS_PORT URL COUNT STATE_FILE [SECOND_URL]
      opens COUNT pages at URL (the second at SECOND_URL if given), waits until every page knows the program's
      clock, writes "ready" to STATE_FILE; when STATE_FILE says "reload",
      reloads the last page and writes "reloaded" once it knows the clock
      again; when STATE_FILE says "done", writes each page's frames as JSON
      to STATE_FILE.json and a screenshot of the first page to
      STATE_FILE.png.
  hall_pages.py check FRAMES_JSON PROBE_FILE INTERVAL_MS
      checks that every page drew the countdown's 始め for three seconds and
      then the title, and showed the frames the picture box showed (the
      probe's point 0), in order, each for at least half the interval and
      none with its stand-in.
  hall_pages.py controller DEVTOOLS_PORT URL CODE STATE_FILE
      a page that never paired sends 次の札 and writes "unpaired-sent"; once
      STATE_FILE says "checked", a second page pairs with CODE, presses 次の札
      and writes "pressed"; at a phone's, a tablet's and a laptop's sizes the
      paired page's panel leaves the picture uncovered and its lines are
      large enough to read; then the first page tries five wrong codes and
      writes what it was told.
  hall_pages.py screenshot DEVTOOLS_PORT URL WIDTH HEIGHT FILE
      a page at a phone's size, once it has shown a frame, as a PNG.
  hall_pages.py guard DEVTOOLS_PORT PORT
      a page of another origin (http://localhost:PORT/) cannot open the
      server's WebSocket at 127.0.0.1; one address (127.0.0.2) gets eight
      WebSockets and no ninth, while another (127.0.0.3) still connects.
  hall_pages.py flood PORT STATE_FILE
      from 127.0.0.4, sends clock questions as fast as the socket takes them,
      connecting again each time the server closes it, until STATE_FILE says
      "done"; prints how many times it was closed.
"""

import base64
import json
import os
import select
import socket
import sys
import time
import urllib.request

import websocket


class DevTools:
    def __init__(self, port):
        version = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version"))
        self.socket = websocket.create_connection(version["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def evaluate(self, session, expression):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True}, session)
        return result.get("result", {}).get("value")


def open_pages(port, url, count, state_file, second_url=None):
    tools = DevTools(port)
    sessions = []
    for number in range(count):
        # Each in a window of its own, as on a device of its own: a tab
        # behind another would get no display refreshes.
        page_url = second_url if number == 1 and second_url else url
        target = tools.call("Target.createTarget", {"url": page_url, "newWindow": True})["targetId"]
        session = tools.call("Target.attachToTarget",
                             {"targetId": target, "flatten": True})["sessionId"]
        # A page in the background would have its refreshes throttled.
        tools.call("Emulation.setFocusEmulationEnabled", {"enabled": True}, session)
        tools.call("Page.bringToFront", {}, session)
        sessions.append(session)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        known = [tools.evaluate(s, "window.yomibanClock ? window.yomibanClock.known() && "
                                   "window.yomibanClock.samples.length >= 5 : false")
                 for s in sessions]
        if all(known):
            break
        time.sleep(0.2)
    else:
        sys.exit("the pages never learnt the program's clock")
    errors = [tools.evaluate(s, "window.yomibanClock.error()") for s in sessions]
    with open(state_file, "w") as state:
        state.write("ready\n")
    deadline = time.monotonic() + 120
    reloaded = False
    while time.monotonic() < deadline:
        with open(state_file) as state:
            said = state.read()
        if said.startswith("done"):
            break
        if "reload" in said and not reloaded:
            # A device that comes (or comes back) in the middle of the game.
            reloaded = True
            tools.call("Page.reload", {}, sessions[-1])
            time.sleep(0.2)
            wait_for(tools, sessions[-1], "window.yomibanClock && window.yomibanClock.known()",
                     "knew the clock after reloading", 60)
            say(state_file, "reloaded")
        time.sleep(0.1)
    else:
        sys.exit("the card never ended")
    time.sleep(0.5)
    pages = []
    for session in sessions:
        shown = tools.evaluate(session, "JSON.stringify(window.yomibanShown)")
        drawn = tools.evaluate(session, "JSON.stringify(window.yomibanDrawn)")
        pages.append({"shown": json.loads(shown), "drawn": json.loads(drawn),
                      "clockError": tools.evaluate(session, "window.yomibanClock.error()")})
    with open(state_file + ".json", "w") as out:
        json.dump({"pages": pages, "clockErrorsAtStart": errors}, out)
    shot = tools.call("Page.captureScreenshot", {"format": "png"}, sessions[0])
    with open(state_file + ".png", "wb") as out:
        out.write(base64.b64decode(shot["data"]))


def wait_for(tools, session, expression, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if tools.evaluate(session, expression):
            return
        time.sleep(0.1)
    sys.exit(f"the page never {what}")


def wait_state(state_file, word, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(state_file) as state:
            if word in state.read():
                return
        time.sleep(0.1)
    sys.exit(f"the test never said {word}")


def say(state_file, word):
    with open(state_file, "a") as state:
        state.write(word + "\n")


def enter_code(tools, session, code):
    tools.evaluate(session, f"""
        document.getElementById("operate").click();
        document.getElementById("code").value = "{code}";
        document.getElementById("pairing").requestSubmit();""")


# The devices of a club's evening: two phones, a tablet, a laptop.
DEVICE_SIZES = [(390, 844), (360, 740), (820, 1180), (1280, 800)]

# What is wrong with the page's layout at its present size, or "".
LAYOUT_PROBLEMS = """(() => {
    const picture = window.yomibanPictureRect();
    const problems = [];
    for (const id of ["controller", "operate"]) {
        const element = document.getElementById(id);
        if (element.hidden)
            continue;
        const box = element.getBoundingClientRect();
        if (box.left < picture.x + picture.w - 1 && picture.x + 1 < box.right &&
                box.top < picture.y + picture.h - 1 && picture.y + 1 < box.bottom)
            problems.push(`#${id} covers the picture`);
        if (box.right > innerWidth + 1 || box.bottom > innerHeight + 1)
            problems.push(`#${id} goes off the screen`);
    }
    if (picture.w * picture.h < 0.3 * innerWidth * innerHeight)
        problems.push(`the picture is ${Math.round(picture.w)}x${Math.round(picture.h)}`);
    for (const id of ["status", "hint", "sent", "count"]) {
        const size = parseFloat(getComputedStyle(document.getElementById(id)).fontSize);
        if (size < 16)
            problems.push(`#${id} is ${size}px`);
    }
    return problems.join(", ");
})()"""


def check_layout(tools, session):
    for width, height in DEVICE_SIZES:
        tools.call("Emulation.setDeviceMetricsOverride",
                   {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True},
                   session)
        time.sleep(0.3)
        problems = tools.evaluate(session, LAYOUT_PROBLEMS)
        if problems:
            sys.exit(f"at {width}x{height}: {problems}")


def controller(port, url, code, state_file):
    tools = DevTools(port)
    sessions = []
    for _ in range(2):
        target = tools.call("Target.createTarget", {"url": url, "newWindow": True})["targetId"]
        sessions.append(tools.call("Target.attachToTarget",
                                   {"targetId": target, "flatten": True})["sessionId"])
    stranger, operator = sessions
    for session in sessions:
        wait_for(tools, session, "window.yomibanClock && window.yomibanClock.known()",
                 "connected")

    # A page that never paired sends the message a controller would.
    tools.evaluate(stranger, f"""
        window.strangerSocket = new WebSocket("ws://" + location.host + "/ws");
        window.strangerSocket.onopen = () => window.strangerSocket.send("command 99999 next");""")
    time.sleep(0.5)
    say(state_file, "unpaired-sent")
    wait_state(state_file, "checked")

    enter_code(tools, operator, code)
    wait_for(tools, operator, "window.yomibanPaired()", "paired")
    wait_for(tools, operator, "!document.getElementById('next').disabled", "offered 次の札")
    tools.evaluate(operator, "document.getElementById('next').click()")
    say(state_file, "pressed")
    check_layout(tools, operator)
    check_layout(tools, stranger)

    # Five wrong codes lock the stranger's address out.
    for _ in range(5):
        enter_code(tools, stranger, "000000")
        time.sleep(0.3)
    told = tools.evaluate(stranger, "document.getElementById('pairing-message').textContent")
    say(state_file, "told " + told.replace("\n", " "))


def screenshot(port, url, width, height, file):
    tools = DevTools(port)
    target = tools.call("Target.createTarget", {"url": "about:blank", "newWindow": True})["targetId"]
    session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    tools.call("Emulation.setDeviceMetricsOverride",
               {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True}, session)
    tools.call("Page.navigate", {"url": url}, session)
    wait_for(tools, session, "window.yomibanClock && window.yomibanClock.known()", "connected")
    time.sleep(9)  # the hint at the top fades, as it does on a phone left alone
    shot = tools.call("Page.captureScreenshot", {"format": "png"}, session)
    with open(file, "wb") as out:
        out.write(base64.b64decode(shot["data"]))


def upgrade(port, source):
    """A WebSocket handshake from the address `source`, as a page sends it;
    the socket, and whether the server switched protocols."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=5,
                                          source_address=(source, 0))
    key = base64.b64encode(os.urandom(16)).decode()
    answer = b""
    try:
        # A server that turns the address away closes at once, perhaps
        # before the request is even written.
        connection.sendall((f"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                            f"Origin: http://127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
                            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        while b"\r\n\r\n" not in answer:
            chunk = connection.recv(4096)
            if not chunk:
                break
            answer += chunk
    except OSError:
        pass
    return connection, answer.startswith(b"HTTP/1.1 101")


def text_frame(text):
    """A client's text frame: masked, as a browser sends it."""
    payload = text.encode()
    mask = os.urandom(4)
    masked = bytes(byte ^ mask[i % 4] for i, byte in enumerate(payload))
    return bytes([0x81, 0x80 | len(payload)]) + mask + masked


def guard(devtools_port, port):
    failures = []
    tools = DevTools(devtools_port)
    target = tools.call("Target.createTarget",
                        {"url": f"http://localhost:{port}/", "newWindow": True})["targetId"]
    session = tools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    wait_for(tools, session, "window.yomibanClock && window.yomibanClock.known()",
             "connected from its own origin")
    tools.evaluate(session, f"""
        window.foreign = "waiting";
        const foreign = new WebSocket("ws://127.0.0.1:{port}/ws");
        foreign.onopen = () => window.foreign = "opened";
        foreign.onclose = () => {{ if (window.foreign === "waiting") window.foreign = "refused"; }};""")
    deadline = time.monotonic() + 10
    while tools.evaluate(session, "window.foreign") == "waiting" and time.monotonic() < deadline:
        time.sleep(0.1)
    told = tools.evaluate(session, "window.foreign")
    if told != "refused":
        failures.append(f"a page of another origin's WebSocket was {told}")
    tools.call("Target.closeTarget", {"targetId": target})

    held = []
    for i in range(8):
        connection, switched = upgrade(port, "127.0.0.2")
        held.append(connection)
        if not switched:
            failures.append(f"connection {i + 1} from 127.0.0.2 was refused")
    ninth, switched = upgrade(port, "127.0.0.2")
    if switched:
        failures.append("a ninth connection from 127.0.0.2 was taken")
    other, switched = upgrade(port, "127.0.0.3")
    if not switched:
        failures.append("127.0.0.3 was refused while 127.0.0.2 held its share")
    for connection in held + [ninth, other]:
        connection.close()
    if failures:
        sys.exit("; ".join(failures))
    print("a foreign page refused; 127.0.0.2 held 8 connections, not 9; 127.0.0.3 connected")


def flood(port, state_file):
    closed = 0
    sent = 0
    message = text_frame("time 1")
    while True:
        with open(state_file) as state:
            if "done" in state.read():
                break
        try:
            connection, switched = upgrade(port, "127.0.0.4")
        except OSError:
            time.sleep(0.05)
            continue
        if not switched:
            connection.close()
            time.sleep(0.05)
            continue
        opened = time.monotonic()
        try:
            while True:
                if time.monotonic() - opened > 10:
                    sys.exit(f"a socket that sent {sent} messages was not closed in 10 s")
                writable = select.select([connection], [connection], [], 1)
                if connection in writable[0] and connection.recv(65536) == b"":
                    break
                if connection in writable[1]:
                    connection.send(message)
                    sent += 1
        except OSError:
            pass
        closed += 1
        connection.close()
        # One flooding socket at a time: the next after a pause.
        time.sleep(0.2)
    print(f"closed {closed} times after {sent} messages")


def collapsed(names):
    result = []
    for name in names:
        if not result or result[-1] != name:
            result.append(name)
    return result


def same_frames(page, box, stalled, interval):
    """Whether the page showed the frames the box showed, in order: a frame of
    the page's that the probe did not see at the box counts only if the
    probe's gaps before its next sighting leave half an interval for it."""
    at = 0
    for name, gaps in zip(box, stalled):
        found = page.index(name, at) if name in page[at:] else None
        if found is None or (found - at) * interval / 2 > gaps:
            return False
        at = found + 1
    return at == len(page)


def check(frames_json, probe_file, interval):
    with open(frames_json) as data:
        pages = json.load(data)["pages"]
    box = []
    # The time the probe spent in gaps of over a millisecond before each
    # sighting: frames shown meanwhile may have gone unseen by it.
    stalled = []
    with open(probe_file) as probe:
        for line in probe:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 5 and fields[0] == "0":
                box.append(fields[1])
                stalled.append(float(fields[4]))
    # From 始 to 次, as the picture box showed them.
    if "始" not in box or "次" not in box:
        sys.exit(f"the picture box did not show a whole card: {' '.join(box)}")
    first, last = box.index("始"), box.index("次") + 1
    box, stalled = box[first:last], stalled[first:last]
    failures = []
    # The countdown before the card: 始め for three seconds, then the title,
    # on the pages there all along. A page draws at its refreshes, which a
    # loaded machine can hold back a few hundred milliseconds.
    call_ended = None
    for number, page in enumerate(pages[:-1], 1):
        drawn = page["drawn"]
        calls = [i for i, d in enumerate(drawn) if d["what"] == "countdown 始め"]
        if not calls or calls[-1] + 1 >= len(drawn) or drawn[calls[-1] + 1]["what"] != "題" or \
                not 2000 <= drawn[calls[-1] + 1]["at"] - drawn[calls[-1]]["at"] <= 4000:
            failures.append(f"page {number} drew {' / '.join(d['what'] for d in drawn)}")
            continue
        ended = drawn[calls[-1] + 1]["at"]
        call_ended = ended if call_ended is None else min(call_ended, ended)
    # The page reloaded during 始め never shows the title before 始め ends.
    early = [frame for frame in pages[-1]["shown"]
             if frame["name"] == "題" and call_ended is not None and frame["at"] < call_ended - 700]
    if early:
        failures.append(f"the page reloaded during 始め showed the title {call_ended - early[0]['at']:.0f} "
                        "ms before 始め ended")
    for number, page in enumerate(pages, 1):
        shown = page["shown"]
        names = collapsed([frame["name"] for frame in shown])
        if "始" in names:
            names = names[names.index("始"):]
        if "次" in names:
            names = names[:names.index("次") + 1]
        if not same_frames(names, box, stalled, interval):
            failures.append(f"page {number} showed {' '.join(names)}; the box {' '.join(box)}")
            continue
        # Every picture was fetched when the page came, seconds before the card.
        card_start = max(i for i, frame in enumerate(shown) if frame["name"] == "始")
        stand_ins = [frame["name"] for frame in shown[card_start:] if frame.get("standIn")]
        if stand_ins:
            failures.append(f"page {number} showed {' '.join(stand_ins)} as a stand-in")
        onsets = [frame for frame in shown if frame["name"] in box]
        start = next(i for i, frame in enumerate(onsets) if frame["name"] == "始")
        onsets = onsets[start:]
        shortest = min(b["at"] - a["at"] for a, b in zip(onsets, onsets[1:]))
        # A page shows a frame at a display refresh: one refresh (16.7 ms)
        # is its resolution.
        if shortest + 1000 / 60 < interval / 2:
            failures.append(f"page {number}: a frame stayed only {shortest:.1f} ms")
        print(f"page {number}: {len(names)} frames in order, the shortest {shortest:.1f} ms, "
              f"clock error ±{page['clockError']:.2f} ms")
    if failures:
        sys.exit("; ".join(failures))


if __name__ == "__main__":
    if len(sys.argv) in (6, 7) and sys.argv[1] == "open":
        open_pages(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5], *sys.argv[6:])
    elif len(sys.argv) == 6 and sys.argv[1] == "controller":
        controller(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5])
    elif len(sys.argv) == 7 and sys.argv[1] == "screenshot":
        screenshot(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
    elif len(sys.argv) == 4 and sys.argv[1] == "guard":
        guard(int(sys.argv[2]), int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "flood":
        flood(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        sys.exit(__doc__)
