#!/usr/bin/env python3
"""Datagram → "aircraft-state" published, in the core alone: `quilmora --headless` against a
loopback fake X-Plane that flips the parking brake. Prints p50 and p95 over the changes.

    python3 bench/latency_core.py [--changes 200]
"""

import argparse
import json
import queue
import subprocess
import threading
import time

import common


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--changes", type=int, default=200)
    options = parser.parse_args()

    simulator = common.FakeXPlane(clock=time.perf_counter)
    core = subprocess.Popen([str(common.BINARY), "--headless"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True, bufsize=1)
    seen = queue.Queue()

    def read_events():
        for line in core.stdout:
            stamp = time.perf_counter()
            message = json.loads(line)
            if message.get("event") == "aircraft-state" and "parkingBrake" in message["payload"]:
                seen.put((message["payload"]["parkingBrake"], stamp))

    threading.Thread(target=read_events, daemon=True).start()
    try:
        core.stdin.write(json.dumps({"id": 1, "command": "set_sim_source",
                                     "args": {"source": "xplane"}}) + "\n")
        core.stdin.flush()
        common.harness.wait_for(lambda: simulator.subscribed, 20, "the core to subscribe")
        # The stream's first value (brake released) reaches the core before the first flip.
        seen.get(timeout=10)

        latencies, missed = [], 0
        for _ in range(options.changes):
            common.random_dwell()
            value, sent = simulator.flip()
            deadline = time.perf_counter() + 2
            while True:
                try:
                    got, stamp = seen.get(timeout=max(0.0, deadline - time.perf_counter()))
                except queue.Empty:
                    missed += 1
                    break
                if got == value:
                    latencies.append((stamp - sent) * 1000)
                    break
    finally:
        core.stdin.close()
        try:
            core.wait(timeout=10)
        except subprocess.TimeoutExpired:
            core.kill()
        simulator.close()

    detail = f"over {len(latencies)} changes, {missed} missed, {common.machine_load()}"
    common.figure("core datagram→event p50", common.median(latencies), "ms", detail=detail)
    common.figure("core datagram→event p95", common.percentile(latencies, 0.95), "ms",
                  budget="≤ 101 ms", detail=detail)
    common.figure("core datagram→event max", max(latencies), "ms", detail=detail)


if __name__ == "__main__":
    main()
