import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openMainWindow, type MainWindow } from "./main-window";
import type { MainHarness } from "./pages/main-page";

let win: MainWindow;
let page: Page;

beforeAll(async () => {
  win = await openMainWindow(inject("pagesDir"));
  page = win.page;
});

afterAll(() => win?.close());

afterEach(() => expect(win.errors).toEqual([]));

type HarnessWindow = Window & { harness: MainHarness };

const section = () => page.getByTestId("second-screen");
const qrText = () => section().getByTestId("qr-code").getAttribute("data-text");
const portField = () => section().getByTestId("second-screen-port");

async function openSettings() {
  await page.getByTestId("settings-menu").getByRole("button").first().click();
}

describe("the second screen section", () => {
  it("serves on the stored port at start; a QR code only with a pairing code, cleared once used", async () => {
    await win.startWith({ "fdc:settings": { secondScreen: true, secondScreenPort: 8750 } });
    await openSettings();
    expect(await section().getByText("Second screen", { exact: true }).isVisible()).toBe(true);
    await expect
      .poll(() => section().getByTestId("second-screen-url").innerText())
      .toBe("http://192.168.1.5:8750/");
    // The plain address pairs nothing: no QR code leads there.
    expect(await section().getByTestId("qr-code").count()).toBe(0);
    expect(await section().getByTestId("no-pairing-code").isVisible()).toBe(true);

    await section().getByRole("button", { name: "New pairing code" }).click();
    await expect.poll(qrText).toBe("http://192.168.1.5:8750/#pair=FAKE1");
    expect(await section().locator("[data-testid=qr-code] path").getAttribute("d")).toMatch(
      /^M\d+ \d+h1v1h-1z/,
    );
    expect(await section().getByTestId("pairing-expiry").innerText()).toMatch(
      /^Valid once, until \d\d:\d\d/,
    );
    const shortCode = section().getByTestId("short-code");
    expect((await shortCode.innerText()).replace(/\s/g, "")).toBe("123457");
    expect(await section().getByTestId("short-code-expiry").innerText()).toMatch(
      /^Valid until \d\d:\d\d/,
    );

    const offer = (link: boolean, shortCode: boolean) =>
      page.evaluate(
        (payload) =>
          (window as unknown as HarnessWindow).harness.core.emit("pairing-changed", payload),
        { link, shortCode },
      );
    await offer(true, false);
    await expect.poll(() => shortCode.count()).toBe(0);
    expect(await section().getByTestId("short-code-gone").isVisible()).toBe(true);
    expect(await qrText()).toBe("http://192.168.1.5:8750/#pair=FAKE1");
    await offer(false, false);
    await expect.poll(() => section().getByTestId("qr-code").count()).toBe(0);
    expect(await section().getByTestId("pairing-url").count()).toBe(0);
  });

  it("checks the port as typed, shows the core's refusal, and serves once the port is free", async () => {
    await win.startWith({});
    await page.evaluate(
      () => void (window as unknown as HarnessWindow).harness.core.portsInUse.add(8741),
    );
    await openSettings();
    expect(await section().getByTestId("second-screen-url").count()).toBe(0);
    await section().getByRole("checkbox", { name: "Serve on the local network" }).check();
    await expect
      .poll(() => section().getByTestId("second-screen-url").innerText())
      .toBe("http://192.168.1.5:8740/");

    await portField().fill("80");
    expect(await portField().getAttribute("aria-invalid")).toBe("true");
    expect(await section().getByText("The port is a number from 1024 to 65535.").isVisible()).toBe(
      true,
    );
    await portField().fill("8741");
    await portField().press("Enter");
    await expect
      .poll(() => section().getByTestId("second-screen-error").innerText())
      .toBe("cannot listen on 0.0.0.0:8741: Address already in use");
    expect(await section().getByTestId("second-screen-url").count()).toBe(0);

    await portField().fill("8742");
    await portField().press("Enter");
    await expect
      .poll(() => section().getByTestId("second-screen-url").innerText())
      .toBe("http://192.168.1.5:8742/");
    expect(await section().getByTestId("second-screen-error").count()).toBe(0);
    await expect
      .poll(() => win.stored("fdc:settings"))
      .toMatchObject({ secondScreen: true, secondScreenPort: 8742 });
  });

  it("lists the paired devices, renames one and revokes it", async () => {
    await win.startWith({});
    await openSettings();
    const device = section().getByTestId("paired-device");
    await expect.poll(() => device.count()).toBe(1);
    const name = device.getByTestId("device-name");
    expect(await name.inputValue()).toBe("Safari on iPad");
    expect(await device.innerText()).toMatch(/^Last seen .+\nRevoke$/);
    await name.fill("Kneeboard iPad");
    await name.press("Enter");
    const coreDevices = () =>
      page.evaluate(() => (window as unknown as HarnessWindow).harness.core.devices);
    await expect
      .poll(async () => (await coreDevices()).map((each: { name: string }) => each.name))
      .toEqual(["Kneeboard iPad"]);
    await device.getByRole("button", { name: "Revoke" }).click();
    await expect.poll(() => device.count()).toBe(0);
    expect(await section().getByText("No device paired yet.").isVisible()).toBe(true);
    expect(await coreDevices()).toEqual([]);
  });
});
