#!/usr/bin/python3
"""A hall's Wi-Fi on this machine, whose kernel has no network emulation:
carries pages' TCP connections from 127.0.0.1:LISTEN to 127.0.0.1:TARGET and
delays what goes to the page by profile (what the page sends goes at once).

  wifi_relay.py LISTEN TARGET PROFILE SECONDS

Profiles, one way to the page:
  lan           1 ms
  wifi          4-40 ms, log-normal around 8 ms
  power-saving  wifi, then held to the phone's next beacon (every 102.4 ms,
                at a phase of each connection's own)
  lossy         wifi, and 2 % of the chunks held another 200-400 ms, as TCP's
                retransmission of a lost packet does

A chunk never overtakes the one before it on its connection: what follows a
held chunk waits behind it, as on a TCP connection. Loopback only; ends by
itself after SECONDS.
"""

import asyncio
import math
import random
import sys
import time

BEACON_MS = 102.4
PROFILES = ("lan", "wifi", "power-saving", "lossy")


def wifi_ms(rng):
    return min(40.0, max(4.0, rng.lognormvariate(math.log(8.0), 0.6)))


class Delay:
    """When each chunk of one connection reaches the page, in time.monotonic()
    seconds: never before the chunk before it."""

    def __init__(self, profile, rng):
        self.profile = profile
        self.rng = rng
        self.phase = rng.uniform(0, BEACON_MS)
        self.last = 0.0

    def release(self, now):
        if self.profile == "lan":
            delay = 1.0
        else:
            delay = wifi_ms(self.rng)
        at_ms = now * 1000 + delay
        if self.profile == "power-saving":
            at_ms = math.ceil((at_ms - self.phase) / BEACON_MS) * BEACON_MS + self.phase
        if self.profile == "lossy" and self.rng.random() < 0.02:
            at_ms += self.rng.uniform(200, 400)
        self.last = max(self.last, at_ms / 1000)
        return self.last


async def pump_to_server(reader, writer):
    try:
        while chunk := await reader.read(65536):
            writer.write(chunk)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()


async def pump_to_page(reader, writer, delay):
    queue = asyncio.Queue()

    async def deliver():
        while True:
            at, chunk = await queue.get()
            if chunk is None:
                break
            wait = at - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(chunk)
            await writer.drain()
        writer.close()

    delivering = asyncio.ensure_future(deliver())
    try:
        while chunk := await reader.read(65536):
            await queue.put((delay.release(time.monotonic()), chunk))
    except (ConnectionError, asyncio.CancelledError):
        pass
    await queue.put((0, None))
    try:
        await delivering
    except ConnectionError:
        pass


async def relay(listen, target, profile, seconds):
    rng = random.Random(listen)

    async def connection(page_reader, page_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
        except OSError:
            page_writer.close()
            return
        await asyncio.gather(pump_to_server(page_reader, server_writer),
                             pump_to_page(server_reader, page_writer, Delay(profile, rng)),
                             return_exceptions=True)

    server = await asyncio.start_server(connection, "127.0.0.1", listen)
    async with server:
        await asyncio.sleep(seconds)


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in PROFILES:
        sys.exit(f"usage: wifi_relay.py LISTEN TARGET {{{'|'.join(PROFILES)}}} SECONDS")
    asyncio.run(relay(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], float(sys.argv[4])))


if __name__ == "__main__":
    main()
