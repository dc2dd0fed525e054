"""What a peer on the same network can do to a served core: nine findings, measured.

Runs `BINARY --headless --serve 127.0.0.1:0` with its data, state, config and home folders in a
fresh temporary folder, pairs a few devices the way the page does (a code from `pair_device` on
standard input traded at POST /pair), and then, with a minimal WebSocket client of its own:

1. a paired phone's writes of the pilot's documents (settings, the flight without a base, set
   aside) and whether the set-aside answer names a local path;
2. a paired phone's calls that steer the simulator link, and whether the terminal then reports
   the X-Plane source;
3. 25 wrong pairing codes from the attacker, then a right one from this computer: its status;
4. 100 connections from the attacker trickling headers at one byte a second for 20 s, while
   this computer asks for the page and opens a paired bridge 21 times each: how many were served,
   and the log lines written meanwhile;
5. 40 bridges of one device, then one of another device: how many opened, its status;
6. a phone that floods ~20 kB merged writes without reading answers: the core's memory before
   and after 3 s, and the worst answer time of another phone calling `shared_documents`;
7. 200 requests from the attacker with an 8,000-character Host header: the log bytes added;
8. 300 reconnects of one device: `devices-changed` events another phone hears, and how often
   devices.json changes;
9. the name "Pilot é" as `paired_devices` lists it.

It only ever talks to loopback: the core listens on 127.0.0.1, this computer's requests come
from 127.0.0.1 and the attacker's from 127.0.0.5. Every loop is bounded in count and time; a
run takes about a minute and a half. It prints one row per measurement, the same rows for any
binary, so that two runs compare line by line:

    python3 bench/second_screen_abuse.py --binary build/quilmora [--json]
"""

import argparse
import base64
import json
import os
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
from pathlib import Path
from urllib.parse import urlsplit

SERVER = "127.0.0.1"
LEGIT = "127.0.0.1"
ATTACKER = "127.0.0.5"


def loopback(address):
    if not address.startswith("127."):
        raise ValueError(f"{address} is not a loopback address")
    return address


# ---------------------------------------------------------------------------------------------
# The core under test


class Core:
    """The headless core with a private home; stdout read as it comes, stderr kept in a file."""

    def __init__(self, binary):
        self.home = Path(tempfile.mkdtemp(prefix="quilmora-abuse-"))
        env = dict(os.environ, HOME=str(self.home))
        for name in ("XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"):
            env[name] = str(self.home / name.lower())
        self.stderr_path = self.home / "core-stderr.txt"
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(
                [binary, "--headless", "--serve", f"{SERVER}:0"], env=env, cwd=self.home,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr)
        self.lines = []
        self.changed = threading.Condition()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()
        serving = self.wait_for(lambda line: line.get("event") == "serving", 0, 30)
        if serving is None:
            self.close()
            raise RuntimeError(f"{binary} did not start serving within 30 s")
        self.port = urlsplit(serving["payload"]["url"]).port

    def _read(self):
        for raw in self.process.stdout:
            try:
                line = json.loads(raw.decode("utf-8", "replace"))
            except ValueError:
                continue
            if line.get("event") == "aircraft-state":
                continue
            with self.changed:
                self.lines.append(line)
                self.changed.notify_all()

    def wait_for(self, matches, start=0, timeout=10):
        """The first stdout line from index `start` on that `matches`, or None."""
        with self.changed:
            found = self.changed.wait_for(
                lambda: next((line for line in self.lines[start:] if matches(line)), None),
                timeout)
        return found or None

    def call(self, command, args=None, timeout=10):
        self.next_id += 1
        ident = self.next_id
        self.process.stdin.write((json.dumps({"id": ident, "command": command,
                                              "args": args or {}}) + "\n").encode())
        self.process.stdin.flush()
        answer = self.wait_for(lambda line: line.get("id") == ident, 0, timeout)
        if answer is None:
            raise TimeoutError(f"no answer to {command}")
        return answer

    def pairing_code(self):
        answer = self.call("pair_device")
        if not answer.get("ok"):
            raise RuntimeError(f"pair_device: {answer}")
        return answer["value"]["url"].split("#pair=", 1)[1]

    def pair(self, name):
        """A device paired from this computer: (id, cookie)."""
        status, headers, body = post_pair(self.port, self.pairing_code(), name, LEGIT)
        cookie = device_cookie(headers)
        if status != 200 or not cookie:
            raise RuntimeError(f"pairing {name!r}: HTTP {status} {body[:120]!r}")
        return json.loads(body)["device"]["id"], cookie

    def rss_kb(self):
        for line in Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
        return None

    def log_files(self):
        """The core's spdlog files under its data folder; the headless core logs to stderr."""
        files = sorted(self.home.rglob("*.log"))
        return files or [self.stderr_path]

    def log_size(self):
        """(lines, bytes) of everything logged so far."""
        lines = size = 0
        for path in self.log_files():
            data = path.read_bytes()
            lines += data.count(b"\n")
            size += len(data)
        return lines, size

    def log_since(self, size):
        """What the log gained since it was `size` bytes long (its newest file only)."""
        with open(self.log_files()[0], "rb") as log:
            log.seek(size)
            return log.read().decode("utf-8", "replace")

    def devices_file(self):
        found = sorted(self.home.rglob("devices.json"))
        return found[0] if found else None

    def close(self):
        try:
            self.process.stdin.close()
            self.process.wait(timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# HTTP and WebSocket, by hand


def connect(port, source, timeout):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.settimeout(timeout)
    try:
        sock.bind((loopback(source), 0))
        sock.connect((loopback(SERVER), port))
    except OSError:
        sock.close()
        raise
    return sock


def request_bytes(method, path, headers, body=b""):
    lines = [f"{method} {path} HTTP/1.1"] + [f"{name}: {value}" for name, value in headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def parse_head(head):
    """Status and headers (lower-case names, repeated ones joined) of a response's head."""
    first, *rest = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in rest:
        name, _, value = line.partition(":")
        key = name.strip().lower()
        headers[key] = (headers[key] + "\n" if key in headers else "") + value.strip()
    return int(first.split()[1]), headers


def http_request(port, method, path, source=LEGIT, headers=(), body=b"", timeout=5):
    """One request on its own connection: (status, headers, body); the server closes after."""
    host = f"{SERVER}:{port}"
    all_headers = [("Host", host), ("Connection", "close"), *headers]
    if body:
        all_headers += [("Content-Type", "application/json"), ("Content-Length", len(body))]
    deadline = time.monotonic() + timeout
    with connect(port, source, timeout) as sock:
        sock.sendall(request_bytes(method, path, all_headers, body))
        data = b""
        while time.monotonic() < deadline:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    if not head:
        raise ConnectionError("no answer")
    status, answer_headers = parse_head(head)
    return status, answer_headers, rest


def post_pair(port, code, name, source):
    body = json.dumps({"code": code, "name": name}, ensure_ascii=False).encode()
    return http_request(port, "POST", "/pair", source, [("Origin", f"http://{SERVER}:{port}")],
                        body)


def device_cookie(headers):
    for line in headers.get("set-cookie", "").split("\n"):
        name, _, value = line.split(";", 1)[0].partition("=")
        if name.strip() == "quilmora_device":
            return f"quilmora_device={value.strip()}"
    return None


def mask(payload, key):
    size = len(payload)
    stream = (key * (size // 4 + 1))[:size]
    return (int.from_bytes(payload, "big") ^ int.from_bytes(stream, "big")).to_bytes(size, "big")


def frame(opcode, payload):
    size = len(payload)
    if size < 126:
        head = struct.pack("!BB", 0x80 | opcode, 0x80 | size)
    elif size < 65536:
        head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, size)
    else:
        head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, size)
    key = os.urandom(4)
    return head + key + mask(payload, key)


class Bridge:
    """A WebSocket at /bridge with a device's cookie. `status` is the upgrade's HTTP status;
    only with 101 can it send and receive. A timeout while receiving loses nothing."""

    def __init__(self, port, cookie, source=LEGIT, timeout=5):
        self.sock = connect(port, source, timeout)
        self.buffer = b""
        self.parts = []  # a fragmented message's frames so far
        self.closed = False
        self.next_id = 0
        key = base64.b64encode(os.urandom(16)).decode()
        headers = [("Host", f"{SERVER}:{port}"), ("Origin", f"http://{SERVER}:{port}"),
                   ("Upgrade", "websocket"), ("Connection", "Upgrade"),
                   ("Sec-WebSocket-Key", key), ("Sec-WebSocket-Version", "13")]
        if cookie:
            headers.append(("Cookie", cookie))
        self.sock.sendall(request_bytes("GET", "/bridge", headers))
        deadline = time.monotonic() + timeout
        while b"\r\n\r\n" not in self.buffer and time.monotonic() < deadline:
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            self.buffer += chunk
        head, found, self.buffer = self.buffer.partition(b"\r\n\r\n")
        self.status = parse_head(head)[0] if found else None
        if self.status != 101:
            self.close()

    def send(self, message):
        self.sock.sendall(frame(1, json.dumps(message).encode()))

    def _frame(self):
        """The next whole frame as (fin, opcode, payload), or None while it is incomplete."""
        if len(self.buffer) < 2:
            return None
        first, second = self.buffer[0], self.buffer[1]
        size, offset = second & 0x7F, 2
        if size == 126:
            if len(self.buffer) < 4:
                return None
            size, offset = struct.unpack("!H", self.buffer[2:4])[0], 4
        elif size == 127:
            if len(self.buffer) < 10:
                return None
            size, offset = struct.unpack("!Q", self.buffer[2:10])[0], 10
        if len(self.buffer) < offset + size:
            return None
        payload = self.buffer[offset:offset + size]
        self.buffer = self.buffer[offset + size:]
        return bool(first & 0x80), first & 0x0F, payload

    def receive(self, timeout=5):
        """The next message as JSON; None once the server closed. Raises TimeoutError."""
        deadline = time.monotonic() + timeout
        while True:
            got = self._frame()
            if got is None:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError("no message")
                self.sock.settimeout(left)
                try:
                    chunk = self.sock.recv(65536)
                except socket.timeout as error:
                    raise TimeoutError("no message") from error
                if not chunk:
                    self.closed = True
                    return None
                self.buffer += chunk
                continue
            fin, opcode, payload = got
            if opcode == 9:
                self.sock.sendall(frame(10, payload))
            elif opcode == 8:
                self.close()
                return None
            elif opcode in (0, 1, 2):
                self.parts.append(payload)
                if fin:
                    message, self.parts = b"".join(self.parts), []
                    return json.loads(message.decode("utf-8", "replace"))

    def call(self, command, args=None, timeout=5):
        """The answer to one call; events on the way are skipped."""
        self.next_id += 1
        ident = f"probe-{self.next_id}"
        self.send({"id": ident, "cmd": command, "args": args or {}})
        deadline = time.monotonic() + timeout
        while True:
            message = self.receive(max(0.0, deadline - time.monotonic()))
            if message is None:
                raise ConnectionError("the bridge closed")
            if message.get("id") == ident:
                return message

    def close(self):
        """Sends a close frame, waits a moment for the server's, and closes the socket."""
        if self.sock is None:
            return
        try:
            if self.status == 101 and not self.closed:
                self.closed = True
                self.sock.sendall(frame(8, struct.pack("!H", 1000)))
                self.sock.settimeout(1)
                end = time.monotonic() + 1
                while time.monotonic() < end and self.sock.recv(65536):
                    pass
        except OSError:
            pass
        self.sock.close()
        self.sock = None


def open_bridge(port, cookie, source=LEGIT, timeout=5):
    """(status, bridge or None); a failure to connect or answer is status None."""
    try:
        bridge = Bridge(port, cookie, source, timeout)
    except OSError:
        return None, None
    return bridge.status, (bridge if bridge.status == 101 else None)


def verdict(answer):
    if answer.get("ok"):
        return "accepted"
    why = str(answer.get("error", ""))
    return f"refused ({why[:48]}…)" if len(why) > 48 else f"refused ({why})"


# ---------------------------------------------------------------------------------------------
# The findings: each returns rows of (measured, value) and its raw numbers


def probe_documents(core, devices):
    bridge = Bridge(core.port, devices["phone"][1])
    try:
        settings = bridge.call("storage_write", {"key": "fdc:settings", "text": "{}"})
        flight = bridge.call("storage_write", {"key": "fdc:checklist", "text": "{}"})
        aside = bridge.call("storage_set_aside", {"key": "fdc:checklist", "text": "x"})
    finally:
        bridge.close()
    path_shown = "/" in json.dumps(aside.get("value", ""))
    rows = [("storage_write fdc:settings", verdict(settings)),
            ("storage_write fdc:checklist, no base", verdict(flight)),
            ("storage_set_aside fdc:checklist", verdict(aside)),
            ("set-aside answer names a local path", "yes" if path_shown else "no")]
    return rows, {"settings": settings, "flight": flight, "set_aside": aside,
                  "path_shown": path_shown}


def probe_link(core, devices):
    start = len(core.lines)
    bridge = Bridge(core.port, devices["phone"][1])
    try:
        address = bridge.call("set_sim_address", {"source": "xplane", "address": "127.0.0.9:49000"})
        source = bridge.call("set_sim_source", {"source": "xplane"})
        watch = bridge.call("watch_state", {"variables": {}})
    finally:
        bridge.close()
    shown = core.wait_for(lambda line: line.get("event") == "sim-status"
                          and line["payload"].get("source") == "xplane", start, 3)
    if shown:
        core.call("set_sim_source", {"source": "mock"})
    rows = [("set_sim_address xplane 127.0.0.9:49000", verdict(address)),
            ("set_sim_source xplane", verdict(source)),
            ("watch_state {}", verdict(watch)),
            ("terminal then shows sim-status xplane", "yes" if shown else "no")]
    return rows, {"set_sim_address": address, "set_sim_source": source, "watch_state": watch,
                  "terminal_xplane": bool(shown)}


def probe_pairing_limiter(core, devices):
    attacker = {}
    for attempt in range(25):
        try:
            status = post_pair(core.port, f"wrong{attempt:027d}", "guess", ATTACKER)[0]
        except OSError as error:
            status = type(error).__name__
        attacker[status] = attacker.get(status, 0) + 1
    status, _, body = post_pair(core.port, core.pairing_code(), "after the guesses", LEGIT)
    rows = [("attacker's 25 wrong codes: statuses", statuses(attacker)),
            ("valid code from 127.0.0.1 afterwards: HTTP", status)]
    return rows, {"attacker_statuses": attacker, "legit_status": status,
                  "legit_body": body[:200].decode("utf-8", "replace")}


def statuses(counts):
    return ", ".join(f"{key}×{value}" for key, value in sorted(counts.items(), key=str))


class Trickler:
    """Connections from the attacker that each send one more header byte a second."""

    def __init__(self, port, count):
        self.port, self.count = port, count
        self.sockets = [None] * count
        self.sent = [0] * count
        self.opened = self.closed_by_server = self.failed = 0
        self.stop = threading.Event()
        prefix = f"GET / HTTP/1.1\r\nHost: {SERVER}:{port}\r\n"
        self.request = (prefix + "".join(f"X-Slow-{n}: x\r\n" for n in range(200))).encode()

    def _open(self, slot):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        try:
            sock.bind((loopback(ATTACKER), 0))
            sock.connect_ex((loopback(SERVER), self.port))
        except OSError:
            sock.close()
            self.failed += 1
            return
        self.sockets[slot], self.sent[slot] = sock, 0
        self.opened += 1

    def _drop(self, slot):
        self.sockets[slot].close()
        self.sockets[slot] = None
        self.closed_by_server += 1

    def _pass(self):
        live = [sock for sock in self.sockets if sock is not None]
        readable = set(select.select(live, [], [], 0)[0]) if live else set()
        for slot, sock in enumerate(self.sockets):
            if sock is None:
                self._open(slot)
                continue
            try:
                if sock in readable and not sock.recv(4096):
                    self._drop(slot)
                    self._open(slot)
                    continue
                sock.send(self.request[self.sent[slot]:self.sent[slot] + 1])
                self.sent[slot] = (self.sent[slot] + 1) % len(self.request)
            except BlockingIOError:
                pass  # still connecting
            except OSError:
                self._drop(slot)
                self._open(slot)

    def run(self, seconds):
        end = time.monotonic() + seconds
        while not self.stop.is_set() and time.monotonic() < end:
            began = time.monotonic()
            self._pass()
            self.stop.wait(max(0.0, 1 - (time.monotonic() - began)))
        for sock in self.sockets:
            if sock is not None:
                sock.close()


def paced(count, interval, attempt):
    """Runs `attempt()` `count` times, one every `interval` seconds, each in its own thread;
    the list of their results (the error's name for one that raised)."""
    results = [None] * count

    def one(index):
        try:
            results[index] = attempt()
        except Exception as error:  # noqa: BLE001  (a failed attempt is not served)
            results[index] = type(error).__name__

    threads = []
    for index in range(count):
        thread = threading.Thread(target=one, args=(index,), daemon=True)
        thread.start()
        threads.append(thread)
        time.sleep(interval)
    for thread in threads:
        thread.join(timeout=8)
    return results


def probe_slow_requests(core, devices):
    cookie = devices["reconnecting"][1]

    def page():
        return http_request(core.port, "GET", "/", LEGIT, timeout=5)[0]

    def bridge():
        status, opened = open_bridge(core.port, cookie, LEGIT, 5)
        if opened:
            opened.close()
        return status

    baseline = f"{page()} / {bridge()}"
    trickler = Trickler(core.port, 100)
    before = core.log_size()
    attack = threading.Thread(target=trickler.run, args=(26,), daemon=True)
    attack.start()
    time.sleep(1)
    pages = []
    page_thread = threading.Thread(target=lambda: pages.extend(paced(21, 0.9, page)), daemon=True)
    page_thread.start()
    bridges = paced(21, 0.9, bridge)
    page_thread.join(timeout=30)
    if attack.is_alive():
        trickler.stop.set()
    attack.join(timeout=10)
    after = core.log_size()
    attacker_lines = core.log_since(before[1]).count(ATTACKER)
    served_pages = sum(1 for status in pages if status == 200)
    served_bridges = sum(1 for status in bridges if status == 101)
    rows = [("before the attack: GET / and a bridge from 127.0.0.1", baseline),
            ("GET / from 127.0.0.1 served (200)", f"{served_pages}/21"),
            ("bridge upgrades from 127.0.0.1 served (101)", f"{served_bridges}/21"),
            ("log lines written during the attack", after[0] - before[0]),
            ("of which name 127.0.0.5", attacker_lines),
            ("attacker connections opened / closed by server",
             f"{trickler.opened} / {trickler.closed_by_server}")]
    return rows, {"baseline": baseline, "pages": pages, "bridges": bridges, "log_lines": after[0] - before[0],
                  "log_bytes": after[1] - before[1],
                  "log_lines_naming_attacker": attacker_lines, "attacker_opened": trickler.opened,
                  "attacker_closed_by_server": trickler.closed_by_server,
                  "attacker_connect_failures": trickler.failed}


def probe_screen_slots(core, devices):
    opened, counts = [], {}
    try:
        for _ in range(40):
            status, bridge = open_bridge(core.port, devices["hog"][1])
            counts[status] = counts.get(status, 0) + 1
            if bridge:
                opened.append(bridge)
        other, bridge = open_bridge(core.port, devices["second"][1])
        if bridge:
            bridge.close()
    finally:
        for bridge in opened:
            bridge.close()
    rows = [("bridges of one device opened (of 40)", counts.get(101, 0)),
            ("503 answers to that device", counts.get(503, 0)),
            ("a second device's bridge then: HTTP", other)]
    return rows, {"statuses": counts, "second_device_status": other}


def padded_flight(size):
    checks, index = {}, 0
    while len(json.dumps({"manualChecks": checks})) < size:
        checks[f"c172/preflight/item-{index:05d}"] = True
        index += 1
    return json.dumps({"manualChecks": checks})


def flood(bridge, seconds, stats):
    """Merged writes as fast as the socket takes them, answers never read."""
    message = frame(1, json.dumps({"id": "flood", "cmd": "storage_write",
                                   "args": {"key": "fdc:checklist", "text": padded_flight(20000),
                                            "base": "{}"}}).encode())
    bridge.sock.settimeout(3)
    end = time.monotonic() + seconds
    try:
        while time.monotonic() < end:
            bridge.sock.sendall(message)
            stats["sent"] += 1
    except socket.timeout:
        stats["blocked"] = True
    except OSError as error:
        stats["error"] = type(error).__name__


def poll_documents(reader, began, latencies):
    """Phone B's `shared_documents` every 0.5 s: through the flood, and after it until an answer
    comes within a second again, 15 s after the flood began at most."""
    while time.monotonic() - began < 15:
        asked = time.monotonic()
        try:
            reader.call("shared_documents", timeout=min(5, 15 - (asked - began)))
            answered = True
        except (TimeoutError, ConnectionError):
            answered = False
        latency = time.monotonic() - asked
        latencies.append((asked - began, latency, answered))
        if asked - began >= 8 and answered and latency < 1:
            return
        time.sleep(max(0.0, 0.5 - latency))


def probe_queue(core, devices):
    rss = {"before": core.rss_kb()}
    flooder = Bridge(core.port, devices["phone"][1])
    reader = Bridge(core.port, devices["second"][1])
    stats = {"sent": 0, "blocked": False, "error": None}
    latencies = []
    sender = threading.Thread(target=flood, args=(flooder, 3, stats), daemon=True)
    sampler = threading.Timer(3, lambda: rss.update(at_3s=core.rss_kb()))
    began = time.monotonic()
    sender.start()
    sampler.start()
    try:
        poll_documents(reader, began, latencies)
    finally:
        sender.join(timeout=5)
        sampler.join(timeout=5)
        flooder.sock.close()
        flooder.sock = None
        reader.close()
    rss["after"] = core.rss_kb()
    ended = {None: "", "ConnectionResetError": " (closed by the core)",
             "BrokenPipeError": " (closed by the core)"}.get(stats["error"], f" ({stats['error']})")
    worst = max(latency for _, latency, _ in latencies)
    timeouts = sum(1 for *_, answered in latencies if not answered)
    slow_until = max((at + latency for at, latency, answered in latencies
                      if latency >= 1 or not answered), default=0)
    rows = [("core RSS before / after 3 s of flood / at the end (MB)",
             f"{rss['before'] / 1024:.1f} / {rss.get('at_3s', 0) / 1024:.1f} / "
             f"{rss['after'] / 1024:.1f}"),
            ("worst shared_documents latency of phone B (ms)",
             f"{worst * 1000:.0f}" + (f" ({timeouts} timed out)" if timeouts else "")),
            ("phone B slow (≥1 s) until, after the flood began (s)", f"{slow_until:.1f}"),
            ("20 kB writes sent by phone A in 3 s",
             f"{stats['sent']}" + (" (socket blocked)" if stats["blocked"] else "") + ended)]
    return rows, {"rss_kb": rss, "timeouts": timeouts, "slow_until_s": round(slow_until, 1),
                  "latencies": [(round(at, 2), round(latency * 1000, 1), answered)
                                for at, latency, answered in latencies], **stats}


def probe_log_flood(core, devices):
    before = core.log_size()
    statuses_seen = {}
    host = "h" * 8000
    for _ in range(200):
        try:
            with connect(core.port, ATTACKER, 2) as sock:
                sock.sendall(request_bytes("GET", "/", [("Host", host), ("Connection", "close")]))
                data = sock.recv(65536)
            status = int(data.split()[1]) if data else "closed"
        except (OSError, IndexError, ValueError) as error:
            status = type(error).__name__
        statuses_seen[status] = statuses_seen.get(status, 0) + 1
    time.sleep(0.5)
    after = core.log_size()
    rows = [("log bytes added by 200 long-Host requests", after[1] - before[1]),
            ("log lines added", after[0] - before[0]),
            ("answers", statuses(statuses_seen))]
    return rows, {"log_bytes": after[1] - before[1], "log_lines": after[0] - before[0],
                  "statuses": statuses_seen}


class Listener:
    """A phone's bridge that counts the events it hears, in a thread of its own."""

    def __init__(self, core, cookie):
        self.bridge = Bridge(core.port, cookie)
        self.events = {}
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._listen, daemon=True)
        self.thread.start()

    def _listen(self):
        while not self.stop.is_set():
            try:
                message = self.bridge.receive(0.5)
            except TimeoutError:
                continue
            except (OSError, ValueError):
                return
            if message is None:
                return
            if "event" in message:
                self.events[message["event"]] = self.events.get(message["event"], 0) + 1

    def close(self):
        self.stop.set()
        self.thread.join(timeout=5)
        self.bridge.close()


def file_state(path):
    try:
        stat = path.stat()
        return stat.st_mtime_ns, stat.st_size
    except (OSError, AttributeError):
        return None


def probe_reconnects(core, devices):
    listener = Listener(core, devices["observer"][1])
    time.sleep(0.5)
    listener.events.clear()
    path = core.devices_file()
    state, changes, counts = file_state(path), 0, {}
    end = time.monotonic() + 90
    try:
        for _ in range(300):
            if time.monotonic() > end:
                break
            status, bridge = open_bridge(core.port, devices["reconnecting"][1])
            counts[status] = counts.get(status, 0) + 1
            if bridge:
                bridge.close()
            path = path or core.devices_file()
            now = file_state(path)
            changes += now != state
            state = now
        time.sleep(1)
    finally:
        listener.close()
    heard = listener.events.get("devices-changed", 0)
    rows = [("devices-changed events the observer heard", heard),
            ("devices.json changes seen (300 samples)", changes),
            ("reconnects opened (101)", f"{counts.get(101, 0)}/{sum(counts.values())}")]
    return rows, {"devices_changed": heard, "file_changes": changes, "statuses": counts,
                  "observer_events": listener.events}


def probe_name(core, devices):
    ident = devices["pilot"][0]
    listed = core.call("paired_devices")
    names = [device.get("name") for device in listed.get("value", []) if device.get("id") == ident]
    name = names[0] if names else None
    rows = [("paired \"Pilot é\", listed as", json.dumps(name, ensure_ascii=False))]
    return rows, {"listed_name": name, "kept": name == "Pilot é"}


# ---------------------------------------------------------------------------------------------
# Running them

# In the order they run. The two that count log lines of the attacker start at least a minute
# after the other ended, so a core that logs a peer's refusals once a minute shows each of them
# its first line; the pairing limiter goes last, so its guesses slow no other pairing.
PROBES = [
    (7, "log flood", probe_log_flood, True),
    (1, "a paired phone rewrites documents", probe_documents, False),
    (2, "a paired phone steers the link", probe_link, False),
    (9, "device name", probe_name, False),
    (5, "one device takes every screen slot", probe_screen_slots, False),
    (8, "reconnects write and broadcast", probe_reconnects, False),
    (6, "unbounded queue", probe_queue, False),
    (4, "slow requests", probe_slow_requests, True),
    (3, "one pairing limiter for everyone", probe_pairing_limiter, False),
]
LOG_QUIET_SECONDS = 62

DEVICES = {"phone": "Phone A", "second": "Phone B", "observer": "Observer",
           "reconnecting": "Kneeboard", "hog": "Hog", "pilot": "Pilot é"}


def pair_or_none(core, name):
    """A paired device, or None: the probes that need it then report their error."""
    try:
        return core.pair(name)
    except (OSError, RuntimeError, ValueError, KeyError):
        return None


def run_all(binary):
    results = {}
    core = Core(binary)
    try:
        devices = {key: pair_or_none(core, name) for key, name in DEVICES.items()}
        attacker_logged = None
        for number, title, probe, logs_attacker in PROBES:
            if logs_attacker and attacker_logged is not None:
                time.sleep(max(0.0, attacker_logged + LOG_QUIET_SECONDS - time.monotonic()))
            began = time.monotonic()
            try:
                rows, raw = probe(core, devices)
            except Exception as error:  # noqa: BLE001  (one probe's failure stops no other)
                rows, raw = [("probe", f"error: {type(error).__name__}: {error}")], None
            results[number] = {"finding": title, "rows": rows, "raw": raw,
                               "seconds": round(time.monotonic() - began, 1)}
            if logs_attacker:
                attacker_logged = time.monotonic()
        results["log_source"] = [str(path.relative_to(core.home)) for path in core.log_files()]
        results["alive_at_end"] = core.process.poll() is None
    finally:
        core.close()
    return results


def table(results):
    lines = []
    rows = [(f"{number} {results[number]['finding']}", measured, str(value))
            for number in sorted(key for key in results if isinstance(key, int))
            for measured, value in results[number]["rows"]]
    widths = [max(len(row[column]) for row in rows) for column in range(2)]
    header = ("finding", "measured", "value")
    for first, second, third in [header, *rows]:
        lines.append(f"{first:<{widths[0]}}  {second:<{widths[1]}}  {third}")
    lines.append(f"(log counted in: {', '.join(results['log_source'])}; core still running at "
                 f"the end: {'yes' if results['alive_at_end'] else 'no'})")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", required=True, help="the quilmora executable")
    parser.add_argument("--json", action="store_true", help="also print the raw numbers")
    options = parser.parse_args()
    results = run_all(str(Path(options.binary).resolve()))
    print(table(results), flush=True)
    if options.json:
        print(json.dumps({str(key): value for key, value in results.items()}, indent=2,
                         ensure_ascii=False, default=str))


if __name__ == "__main__":
    main()
