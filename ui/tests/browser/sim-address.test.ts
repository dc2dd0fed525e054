import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(async () => {
  expect(win.errors).toEqual([]);
  await page.setViewportSize({ width: 1280, height: 800 });
});

const addressCalls = async () =>
  (await win.coreLog()).filter((entry) => entry.includes("set_sim_address"));
const storedAddresses = async () => {
  const { msfsAddress, xplaneAddress } = ((await win.stored("fdc:settings")) ?? {}) as Record<
    string,
    unknown
  >;
  return { msfsAddress, xplaneAddress };
};
const statusLine = () => page.getByTestId("sim-status-text");

async function openSettings() {
  await page.getByTestId("settings-menu").getByRole("button").first().click();
  return page.getByRole("dialog", { name: "Settings" });
}

describe("the simulator address fields", () => {
  it("say what is wrong while typed and store an address only when the core will take it", async () => {
    await win.startWith({});
    const settings = await openSettings();
    const msfs = settings.getByRole("textbox", { name: "MSFS address" });
    const xplane = settings.getByRole("textbox", { name: "X-Plane address" });
    expect([
      await msfs.getAttribute("placeholder"),
      await xplane.getAttribute("placeholder"),
    ]).toEqual(["HOST:PORT from SimConnect.xml", "127.0.0.1:49000"]);

    const problem = (text: string | RegExp) => settings.getByText(text);

    // MSFS has no default port; what is refused stays in the field and out of the settings.
    await msfs.fill("192.168.1.20");
    expect(await problem("Add the port: HOST:PORT.").isVisible()).toBe(true);
    expect(await msfs.getAttribute("aria-invalid")).toBe("true");
    await msfs.press("Enter");
    await msfs.fill("sim pc:500");
    expect(await problem(/^Not a host name or IP address/).isVisible()).toBe(true);
    await xplane.fill("sim-pc:0");
    expect(await problem("The port is a number from 1 to 65535.").isVisible()).toBe(true);
    await xplane.press("Enter");
    expect(await msfs.inputValue()).toBe("sim pc:500");
    expect(await win.stored("fdc:settings")).toBeNull();

    // X-Plane may leave the port out. Enter saves, as does leaving the field; spaces around the
    // address are dropped.
    await xplane.fill("192.168.1.20");
    expect(await xplane.getAttribute("aria-invalid")).toBe("false");
    await xplane.press("Enter");
    await msfs.fill(" 192.168.1.20:500 ");
    await msfs.blur();
    expect(await msfs.inputValue()).toBe("192.168.1.20:500");
    await expect
      .poll(storedAddresses)
      .toEqual({ msfsAddress: "192.168.1.20:500", xplaneAddress: "192.168.1.20" });

    // An empty X-Plane field goes back to the default, and the core is told so.
    await xplane.fill("");
    await xplane.press("Enter");
    await expect.poll(storedAddresses).toMatchObject({ xplaneAddress: "" });
    expect(await addressCalls()).toEqual([
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
      'set_sim_address {"source":"xplane","address":"192.168.1.20"}',
      'set_sim_address {"source":"msfs","address":"192.168.1.20:500"}',
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
    ]);
  });

  it("are sent at start-up before the source", async () => {
    await win.startWith({
      "fdc:settings": { simSource: "msfs", msfsAddress: "sim-pc:500", xplaneAddress: "" },
    });
    const simCalls = (await win.coreLog()).filter((entry) => /^(listen|set_sim)/.test(entry));
    expect(simCalls).toEqual([
      "listen aircraft-state",
      "listen sim-status",
      "listen sim-connection",
      "listen variable-problem",
      "listen aircraft-identity",
      'set_sim_address {"source":"msfs","address":"sim-pc:500"}',
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
      'set_sim_source {"source":"msfs"}',
    ]);
  });
});

describe("the line that says how the simulator is linked", () => {
  const refused = {
    source: "msfs",
    state: "disconnected",
    reason: "refused",
    address: "192.168.1.20:500",
  };

  it("names the simulator, its state and the reason, and opens the address setting", async () => {
    await win.startWith({ "fdc:settings": { simSource: "msfs" } });
    await win.emit("sim-status", { source: "msfs", connected: false });
    await win.emit("sim-connection", { ...refused, reason: "no-answer", address: null });
    expect(await statusLine().innerText()).toBe(
      "MSFS: not connected. Set the SimConnect address in Settings",
    );

    await page.getByTestId("sim-address-button").click();
    const field = page.getByRole("textbox", { name: "MSFS address" });
    await expect.poll(() => field.evaluate((input) => input === document.activeElement)).toBe(true);
    await field.fill("192.168.1.20:500");
    await field.press("Enter");
    await win.emit("sim-connection", refused);
    expect(await statusLine().innerText()).toBe(
      "MSFS: not connected, connection refused by 192.168.1.20:500",
    );

    await win.emit("sim-status", { source: "msfs", connected: true });
    expect(await statusLine().innerText()).toBe("MSFS: connected to 192.168.1.20:500");
    await win.emit("sim-status", { source: "xplane", connected: false });
    await win.emit("sim-connection", {
      source: "xplane",
      state: "disconnected",
      reason: "no-answer",
      address: "127.0.0.1:49000",
    });
    expect(await statusLine().innerText()).toBe(
      "X-Plane: not connected, no answer from 127.0.0.1:49000",
    );
    await win.emit("sim-status", { source: "mock", connected: true });
    expect(await statusLine().innerText()).toBe("No simulator connected: these are demo values.");
  });

  it("stays one whole line above the list in a 420 px window, in French too", async () => {
    await page.setViewportSize({ width: 420, height: 800 });
    await win.startWith({ "fdc:settings": { locale: "fr", xplaneAddress: "sim-pc" } });
    const fits = () =>
      statusLine().evaluate((line) => {
        const rows = document.querySelector("ol.rows")!.getBoundingClientRect();
        return {
          whole: line.getBoundingClientRect().height <= 40,
          aboveList: line.getBoundingClientRect().bottom <= rows.top,
        };
      });
    const expected = { whole: true, aboveList: true };

    await win.emit("sim-status", { source: "msfs", connected: false });
    await win.emit("sim-connection", refused);
    expect(await statusLine().innerText()).toContain("MSFS : non connecté");
    expect(await fits()).toEqual(expected);
  });
});
