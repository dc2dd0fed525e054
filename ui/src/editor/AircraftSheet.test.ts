// The aircraft sheet's fields with the application's real stores.

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render } from "@testing-library/svelte";
import { FakeCore } from "../bridge/fake-core";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { appStoresContext, createAppStores, type AppStores } from "../app/app-stores";
import AircraftSheet from "./AircraftSheet.svelte";

let stores: AppStores;

beforeEach(() => {
  stores = createAppStores({
    storage: documentStorage(new MemoryTexts()),
    bridge: new FakeCore(),
    screen: "main",
  });
  stores.checklist.selectAircraft("b738");
});

afterEach(() => cleanup());

describe("the aircraft sheet", () => {
  it("saves the extra match entries only once the list is finished, tidied", async () => {
    const view = render(AircraftSheet, { context: appStoresContext(stores) });
    const field = view.getByTestId("aircraft-match") as HTMLInputElement;
    await fireEvent.input(field, { target: { value: "B737, b737, Zibo," } });
    expect(stores.checklist.selectedAircraft.match).toBeUndefined();
    await fireEvent.change(field);
    expect(stores.checklist.selectedAircraft.match).toEqual(["B737", "Zibo"]);
    expect(field.value).toBe("B737, Zibo");
  });
});
