"""A fake MSFS on a loopback TCP port, speaking SimConnect's network protocol: it answers a
client's open message with the simulator's, keeps the data definitions the client builds
(refusing the names it is told not to know with the simulator's exception), and sends the values
of each definition asked for once a second, as the simulator does."""

import select
import socket
import struct
import threading
import time

CLIENT_HEADER = struct.Struct("<IIII")  # size, protocol, 0xF0000000 | type, send id
SERVER_HEADER = struct.Struct("<III")  # size, protocol, message id
CLIENT_MARK = 0xF0000000

OPEN = 0x01
ADD_TO_DATA_DEFINITION = 0x0C
CLEAR_DATA_DEFINITION = 0x0D
REQUEST_DATA_ON_SIM_OBJECT = 0x0E
REQUEST_SYSTEM_STATE = 0x35

PERIOD_SECOND = 4
DATA_TYPE_STRING256 = 9

RECV_EXCEPTION = 1
RECV_OPEN = 2
RECV_SIMOBJECT_DATA = 8
RECV_SYSTEM_STATE = 15
PROTOCOL = 5
EXCEPTION_NAME_UNRECOGNIZED = 7
STANDARD_DEFINITION = 0

# In the order of the client's data definition (src/sim/msfs/msfs_data.h).
VARIABLES = 17
PARKING_BRAKE = 2


def server_message(message_id, body=b""):
    return SERVER_HEADER.pack(SERVER_HEADER.size + len(body), PROTOCOL, message_id) + body


def open_message():
    """The simulator's answer to an open: its name in 256 bytes, then ten version words."""
    return server_message(RECV_OPEN, b"Fake simulator".ljust(256, b"\0") + bytes(10 * 4))


def system_state_message(request_id):
    """The answer to a system-state request: request id, integer 1, float 0, an empty path."""
    return server_message(RECV_SYSTEM_STATE, struct.pack("<IIf", request_id, 1, 0.0) + bytes(260))


def exception_message(exception, send_id, index):
    """The simulator's refusal of the client message with `send_id`."""
    return server_message(RECV_EXCEPTION, struct.pack("<III", exception, send_id, index))


def packed_value(value):
    """A text as a 256-byte zero-padded field, a number as a little-endian double."""
    if isinstance(value, str):
        return value.encode("utf-8")[:255].ljust(256, b"\0")
    return struct.pack("<d", value)


def data_message(request_id, define_id, values):
    """One SIMOBJECT_DATA: request, object (the user's aircraft), definition, flags, entry 1 of
    1, the value count, then the values."""
    fields = struct.pack("<7I", request_id, 1, define_id, 0, 1, 1, len(values))
    return server_message(RECV_SIMOBJECT_DATA,
                          fields + b"".join(packed_value(value) for value in values))


class ClientMessage:
    def __init__(self, data):
        self.size, self.protocol, marked, self.send_id = CLIENT_HEADER.unpack_from(data)
        self.type = marked & ~CLIENT_MARK
        self.data = data

    def word(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def text(self, offset, width=256):
        return self.data[offset:offset + width].split(b"\0", 1)[0].decode("latin-1")


class FakeSimConnect:
    """Serves one client at a time on 127.0.0.1 and a port the system picks (`port`).

    `values` are the standard definition's (0), in its order; any other definition is sent
    by name from `named_values`, 0.0 for a name not there ("" for one added as a text, such as
    "ATC MODEL" and "TITLE", which are sent whenever asked, as if always changed). An addition of one of
    `unknown_names` is refused with the simulator's "name unrecognized" exception and left out
    of its definition."""

    def __init__(self, values=None, named_values=None, unknown_names=()):
        self.values = list(values or [0.0] * VARIABLES)
        self.named_values = dict(named_values or {})
        self.unknown_names = set(unknown_names)
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.messages = []  # every client message, in order
        self.client = None
        self.pending = b""
        self.definitions = {}  # names by define id, as added and cleared
        self.texts = set()  # names added as texts
        self.requests = {}  # request id by define id, for those asked once a second
        self.next_send = 0.0
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    @property
    def address(self):
        return f"127.0.0.1:{self.port}"

    def _serve(self):
        while self.running:
            watched = [self.listener] + ([self.client] if self.client else [])
            readable, _, _ = select.select(watched, [], [], 0.05)
            if self.listener in readable:
                self._accept()
            if self.client and self.client in readable:
                self._read()
            with self.lock:
                if self.requests and time.monotonic() >= self.next_send:
                    self._send_data()

    def _accept(self):
        client, _ = self.listener.accept()
        self._drop_client()
        self.client = client

    def _drop_client(self):
        if self.client:
            self.client.close()
        self.client, self.pending = None, b""
        with self.lock:
            self.definitions, self.requests = {}, {}

    def _read(self):
        chunk = self.client.recv(65536)
        if not chunk:
            self._drop_client()
            return
        self.pending += chunk
        while len(self.pending) >= CLIENT_HEADER.size:
            size = struct.unpack_from("<I", self.pending)[0]
            if size < CLIENT_HEADER.size:
                self._drop_client()  # not a client of this protocol
                return
            if len(self.pending) < size:
                return
            message = ClientMessage(self.pending[:size])
            self.pending = self.pending[size:]
            self._handle(message)

    def _handle(self, message):
        with self.lock:
            self.messages.append(message)
            if message.type == OPEN:
                self.client.sendall(open_message())
            elif message.type == REQUEST_SYSTEM_STATE and message.size >= 20:
                # The client's proof that the simulator is alive.
                self.client.sendall(system_state_message(message.word(16)))
            elif message.type == ADD_TO_DATA_DEFINITION and message.size >= 16 + 4 + 256:
                # define id, name, unit, data type, epsilon, datum id
                name = message.text(20)
                if name in self.unknown_names:
                    self.client.sendall(
                        exception_message(EXCEPTION_NAME_UNRECOGNIZED, message.send_id, 1))
                else:
                    self.definitions.setdefault(message.word(16), []).append(name)
                    if message.word(16 + 4 + 256 + 256) == DATA_TYPE_STRING256:
                        self.texts.add(name)
            elif message.type == CLEAR_DATA_DEFINITION and message.size >= 20:
                self.definitions.pop(message.word(16), None)
            elif message.type == REQUEST_DATA_ON_SIM_OBJECT and message.size >= 32:
                # request id, define id, object id, period, flags, ...
                if message.word(28) == PERIOD_SECOND:
                    self.requests[message.word(20)] = message.word(16)
                    self.next_send = 0.0
                else:
                    self.requests.pop(message.word(20), None)

    def _values_of(self, define_id):
        if define_id == STANDARD_DEFINITION:
            return self.values
        names = self.definitions.get(define_id, [])
        return [self.named_values.get(name, "" if name in self.texts else 0.0) for name in names]

    def _send_data(self):
        try:
            for define_id, request_id in self.requests.items():
                values = self._values_of(define_id)
                if values:
                    self.client.sendall(data_message(request_id, define_id, values))
        except OSError:
            return
        self.next_send = time.monotonic() + 1.0

    def set_value(self, index, value):
        """Changes one variable; it goes out at once when data is requested."""
        with self.lock:
            self.values[index] = value
            self.next_send = 0.0

    def set_named_value(self, name, value):
        """Changes a variable of any other definition, e.g. "L:OIL_TEMP"; it goes out at once."""
        with self.lock:
            self.named_values[name] = value
            self.next_send = 0.0

    def definition(self, define_id):
        """The names in a definition of the current client, in order."""
        with self.lock:
            return list(self.definitions.get(define_id, []))

    def requested(self, define_id):
        """Whether the current client asks for a definition once a second."""
        with self.lock:
            return define_id in self.requests

    def messages_of(self, message_type):
        with self.lock:
            return [message for message in self.messages if message.type == message_type]

    def close(self):
        self.running = False
        self.thread.join(timeout=5)
        if self.client:
            self.client.close()
        self.listener.close()
