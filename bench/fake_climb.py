"""A fake X-Plane on 127.0.0.1:49000 that answers every dataref subscription and streams a climb
at the rate each was asked for: altitude and airspeed change in every reply, and one switch (the
beacon, the gear, the flaps or the landing light, in turn) flips every 5 to 11 s. With
`climbing=False` every value stays where it is, as a parked aircraft's do."""

import random
import socket
import struct
import threading
import time

FEET_PER_METRE = 3.28084
# Paths as the core subscribes to them, with the value each starts from.
START = {
    b"sim/cockpit2/controls/gear_handle_down": 1.0,
    b"sim/cockpit2/controls/flap_ratio": 0.0,
    b"sim/cockpit2/electrical/battery_on[0]": 1.0,
    b"sim/cockpit2/switches/avionics_power_on": 1.0,
    b"sim/cockpit2/switches/beacon_on": 1.0,
    b"sim/cockpit2/switches/landing_lights_on": 1.0,
    b"sim/flightmodel/engine/ENGN_running[0]": 1.0,
    b"sim/flightmodel/position/elevation": 1500 / FEET_PER_METRE,
    b"sim/flightmodel/position/indicated_airspeed": 75.0,
}
FLIPPED = [
    (b"sim/cockpit2/switches/beacon_on", 1.0),
    (b"sim/cockpit2/controls/gear_handle_down", 1.0),
    (b"sim/cockpit2/controls/flap_ratio", 1 / 3),
    (b"sim/cockpit2/switches/landing_lights_on", 1.0),
]
ELEVATION = b"sim/flightmodel/position/elevation"
AIRSPEED = b"sim/flightmodel/position/indicated_airspeed"
CLIMB_METRES_PER_SECOND = 700 / 60 / FEET_PER_METRE  # 700 ft/min


class FakeClimb:
    def __init__(self, climbing=True, seed=1):
        self.climbing = climbing
        self.random = random.Random(seed)
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 49000))
        self.socket.settimeout(0.01)
        self.lock = threading.Lock()
        self.subscriber = None
        self.rows = {}  # index → path
        self.next_reply = 0.0
        self.interval = 0.1
        self.values = {}
        self.started = time.monotonic()
        self.next_flip = self.started + self._dwell()
        self.flips = 0
        self.replies = 0
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _dwell(self):
        return self.random.uniform(5, 11)

    def _serve(self):
        while self.running:
            try:
                datagram, sender = self.socket.recvfrom(2048)
                if datagram[:5] == b"RREF\0" and len(datagram) == 413:
                    self._subscribe(datagram, sender)
            except socket.timeout:
                pass
            with self.lock:
                self._step(time.monotonic())

    def _subscribe(self, datagram, sender):
        frequency, index = struct.unpack_from("<ii", datagram, 5)
        path = datagram[13:].split(b"\0", 1)[0]
        with self.lock:
            self.subscriber = sender
            if frequency > 0:
                self.rows[index] = path
                self.interval = 1 / frequency
                self.values.setdefault(path, START.get(path, 0.0))
            else:
                self.rows.pop(index, None)

    def _step(self, now):
        if not self.subscriber or not self.rows:
            return
        if self.climbing:
            self._fly(now)
        if now < self.next_reply:
            return
        # One reply carries every row, as the simulator batches them.
        self.next_reply = now + self.interval
        entries = b"".join(struct.pack("<if", index, self.values[path])
                           for index, path in self.rows.items())
        self.socket.sendto(b"RREF," + entries, self.subscriber)
        self.replies += 1

    def _fly(self, now):
        elapsed = now - self.started
        self.values[ELEVATION] = START[ELEVATION] + CLIMB_METRES_PER_SECOND * elapsed
        self.values[AIRSPEED] = START[AIRSPEED] + 3 * ((elapsed * 10) % 7) / 7
        if now >= self.next_flip:
            path, on = FLIPPED[self.flips % len(FLIPPED)]
            self.values[path] = 0.0 if self.values.get(path) else on
            self.flips += 1
            self.next_flip = now + self._dwell()

    @property
    def subscribed(self):
        with self.lock:
            return bool(self.rows)

    def close(self):
        self.running = False
        self.thread.join(timeout=5)
        self.socket.close()
