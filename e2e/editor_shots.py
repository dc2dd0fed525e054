"""Screenshots of the editor's rules with their live values, 1280 × 800, in the night and day
themes, under Xvfb against the fake SimConnect:

    python3 e2e/editor_shots.py docs

writes editor-live-values-night.png and editor-live-values-day.png. The item shown holds a group
of four conditions: an aircraft's own SimVar the simulator sends, a standard variable, an L:var
the simulator does not know, and a variable only X-Plane has, so not received from MSFS.
"""

import json
import sys
from pathlib import Path

from fake_simconnect import PARKING_BRAKE, VARIABLES, FakeSimConnect
from harness import Display, Session, Workspace, wait_for
from main_window import MainWindow, button
from main_window_shots import settle, shoot, window_geometry

WIDTH, HEIGHT = 1280, 800
THEMES = ["night", "day"]
ENTER = "\ue007"
PROFILE = {
    "schemaVersion": 1, "id": "bizjet", "name": "Bizjet",
    "variables": [
        {"key": "fuel.pumpLeft", "label": "Left fuel pump", "unit": "on/off",
         "msfs": "FUEL TRANSFER PUMP SWITCH:1|Bool", "xplane": "sim/cockpit/engine/fuel_pump_on[0]"},
        {"key": "yd.engaged", "label": "Yaw damper", "msfs": "L:BIZJET_YD_ENGAGED"},
        {"key": "apu.bleed", "label": "APU bleed", "xplane": "bizjet/apu/bleed_switch"},
    ],
    "phases": [{"id": "before-start", "name": "Before start", "items": [
        {"id": "fuel", "label": "Fuel pumps and brake", "action": "ON / SET",
         "autoCheck": {"op": "all", "rules": [
             {"variable": "fuel.pumpLeft", "op": "ge", "value": 1},
             {"variable": "parkingBrake", "op": "truthy"},
             {"variable": "yd.engaged", "op": "eq", "value": 0},
             {"variable": "apu.bleed", "op": "eq", "value": 1},
         ]}},
        {"id": "beacon", "label": "Beacon", "action": "ON",
         "autoCheck": {"variable": "lights.beacon", "op": "truthy"}},
    ]}],
}


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    values = [0.0] * VARIABLES
    values[PARKING_BRAKE] = 1.0
    simulator = FakeSimConnect(values, named_values={"FUEL TRANSFER PUMP SWITCH:1": 1.0},
                               unknown_names={"L:BIZJET_YD_ENGAGED"})
    workspace = Workspace()
    workspace.app_folder.mkdir(parents=True)
    (workspace.app_folder / "checklist.json").write_text(json.dumps({
        "selectedAircraftId": "bizjet", "selectedPhaseId": "before-start",
        "customAircraft": [PROFILE]}))
    display = Display(workspace, size=f"{WIDTH + 200}x{HEIGHT + 200}x24")
    session = None
    try:
        session = Session(workspace)
        page = MainWindow(session)
        window = wait_for(display.app_window, 20, "the window")
        display.x11(["xdotool", "windowsize", window, str(WIDTH), str(HEIGHT)])
        wait_for(lambda: window_geometry(display, window)[2:] == (WIDTH, HEIGHT), 10,
                 "the window's size")
        page.choose_source("msfs")
        page.click('[data-testid="settings-menu"] button')
        page.type_path('//input[@data-testid="msfs-address"]', simulator.address + ENTER)
        wait_for(lambda: page.ticked("beacon") is False and simulator.requested(1), 30,
                 "the aircraft's own SimVars asked for")
        page.press("\ue00c")  # Escape closes the menu
        page.click_path(button("Edit"))
        page.click_path("//*[@data-item-id='fuel']//button[contains(@class,'toggle')]")
        live = "return [...document.querySelectorAll('[data-testid=live-value]')]" \
               ".map((e) => e.textContent.trim());"
        wait_for(lambda: any(text.startswith("unknown to the simulator")
                             for text in session.execute(live)), 30, "the refused L:var shown")
        wait_for(lambda: "now 1" in session.execute(live), 30, "the SimVar's value shown")
        session.execute("document.querySelector('[data-item-id=fuel] [data-testid=live-value]')"
                        ".closest('.box').scrollIntoView({block: 'start'});")
        for theme in THEMES:
            page.click(f'[data-testid="theme-selector"] .{theme}')
            wait_for(lambda: session.execute(
                "return document.documentElement.dataset.theme;") == theme, 10, "the theme")
            settle(session)
            shoot(display, window, folder / f"editor-live-values-{theme}.png")
    finally:
        if session:
            session.close()
        display.close()
        workspace.remove()
        simulator.close()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
