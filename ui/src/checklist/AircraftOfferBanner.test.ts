// The offer with the application's real stores: the identity arrives as the bridge hands it on.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { cleanup, fireEvent, render } from "@testing-library/svelte";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { appStoresContext, createAppStores, type AppStores } from "../app/app-stores";
import { ui } from "../app/ui-store.svelte";
import AircraftOfferBanner from "./AircraftOfferBanner.svelte";

let stores: AppStores;

beforeEach(() => {
  stores = createAppStores({
    storage: documentStorage(new MemoryTexts()),
    bridge: new FakeCore(),
    screen: "main",
  });
  stores.checklist.selectAircraft("c172");
});

afterEach(() => {
  cleanup();
  ui.closeImport();
  ui.closeEditor();
});

function banner() {
  const view = render(AircraftOfferBanner, { context: appStoresContext(stores) });
  const load = (icao: string | null, title: string | null, source = "xplane") => {
    stores.sim.setIdentity({ source, icao, title });
    flushSync();
  };
  const text = () => view.queryByTestId("aircraft-offer")?.textContent?.replace(/\s+/g, " ").trim();
  return { view, load, text };
}

describe("the aircraft offer", () => {
  it("offers the checklist that fits and shows it when asked", async () => {
    const { view, load, text } = banner();
    expect(text()).toBeUndefined();
    load("B738", "Boeing 737-800X");
    expect(text()).toBe(
      "X-Plane has a Boeing 737-800X (B738) loaded — Show the Boeing 737-800 checklist",
    );
    await fireEvent.click(view.getByTestId("aircraft-offer-show"));
    expect(stores.checklist.selectedAircraft.id).toBe("b738");
    expect(text()).toBeUndefined();
  });

  it("says when no checklist fits, and stays hidden for that aircraft once dismissed", async () => {
    const { view, load, text } = banner();
    load("C130", null, "msfs");
    expect(text()).toBe("No checklist for C130 Create one Import one");
    await fireEvent.click(view.getByTestId("aircraft-offer-import"));
    expect(ui.importOpen).toBe(true);
    load("C130", "Hercules", "msfs");
    await fireEvent.click(view.getByTestId("aircraft-offer-create"));
    expect(stores.checklist.selectedAircraft).toMatchObject({ name: "Hercules", icao: "C130" });
    expect(ui.editorOpen).toBe(true);
    stores.checklist.selectAircraft("c172");
    load("C130", null, "msfs");
    await fireEvent.click(view.getByTestId("aircraft-offer-dismiss"));
    expect(text()).toBeUndefined();
    load("B738", "Boeing 737-800X", "msfs");
    expect(text()).toContain("MSFS has a Boeing 737-800X (B738) loaded");
  });

  it("when following, switches by itself once per loaded aircraft", () => {
    stores.settings.followAircraft = true;
    const { load, text } = banner();
    load("B738", "Boeing 737-800X");
    expect([stores.checklist.selectedAircraft.id, text()]).toEqual(["b738", undefined]);
    // The pilot goes back to the 172: the same aircraft does not take it over again.
    stores.checklist.selectAircraft("c172");
    load("B738", "Boeing 737-800X");
    flushSync();
    expect(stores.checklist.selectedAircraft.id).toBe("c172");
    load("B350", "King Air 350");
    expect(stores.checklist.selectedAircraft.id).toBe("be350");
  });
});
