#!/usr/bin/python3
"""The reader in a browser as a user meets it, in Debian's headless Chromium
over the DevTools protocol (python3-websocket):

  browser_edition.py EDITION_FOLDER

opens index.html from disk (file://); refuses a file that is no deck and a
speed out of range with the reader's messages; loads a Shift_JIS deck through the file input;
札をきる (F12), 開始 (F1) at 100 ms: every frame of the card in order, each on
screen for at least half the interval by the page's own refresh times, none
with its stand-in, and the last picture on a screenshot; then the speed kept
over a reload, four cards of the built-in 百人一首 chosen in 札の選択; and,
served from a web server on localhost, the page opened again, with every
picture, once the server is gone (the service worker's copy). Tests nothing of the user's: a profile of its own in a
temporary folder.
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

from chromium import Chromium, fail

INTERVAL_MS = 100
# あいう in Shift_JIS, one card; a game begins with 始.
DECK = bytes([0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x0D, 0x0A])
EXPECTED = ["始", "、", "壱", "弐", "、", "あ", "、", "い", "、", "う", "、", "次"]


# Compares the picture box on a screenshot with a picture file, both decoded by
# the page from data: addresses (a page from disk may not read its pixels
# otherwise): the mean difference per channel, 0-255.
COMPARE = """
(async (shot, picture) => {
    const image = async (src) => { const i = new Image(); i.src = src; await i.decode(); return i; };
    const [screen, file] = await Promise.all([image(shot), image(picture)]);
    const rect = window.yomibanPictureRect();
    const w = Math.floor(rect.w) - 4, h = Math.floor(rect.h) - 4;
    const pixels = (draw) => {
        const canvas = document.createElement("canvas");
        canvas.width = w; canvas.height = h;
        const context = canvas.getContext("2d");
        draw(context);
        return context.getImageData(0, 0, w, h).data;
    };
    const a = pixels((c) => c.drawImage(screen, rect.x + 2, rect.y + 2, w, h, 0, 0, w, h));
    const b = pixels((c) => c.drawImage(file, 2 * file.naturalWidth / rect.w, 2 * file.naturalHeight / rect.h,
        file.naturalWidth * w / rect.w, file.naturalHeight * h / rect.h, 0, 0, w, h));
    let sum = 0;
    for (let i = 0; i < a.length; i += 4)
        sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
    return sum / (a.length / 4) / 3;
})
"""


# A black picture of one pixel, to compare a darkened picture box with.
BLACK_PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYGAAAAAEAAH2FzhVAAAAAElFTkSuQmCC")


def picture_file(edition, name):
    return os.path.join(edition, "pictures", name.encode().hex().upper() + ".png")


def data_url(data):
    return "data:image/png;base64," + base64.b64encode(data).decode()


def type_speed(browser, text):
    browser.evaluate(f"""(() => {{ const box = document.getElementById('Text1');
        box.value = '{text}'; box.dispatchEvent(new Event('input')); }})()""")


def message_shown(browser):
    return browser.evaluate("document.getElementById('message').open ? "
                            "document.getElementById('messageText').textContent : null")


def serve_offline(browser, edition):
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                               "--directory", edition],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 30
        while True:
            try:
                urllib.request.urlopen(f"http://localhost:{port}/index.html").close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    fail("the folder's web server never answered")
                time.sleep(0.1)
        browser.open(f"http://localhost:{port}/index.html")
        browser.wait_for("window.yomibanReady === true", "started from the web server")
        worker = ("(async () => { const registration = await navigator.serviceWorker.getRegistration(); "
                  "return registration && registration.active ? registration.active.state : 'none'; })()")
        browser.wait_for(f"{worker}.then((state) => state === 'activated')",
                         "activated its service worker", 60)
    finally:
        server.terminate()
        server.wait()
    browser.call("Page.reload")
    time.sleep(0.2)
    browser.wait_for("window.yomibanReady === true", "started again with its web server gone")
    browser.wait_for("window.yomibanPicturesDecoded !== null", "tried its pictures offline")
    decoded = browser.evaluate("window.yomibanPicturesDecoded")
    if decoded != browser.evaluate("yomibanPictures.length"):
        fail(f"offline, only {decoded} pictures could be decoded")
    return decoded


def main():
    edition = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="yomiban-browser-")
    browser = None
    try:
        browser = Chromium(work)
        url = "file://" + os.path.join(edition, "index.html")
        browser.open(url)
        browser.wait_for("window.yomibanReady === true", "started")

        # Files that are no deck: the reader's own message, in the page,
        # naming the file as the user knows it.
        for name, size, data, said in (
                ("damaged.krt", None, bytes([0x82, 0x20]), "Shift_JIS として読み取れない"),
                ("huge.krt", 32 * 1024 * 1024 + 1, b"", "大きすぎます")):
            path = os.path.join(work, name)
            with open(path, "wb") as out:
                out.write(data)
                if size:
                    out.truncate(size)
            browser.choose_file(path)
            browser.wait_for("document.getElementById('message').open", f"refused {name}")
            text = message_shown(browser)
            if said not in text or name not in text:
                fail(f"{name}: the message says {text!r}")
            browser.evaluate("document.getElementById('messageOk').click()")
            browser.wait_for("!document.getElementById('message').open", "closed the message")
            os.remove(path)

        # The page's own messages: バージョン情報.
        browser.evaluate("document.getElementById('mnuVar').click()")
        browser.wait_for("document.getElementById('message').open", "showed バージョン情報")
        browser.evaluate("document.getElementById('messageOk').click()")

        deck = os.path.join(work, "deck.krt")
        with open(deck, "wb") as out:
            out.write(DECK)
        browser.choose_file(deck)
        browser.wait_for("!document.getElementById('cmdShuffle').disabled", "offered 札をきる")
        browser.press("F12", "F12", 123)
        browser.wait_for("!document.getElementById('cmdStart').disabled", "offered 開始")
        # A speed out of range: the reader's message, and the speed back at 500.
        type_speed(browser, "3001")
        browser.press("F1", "F1", 112)
        browser.wait_for("document.getElementById('message').open", "refused the speed 3001")
        if "数値を入力して下さい" not in message_shown(browser):
            fail(f"a speed of 3001: the message says {message_shown(browser)!r}")
        browser.evaluate("document.getElementById('messageOk').click()")
        browser.wait_for("document.getElementById('Text1').value === '500'", "set the speed back to 500")
        type_speed(browser, str(INTERVAL_MS))
        # Every picture decoded, as a page on disk has them within a second.
        browser.wait_for("window.yomibanPicturesDecoded !== null",
                         "tried its pictures")
        decoded = browser.evaluate("`${window.yomibanPicturesDecoded} of ${yomibanPictures.length}`")
        if decoded.split(" of ")[0] != decoded.split(" of ")[1]:
            fail(f"only {decoded} pictures could be decoded")
        browser.evaluate("window.yomibanShown.length = 0")
        browser.press("F1", "F1", 112)
        browser.wait_for("window.yomibanShown.some((f) => f.name === '次')", "read the card")
        time.sleep(0.3)
        shown = json.loads(browser.evaluate("JSON.stringify(window.yomibanShown)"))
        names = [frame["name"] for frame in shown]
        if names != EXPECTED:
            fail(f"the card's frames were {names}, not {EXPECTED}")
        for frame, after in zip(shown, shown[1:]):
            if after["at"] - frame["at"] < INTERVAL_MS / 2:
                fail(f"{frame['name']} was on screen {after['at'] - frame['at']:.1f} ms, "
                     f"less than half of {INTERVAL_MS} ms: {shown}")
        stand_ins = [frame["name"] for frame in shown if frame.get("standIn")]
        if stand_ins:
            fail(f"frames shown as their names, their pictures not ready: {stand_ins}")

        shot = base64.b64decode(browser.call("Page.captureScreenshot", {"format": "png"})["data"])
        with open(os.path.join(work, "last.png"), "wb") as out:
            out.write(shot)
        with open(picture_file(edition, "次"), "rb") as picture:
            difference = browser.evaluate(f"{COMPARE}({json.dumps(data_url(shot))}, "
                                          f"{json.dumps(data_url(picture.read()))})")
        if difference > 8:
            shutil.copy(os.path.join(work, "last.png"), "/tmp/yomiban-browser-last.png")
            fail(f"the screenshot's picture box differs from 次's picture by {difference:.1f} "
                 "a channel (screenshot: /tmp/yomiban-browser-last.png)")

        # B darkens the picture box and brings it back.
        browser.press("b", "KeyB", 66)
        shot = base64.b64decode(browser.call("Page.captureScreenshot", {"format": "png"})["data"])
        dark = browser.evaluate(f"{COMPARE}({json.dumps(data_url(shot))}, {json.dumps(data_url(BLACK_PNG))})")
        browser.press("b", "KeyB", 66)
        if dark > 1:
            fail(f"after B the picture box is not dark (it differs from black by {dark:.1f})")

        # The speed typed is kept over a reload.
        browser.call("Page.reload")
        time.sleep(0.2)
        browser.wait_for("window.yomibanReady === true", "started again")
        speed = browser.evaluate("document.getElementById('Text1').value")
        if speed != str(INTERVAL_MS):
            fail(f"after a reload the speed is {speed!r}, not {INTERVAL_MS}")
        # 札の選択 on the built-in 百人一首: the numbers typed, then 札をきる reads those alone.
        browser.evaluate("document.getElementById('mnuHyakunin').click()")
        browser.wait_for("document.getElementById('txtCount').value === '100'", "loaded 百人一首")
        browser.evaluate("document.getElementById('mnuCardSelection').click()")
        browser.evaluate("document.getElementById('txtRanges').value = '1-3, 100'")
        browser.evaluate("document.getElementById('selectionOk').click()")
        browser.wait_for("!document.getElementById('frmCardSelection').open", "closed 札の選択")
        browser.press("F12", "F12", 123)
        browser.wait_for("document.getElementById('txtCount').value === '4'", "chose four cards")
        # At 20 ms a frame, faster than a refresh: every frame drawn, 始 too,
        # and none on screen for less than half the interval. 開始 is clicked
        # just after a refresh, so that the first tick falls due by the next
        # one, where 始 is still to be drawn.
        type_speed(browser, "20")
        browser.evaluate("window.yomibanShown.length = 0")
        browser.evaluate("requestAnimationFrame(() => document.getElementById('cmdStart').click())")
        browser.wait_for("window.yomibanShown.some((f) => f.name === '次')", "read a card at 20 ms")
        fast = json.loads(browser.evaluate("JSON.stringify(window.yomibanShown)"))
        if fast[0]["name"] != "始":
            fail(f"at 20 ms the card began with {fast[0]['name']}, not 始")
        for frame, after in zip(fast, fast[1:]):
            if after["at"] - frame["at"] < 10:
                fail(f"at 20 ms {frame['name']} was on screen {after['at'] - frame['at']:.1f} ms")
        # Served over http://localhost (a secure page, as https is): the
        # service worker keeps the folder, and the page opens with the server gone.
        served = serve_offline(browser, edition)

        print(f"browser edition: the card's {len(shown)} frames in order at {INTERVAL_MS} ms, "
              f"the last picture on screen (differs by {difference:.1f}), the speed kept, "
              f"offline with {served} pictures")
    finally:
        if browser:
            browser.close()
        shutil.rmtree(work, ignore_errors=True)


main()
