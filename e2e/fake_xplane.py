"""A fake X-Plane on 127.0.0.1:49000: streams every dataref it is given a value for to whoever
subscribes to it, each at 10 Hz, and stops when asked with frequency 0. The parking brake is its
own: `flip` sets it and sends it at once."""

import socket
import struct
import threading
import time

PARKING_BRAKE = "sim/cockpit2/controls/parking_brake_ratio"
# Values per reply: a large set goes out in several datagrams, each well within one read.
VALUES_PER_REPLY = 128


class FakeXPlane:
    """Serves one subscriber port at a time; values are set by dataref path."""

    def __init__(self, value=0.0, clock=time.time, datarefs=None):
        self.clock = clock
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 49000))
        self.socket.settimeout(0.02)
        self.lock = threading.Lock()
        self.values = {PARKING_BRAKE: value, **(datarefs or {})}
        self.subscriptions = {}  # path -> (sender, index)
        self.cancelled = []  # paths asked with frequency 0, in order
        self.next_send = 0.0
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while self.running:
            try:
                datagram, sender = self.socket.recvfrom(2048)
                self._take(datagram, sender)
            except socket.timeout:
                pass
            with self.lock:
                if self.subscriptions and time.monotonic() >= self.next_send:
                    self._send_all()

    def _take(self, datagram, sender):
        if datagram[:5] != b"RREF\0" or len(datagram) != 413:
            return
        frequency, index = struct.unpack_from("<ii", datagram, 5)
        path = datagram[13:].split(b"\0", 1)[0].decode("ascii", "replace")
        with self.lock:
            if frequency > 0:
                self.subscriptions[path] = (sender, index)
            elif self.subscriptions.pop(path, None) is not None:
                self.cancelled.append(path)

    def _send_all(self):
        by_sender = {}
        for path, (sender, index) in self.subscriptions.items():
            if path in self.values:
                by_sender.setdefault(sender, []).append((index, self.values[path]))
        for sender, entries in by_sender.items():
            for start in range(0, len(entries), VALUES_PER_REPLY):
                chunk = entries[start:start + VALUES_PER_REPLY]
                payload = b"".join(struct.pack("<if", index, value) for index, value in chunk)
                self.socket.sendto(b"RREF," + payload, sender)
        self.next_send = time.monotonic() + 0.1

    def _send_one(self, path):
        sender, index = self.subscriptions[path]
        self.socket.sendto(b"RREF," + struct.pack("<if", index, self.values[path]), sender)

    def set(self, path, value):
        """Sets a dataref's value and sends it now if it is subscribed; answers the send time."""
        with self.lock:
            self.values[path] = value
            stamp = self.clock()
            if path in self.subscriptions:
                self._send_one(path)
            return stamp

    def set_text(self, dataref, text, length):
        """Sets a byte-array dataref (e.g. the aircraft's ICAO code) element by element, as X-Plane
        sends it: one value per byte, zeros after the text."""
        data = text.encode()[:length].ljust(length, b"\0")
        for index, byte in enumerate(data):
            self.set(f"{dataref}[{index}]", float(byte))

    def flip(self):
        """Sets the other parking brake value and sends it now; answers (the new value as a
        boolean, send time)."""
        value = 0.0 if self.values[PARKING_BRAKE] else 1.0
        return bool(value), self.set(PARKING_BRAKE, value)

    @property
    def subscribed(self):
        return self.subscribed_to(PARKING_BRAKE)

    def subscribed_to(self, path):
        with self.lock:
            return path in self.subscriptions

    def close(self):
        self.running = False
        self.thread.join(timeout=5)
        self.socket.close()
