#!/usr/bin/env python3
"""Simulator change → item ticked in the page: the real binary under Xvfb on the X-Plane
source, a loopback fake X-Plane flipping the parking brake, and the page stamping each change of
the c172 "Before Takeoff" "Parking Brake" row on the same wall clock as the send.

Prints p50 and p95 of the row's change (DOM) and of the frame that shows it.

    python3 bench/latency_page.py [--changes 200]
"""

import argparse
import random
import time

import common

# Stamps every change of the row's pressed state: when the DOM changed, and at the start of the
# next frame, which paints it. Both on the wall clock (timeOrigin + now).
OBSERVE = """
    const stamps = (window.__benchStamps = []);
    const now = () => performance.timeOrigin + performance.now();
    const row = () => document.querySelector('[data-item="parking-brake"]');
    let last = row().getAttribute("aria-pressed");
    // When each event carrying the brake reached the page, to tell the road from the page's work.
    const arrivals = (window.__benchArrivals = []);
    const hub = window.__quilmora;
    const emit = hub.emit.bind(hub);
    hub.emit = (event, payload) => {
        if (event === "aircraft-state" && payload && "parkingBrake" in payload) {
            arrivals.push({value: payload.parkingBrake, at: now()});
        }
        emit(event, payload);
    };
    new MutationObserver(() => {
        const state = row() && row().getAttribute("aria-pressed");
        if (state === last) return;
        last = state;
        const stamp = {value: state === "true", dom: now()};
        stamps.push(stamp);
        requestAnimationFrame(() => { stamp.frame = now(); });
    }).observe(document.body, {subtree: true, childList: true, attributes: true,
                               attributeFilter: ["aria-pressed"]});
    return last;
"""
TAKE = """
    if (!window.__benchStamps.some((s) => s.frame)) return null;
    return {stamps: window.__benchStamps.splice(0), arrivals: window.__benchArrivals.splice(0)};
"""


def main():
    common.isolate_loopback()
    parser = argparse.ArgumentParser()
    parser.add_argument("--changes", type=int, default=200)
    parser.add_argument("--all", action="store_true", help="also print every change's figure")
    options = parser.parse_args()

    window = common.WindowUnderTest()
    simulator = None
    try:
        window.main_window.click('[data-phase="before-takeoff"]')
        window.main_window.choose_source("xplane")
        simulator = common.FakeXPlane()
        common.harness.wait_for(lambda: simulator.subscribed, 20, "the core to subscribe")
        time.sleep(1)  # the first released-brake value settles the row
        assert window.execute(OBSERVE) == "false", "the row should start unticked"
        offset, uncertainty = common.page_clock_offset(window)

        dom, frame, arrived, missed = [], [], [], 0
        for _ in range(options.changes):
            time.sleep(random.uniform(0, 0.3))
            value, sent = simulator.flip()
            time.sleep(0.3)
            deadline = time.monotonic() + 3
            taken = None
            while not taken and time.monotonic() < deadline:
                taken = window.execute(TAKE)
                if not taken:
                    time.sleep(0.05)
            match = [stamp for stamp in (taken or {}).get("stamps", []) if stamp["value"] == value]
            if not match:
                missed += 1
                continue
            dom.append(match[0]["dom"] - sent * 1000)
            frame.append(match[0]["frame"] - sent * 1000)
            first = [event for event in taken["arrivals"] if event["value"] == value]
            arrived.append(first[0]["at"] - sent * 1000 if first else float("nan"))
    finally:
        window.close()
        if simulator:
            simulator.close()

    detail = (f"over {len(dom)} changes, {missed} missed, page clock {offset:+.1f} ms "
              f"± {uncertainty:.1f} from ours, {common.machine_load()}")
    common.figure("page change→row ticked p50", common.median(dom), "ms", detail=detail)
    common.figure("page change→row ticked p95", common.percentile(dom, 0.95), "ms",
                  budget="≤ 110 ms", detail=detail)
    common.figure("page change→frame showing it p50", common.median(frame), "ms", detail=detail)
    common.figure("page change→frame showing it p95", common.percentile(frame, 0.95), "ms",
                  detail=detail)
    arrivals = [value for value in arrived if value == value]
    common.figure("page change→event reached the page p50", common.median(arrivals), "ms",
                  detail=detail)
    common.figure("page change→event reached the page p95", common.percentile(arrivals, 0.95),
                  "ms", detail=detail)
    if options.all:
        print("each change in order, reached the page / row ticked (ms):",
              " ".join(f"{a:.0f}/{d:.0f}" for a, d in zip(arrived, dom)))


if __name__ == "__main__":
    main()
