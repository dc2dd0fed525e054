"""A fake X-Plane on 127.0.0.1:49000: answers the connector's subscription to the parking brake
with the value streamed at 10 Hz, and flips it on request."""

import socket
import struct
import threading
import time


class FakeXPlane:
    """Serves one subscriber; `flip` sends the new value at once and notes when it went out."""

    PARKING_BRAKE = b"sim/cockpit2/controls/parking_brake_ratio"

    def __init__(self, value=0.0, clock=time.time):
        self.clock = clock
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 49000))
        self.socket.settimeout(0.02)
        self.lock = threading.Lock()
        self.subscriber = None
        self.value = value
        self.next_send = 0.0
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while self.running:
            try:
                datagram, sender = self.socket.recvfrom(2048)
                if datagram[:5] == b"RREF\0" and len(datagram) == 413:
                    frequency, index = struct.unpack_from("<ii", datagram, 5)
                    path = datagram[13:].split(b"\0", 1)[0]
                    if path == self.PARKING_BRAKE:
                        with self.lock:
                            self.subscriber = (sender, index) if frequency > 0 else None
            except socket.timeout:
                pass
            with self.lock:
                if self.subscriber and time.monotonic() >= self.next_send:
                    self._send()

    def _send(self):
        sender, index = self.subscriber
        self.socket.sendto(b"RREF," + struct.pack("<if", index, self.value), sender)
        self.next_send = time.monotonic() + 0.1

    def flip(self):
        """Sets the other value and sends it now; answers (the new value as a boolean, send time)."""
        with self.lock:
            self.value = 0.0 if self.value else 1.0
            stamp = self.clock()
            if self.subscriber:
                self._send()
            return bool(self.value), stamp

    @property
    def subscribed(self):
        with self.lock:
            return self.subscriber is not None

    def close(self):
        self.running = False
        self.thread.join(timeout=5)
        self.socket.close()
