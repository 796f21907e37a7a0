#!/usr/bin/python3
"""The reader in a browser in WebKit, Safari's engine, as Debian has it
(WebKitGTK's MiniBrowser, driven by WebKitWebDriver on an Xvfb server of its
own):

  webkit_edition.py EDITION_FOLDER

opens index.html from disk (file://); loads a Shift_JIS deck through the
file input, and a deck of 3.7 MB (WebKit's worker may not read a file chosen
on a page from disk, so the page hands it the bytes in pieces); 札をきる,
開始 at 100 ms: every frame of the card in order. Tests nothing of the
user's: HOME and the XDG folders are a temporary folder.
"""

import base64
import faulthandler
import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

INTERVAL_MS = 100
# あいう in Shift_JIS, one card; a game begins with 始.
DECK = bytes([0x82, 0xA0, 0x82, 0xA2, 0x82, 0xA4, 0x0D, 0x0A])
EXPECTED = ["始", "、", "壱", "弐", "、", "あ", "、", "い", "、", "う", "、", "次"]
# More than three of the pieces the page reads for its worker.
LARGE_LINES = 30000


def fail(message):
    sys.exit(f"FAIL: {message}")


class WebKit:
    """MiniBrowser on a display of its own, through WebKitWebDriver."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.session = None
        try:
            self.start(work)
        except BaseException:
            self.close()
            raise

    def start(self, work):
        # The display's number comes in a file, not a pipe: a pipe closed
        # once read could end the server with SIGPIPE. -noreset: a server
        # resets when its last client leaves, and refuses connections meanwhile.
        with open(f"{work}/display", "w") as number:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(number.fileno()), "-screen", "0",
                                     "1024x768x24", "-nolisten", "tcp", "-noreset"],
                                    pass_fds=[number.fileno()], stdout=subprocess.DEVNULL,
                                    stderr=open(f"{work}/xvfb.log", "w"))
        self.processes.append(xvfb)
        deadline = time.monotonic() + 30
        while not open(f"{work}/display").read().endswith("\n"):
            if time.monotonic() > deadline or xvfb.poll() is not None:
                fail("Xvfb did not start: " + open(f"{work}/xvfb.log").read())
            time.sleep(0.05)
        display = open(f"{work}/display").read().strip()
        environment = dict(os.environ, DISPLAY=f":{display}", HOME=f"{work}/home",
                           XDG_CONFIG_HOME=f"{work}/home/.config",
                           XDG_DATA_HOME=f"{work}/home/.local/share",
                           XDG_CACHE_HOME=f"{work}/home/.cache",
                           # The page is the project's own, as with Chromium's --no-sandbox.
                           WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        self.base = f"http://127.0.0.1:{port}"
        self.processes.append(subprocess.Popen(
            ["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"], env=environment,
            stdout=open(f"{work}/webdriver.log", "w"), stderr=subprocess.STDOUT,
            # Its browser goes with it.
            start_new_session=True))
        browsers = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
        if not browsers:
            fail("WebKitGTK's MiniBrowser is not installed (libwebkit2gtk-4.1-0)")
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": browsers[0], "args": ["--automation"]}}}}
        deadline = time.monotonic() + 30
        while True:
            try:
                self.session = self.request("POST", "/session", capabilities, 60)["sessionId"]
                break
            except (urllib.error.URLError, ConnectionError, TimeoutError) as error:
                if time.monotonic() > deadline or isinstance(error, TimeoutError):
                    fail(f"WebKitWebDriver never started MiniBrowser: {error}\n"
                         + open(f"{work}/webdriver.log").read() + open(f"{work}/xvfb.log").read())
                time.sleep(0.2)

    def request(self, method, path, body=None, seconds=120):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            return json.load(urllib.request.urlopen(request, timeout=seconds))["value"]
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.read().decode()}") from None

    def call(self, method, path, body=None, seconds=120):
        return self.request(method, f"/session/{self.session}{path}", body, seconds)

    def evaluate(self, expression):
        return self.call("POST", "/execute/sync", {"script": f"return ({expression});", "args": []})

    def wait_for(self, expression, what, seconds=60):
        deadline = time.monotonic() + seconds
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                self.screenshot_on_failure()
                fail(f"the page never {what}")
            time.sleep(0.05)

    def choose_file(self, path):
        element = self.call("POST", "/element", {"using": "css selector", "value": "#deckFile"})
        self.call("POST", f"/element/{next(iter(element.values()))}/value", {"text": path})

    def screenshot_on_failure(self):
        try:
            shot = os.path.join(tempfile.gettempdir(), "yomiban-webkit-failure.png")
            with open(shot, "wb") as out:
                out.write(base64.b64decode(self.call("GET", "/screenshot")))
            print(f"screenshot: {shot}", file=sys.stderr)
        except Exception:
            pass

    def close(self):
        if self.session:
            try:
                self.call("DELETE", "", seconds=10)
            except Exception:
                pass
        if len(self.processes) > 1:
            try:
                os.killpg(self.processes[1].pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            process.kill()
            process.wait()


def load_deck(browser, path, count):
    browser.choose_file(path)
    browser.wait_for(f"document.getElementById('txtCount').value === '{count}' || "
                     "document.getElementById('message').open", f"showed the count of {path}")
    if browser.evaluate("document.getElementById('message').open"):
        fail(f"{path} was refused: "
             + browser.evaluate("document.getElementById('messageText').textContent"))


def main():
    # Where it stood, should ctest's time run out.
    faulthandler.dump_traceback_later(160, exit=True)
    edition = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="yomiban-webkit-")
    browser = None
    try:
        small = os.path.join(work, "あいう.krt")
        with open(small, "wb") as out:
            out.write(DECK)
        large = os.path.join(work, "large.krt")
        with open(large, "wb") as out:
            out.write(("あきのたのかりほのいほのとまをあらみわがころもではつゆにぬれつつ" * 2 + "\r\n")
                      .encode("cp932") * LARGE_LINES)
        browser = WebKit(work)
        browser.call("POST", "/url", {"url": "file://" + os.path.join(edition, "index.html")})
        browser.wait_for("window.yomibanReady === true", "started")

        load_deck(browser, large, LARGE_LINES)
        load_deck(browser, small, 1)

        browser.evaluate(f"""(() => {{ const box = document.getElementById('Text1');
            box.value = '{INTERVAL_MS}'; box.dispatchEvent(new Event('input')); return 1; }})()""")
        browser.evaluate("document.getElementById('cmdShuffle').click()")
        browser.wait_for("!document.getElementById('cmdStart').disabled", "offered 開始")
        browser.evaluate("(window.yomibanShown.length = 0, "
                         "document.getElementById('cmdStart').click(), 1)")
        browser.wait_for("window.yomibanShown.some((f) => f.name === '次')", "read the card")
        shown = browser.evaluate("window.yomibanShown.map((f) => f.name)")
        if shown != EXPECTED:
            fail(f"the card's frames were {shown}, not {EXPECTED}")
        print(f"WebKit: read {LARGE_LINES} lines from disk in pieces, and a card at "
              f"{INTERVAL_MS} ms: {' '.join(shown)}")
    finally:
        if browser:
            browser.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
