"""Debian's headless Chromium with a profile of its own, driven over its
DevTools protocol (python3-websocket): the browser test, the browser bench
and the screenshot script open the reader in a browser through it. Timers and
rendering are never throttled, as for a page in front of a player."""

import json
import os
import subprocess
import sys
import time
import urllib.request

import websocket


def fail(message):
    sys.exit(f"FAIL: {message}")


class Chromium:
    """One Chromium, its profile and its log in `work`, and the page it drives."""

    def __init__(self, work, width=1024, height=768, flags=()):
        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows", f"--window-size={width},{height}",
             *flags, f"--user-data-dir={work}/profile", "--remote-debugging-port=0",
             "about:blank"],
            stdout=subprocess.DEVNULL, stderr=open(f"{work}/chromium.log", "w"))
        port_file = f"{work}/profile/DevToolsActivePort"
        deadline = time.monotonic() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                fail("Chromium's DevTools never answered: " + open(f"{work}/chromium.log").read())
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        version = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version"))
        self.socket = websocket.create_connection(version["webSocketDebuggerUrl"], timeout=120)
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

    # A page in a window of its own, in front: a tab behind another would get
    # no display refreshes.
    def open(self, url):
        target = self.call("Target.createTarget", {"url": url, "newWindow": True})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.call("Page.bringToFront")

    def close_page(self):
        target = self.call("Target.getTargetInfo")["targetInfo"]["targetId"]
        self.session = None
        self.call("Target.closeTarget", {"targetId": target})

    # The expression's value; a promise is awaited.
    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression[:200]}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    # Looks `every` seconds: a bench looks less often, to disturb the page less.
    def wait_for(self, expression, what, seconds=90, every=0.05):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(every)
        fail(f"the page never {what}")

    def press(self, key, code, key_code, shift=False):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "modifiers": 8 if shift else 0})

    # The file chosen in the page's deck file input, as a user would choose it.
    def choose_file(self, path):
        document = self.call("DOM.getDocument")["root"]["nodeId"]
        node = self.call("DOM.querySelector",
                         {"nodeId": document, "selector": "#deckFile"})["nodeId"]
        self.call("DOM.setFileInputFiles", {"files": [path], "nodeId": node})

    def close(self):
        try:
            self.socket.close()
        except OSError:
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
