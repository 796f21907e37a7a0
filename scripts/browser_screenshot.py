#!/usr/bin/python3
"""The README's screenshot of the reader in a browser, in Debian's headless
Chromium over the DevTools protocol (python3-websocket):

  browser_screenshot.py EDITION_FOLDER FILE [WIDTH HEIGHT]

opens index.html from disk (file://), loads 百人一首 from the ファイル menu,
札をきる (F12), 開始 (F1), pauses (Shift+F9) on the card's first mora and
saves the page as a PNG. A profile of its own in a temporary folder.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket


def fail(message):
    sys.exit(f"browser_screenshot: {message}")


class Page:
    def __init__(self, work, width, height):
        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", f"--window-size={width},{height}",
             f"--user-data-dir={work}/profile", "--remote-debugging-port=0", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(f"{work}/chromium.log", "w"))
        port_file = f"{work}/profile/DevToolsActivePort"
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                fail("Chromium's DevTools never answered: " + open(f"{work}/chromium.log").read())
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        version = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version"))
        self.socket = websocket.create_connection(version["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.session = None

    def call(self, method, params=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if self.session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})

    def open(self, url):
        target = self.call("Target.createTarget", {"url": url, "newWindow": True})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.call("Page.bringToFront")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, what, seconds=60):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        fail(f"the page never {what}")

    def press(self, key, key_code, shift=False):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": key,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "modifiers": 8 if shift else 0})

    def close(self):
        self.process.terminate()
        self.process.wait()


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit("usage: browser_screenshot.py EDITION_FOLDER FILE [WIDTH HEIGHT]")
    edition = os.path.abspath(sys.argv[1])
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) == 5 else (1024, 700)
    work = tempfile.mkdtemp(prefix="yomiban-screenshot-")
    page = None
    try:
        page = Page(work, width, height)
        page.open("file://" + os.path.join(edition, "index.html"))
        page.wait_for("window.yomibanReady === true", "started")
        page.evaluate("document.getElementById('mnuHyakunin').click()")
        page.wait_for("!document.getElementById('cmdShuffle').disabled", "loaded 百人一首")
        page.press("F12", 123)
        page.wait_for("!document.getElementById('cmdStart').disabled", "offered 開始")
        page.wait_for("window.yomibanPicturesDecoded !== null", "decoded its pictures")
        page.evaluate("window.yomibanShown.length = 0")
        page.press("F1", 112)
        # 始, the blank, the two beats and the blank: the first mora is the sixth frame.
        page.wait_for("window.yomibanShown.length >= 6", "showed the card's first mora")
        page.press("F9", 120, shift=True)
        page.wait_for("document.getElementById('mnuPause').textContent.startsWith('再開')", "paused")
        time.sleep(0.5)
        shot = page.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(sys.argv[2], "wb") as out:
            out.write(base64.b64decode(shot))
    finally:
        if page:
            page.close()
        shutil.rmtree(work, ignore_errors=True)


main()
