#!/usr/bin/python3
"""The README's screenshot of the reader in a browser, in Debian's headless
Chromium over the DevTools protocol (python3-websocket):

  browser_screenshot.py EDITION_FOLDER FILE [WIDTH HEIGHT]

opens index.html from disk (file://), loads 百人一首 from the ファイル menu,
札をきる (F12), 開始 (F1), pauses (Shift+F9) on the card's first mora and
saves the page as a PNG. A profile of its own in a temporary folder.
"""

import base64
import os
import shutil
import sys
import tempfile
import time

# The Chromium driver the browser test uses.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests"))
from chromium import Chromium  # noqa: E402


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit("usage: browser_screenshot.py EDITION_FOLDER FILE [WIDTH HEIGHT]")
    edition = os.path.abspath(sys.argv[1])
    width, height = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) == 5 else (1024, 700)
    work = tempfile.mkdtemp(prefix="yomiban-screenshot-")
    page = None
    try:
        page = Chromium(work, width, height, flags=["--hide-scrollbars"])
        page.open("file://" + os.path.join(edition, "index.html"))
        page.wait_for("window.yomibanReady === true", "started")
        page.evaluate("document.getElementById('mnuHyakunin').click()")
        page.wait_for("!document.getElementById('cmdShuffle').disabled", "loaded 百人一首")
        page.press("F12", "F12", 123)
        page.wait_for("!document.getElementById('cmdStart').disabled", "offered 開始")
        page.wait_for("window.yomibanPicturesDecoded !== null", "decoded its pictures")
        page.evaluate("window.yomibanShown.length = 0")
        page.press("F1", "F1", 112)
        # 始, the blank, the two beats and the blank: the first mora is the sixth frame.
        page.wait_for("window.yomibanShown.length >= 6", "showed the card's first mora")
        page.press("F9", "F9", 120, shift=True)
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
