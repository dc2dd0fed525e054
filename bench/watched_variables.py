#!/usr/bin/env python3
"""An aircraft's own variables at scale: 1,000 watched datarefs streaming from a loopback fake
X-Plane at 10 Hz.

- The core alone (`quilmora --headless`, told to watch the 1,000): its CPU share while the
  values stand still and while every one of them drifts in every reply.
- The real window with a 1,000-item aircraft whose rules read them (`ge 1` each), the phase of
  100 items shown: one variable at a time crosses its rule's number while all 1,000 stream;
  p50 and p95 of the send → row ticked, and the page's own time per "aircraft-state" event.

    python3 bench/watched_variables.py [--seconds 30] [--changes 100]
"""

import argparse
import json
import random
import subprocess
import threading
import time

import common

VARIABLES = 1000
PHASES = 10
SHOWN_ITEMS = 20  # the first rows of the shown phase, the ones the changes move
AIRCRAFT_ID = "bench-watched"


def dataref(index):
    return f"bench/aircraft/switch_{index:04d}"


def key(index):
    return f"bench.switch{index:04d}"


def watched_variables():
    return [{"key": key(i), "xplane": dataref(i)} for i in range(VARIABLES)]


def bench_profile():
    per_phase = VARIABLES // PHASES
    phases = []
    for p in range(PHASES):
        items = []
        for i in range(p * per_phase, (p + 1) * per_phase):
            items.append({"id": f"item-{i}", "label": f"Switch {i}", "action": "ON",
                          "autoCheck": {"variable": key(i), "op": "ge", "value": 1}})
        phases.append({"id": f"phase-{p}", "name": f"Phase {p}", "items": items})
    return {"schemaVersion": 1, "id": AIRCRAFT_ID, "name": "Bench 1000",
            "variables": [{**variable, "label": f"Switch {i}"}
                          for i, variable in enumerate(watched_variables())],
            "phases": phases}


class DriftingXPlane(common.FakeXPlane):
    """Moves every value a little below 1 in each reply when `drifting` is set, so that each
    reply changes all of them and none crosses a rule's number."""

    drifting = False

    def _send_all(self):
        if self.drifting:
            for path in list(self.values):
                if self.values[path] < 1:
                    self.values[path] = random.uniform(0, 0.5)
        super()._send_all()


def datarefs():
    return {dataref(i): 0.0 for i in range(VARIABLES)}


def core_cpu(seconds):
    simulator = DriftingXPlane(datarefs=datarefs())
    core = subprocess.Popen([str(common.BINARY), "--headless"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            bufsize=1)
    events = {"count": 0}

    def send(command, args):
        core.stdin.write(json.dumps({"id": 1, "command": command, "args": args}) + "\n")
        core.stdin.flush()

    try:
        send("watch_variables", {"variables": watched_variables()})
        send("set_sim_source", {"source": "xplane"})
        common.harness.wait_for(lambda: simulator.subscribed_to(dataref(VARIABLES - 1)), 30,
                                "the core to subscribe to every dataref")
        def read_events():
            for line in core.stdout:
                if '"aircraft-state"' in line:
                    events["count"] += 1

        threading.Thread(target=read_events, daemon=True).start()
        for drifting in (False, True):
            simulator.drifting = drifting
            time.sleep(5)
            before, count, start = common.cpu_seconds([core.pid]), events["count"], time.monotonic()
            time.sleep(seconds)
            spent = common.cpu_seconds([core.pid]) - before
            elapsed = time.monotonic() - start
            what = "drifting" if drifting else "standing"
            common.figure(f"core CPU, 1,000 datarefs at 10 Hz, {what}",
                          100 * spent / elapsed, "% of one core",
                          detail=f"{events['count'] - count} states published in {elapsed:.0f} s,"
                                 f" {common.machine_load()}")
    finally:
        core.stdin.close()
        try:
            core.wait(timeout=10)
        except subprocess.TimeoutExpired:
            core.kill()
        simulator.close()


# Stamps each change of a shown row's pressed state, and times the page's handling of each
# aircraft-state event (the synchronous part: stores, overrides, whether any tick moves).
OBSERVE = """
    const stamps = (window.__benchStamps = []);
    const costs = (window.__benchCosts = []);
    const now = () => performance.timeOrigin + performance.now();
    const hub = window.__quilmora;
    const emit = hub.emit.bind(hub);
    const arrivals = (window.__benchArrivals = []);
    hub.emit = (event, payload) => {
        if (event !== "aircraft-state") return emit(event, payload);
        arrivals.push({state: payload, at: now()});
        const start = performance.now();
        emit(event, payload);
        costs.push(performance.now() - start);
    };
    new MutationObserver((records) => {
        for (const record of records) {
            const row = record.target;
            if (!row.dataset || !row.dataset.item) continue;
            stamps.push({item: row.dataset.item, value: row.getAttribute("aria-pressed") === "true",
                         dom: now()});
        }
    }).observe(document.body, {subtree: true, attributes: true, attributeFilter: ["aria-pressed"]});
"""
TAKE = """
    const arrivals = window.__benchArrivals.splice(0);
    return {stamps: window.__benchStamps.splice(0), costs: window.__benchCosts.splice(0),
            arrivals: arrivals.map((a) => ({at: a.at, value: a.state[arguments[0]]}))};
"""


def page_latency(changes):
    simulator = DriftingXPlane(datarefs=datarefs())
    seed = {"selectedAircraftId": AIRCRAFT_ID, "selectedPhaseId": "phase-0",
            "customAircraft": [bench_profile()]}
    window = common.WindowUnderTest(seed_checklist=seed)
    latencies, arrived, costs, missed = [], [], [], 0
    try:
        window.main_window.choose_source("xplane")
        common.harness.wait_for(lambda: simulator.subscribed_to(dataref(VARIABLES - 1)), 30,
                                "the page to have the core watch every dataref")
        simulator.drifting = True
        time.sleep(3)
        window.execute(OBSERVE)
        for change in range(changes):
            index = change % SHOWN_ITEMS
            value = 0.0 if simulator.values[dataref(index)] >= 1 else 1.0
            common.random_dwell()
            sent = simulator.set(dataref(index), value)
            time.sleep(0.3)
            taken = window.execute(TAKE, key(index))
            costs.extend(taken["costs"])
            first = [a for a in taken["arrivals"] if a["value"] == value]
            if first:
                arrived.append(first[0]["at"] - sent * 1000)
            match = [s for s in taken["stamps"]
                     if s["item"] == f"item-{index}" and s["value"] == (value >= 1)]
            if not match:
                missed += 1
                continue
            latencies.append(match[0]["dom"] - sent * 1000)
    finally:
        window.close()
        simulator.close()
    detail = f"over {len(latencies)} changes, {missed} missed, {common.machine_load()}"
    common.figure("page change→row ticked p50, 1,000 streaming", common.median(latencies), "ms",
                  detail=detail)
    common.figure("page change→row ticked p95, 1,000 streaming",
                  common.percentile(latencies, 0.95), "ms", budget="≤ 110 ms", detail=detail)
    common.figure("page change→event reached the page p50", common.median(arrived), "ms",
                  detail=detail)
    common.figure("page change→event reached the page p95", common.percentile(arrived, 0.95),
                  "ms", detail=detail)
    cost_detail = f"over {len(costs)} events"
    common.figure("page time per aircraft-state p50", common.median(costs), "ms",
                  detail=cost_detail)
    common.figure("page time per aircraft-state p95", common.percentile(costs, 0.95), "ms",
                  detail=cost_detail)


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--changes", type=int, default=100)
    parser.add_argument("--page-only", action="store_true")
    options = parser.parse_args()
    if not options.page_only:
        core_cpu(options.seconds)
    page_latency(options.changes)


if __name__ == "__main__":
    main()
