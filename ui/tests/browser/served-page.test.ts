import { afterEach, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, type OpenPage, type PageOptions } from "./chromium";
import { ServedCore, type ServedCoreOptions } from "./served-core";

// The real entry page, served as the core serves it to a paired phone or tablet.

let opened: OpenPage | undefined;

afterEach(async () => {
  await opened?.close();
  opened = undefined;
});

const checklistWith = (...ticked: string[]) =>
  JSON.stringify({
    selectedAircraftId: "c172",
    selectedPhaseId: "before-start",
    manualChecks: Object.fromEntries(
      ticked.map((id) => [`c172:before-start:${id}`, { value: true, base: false }]),
    ),
    customAircraft: [],
    hiddenDefaults: [],
  });

async function openServed(
  options: ServedCoreOptions,
  page: PageOptions & { fakeClock?: boolean } = {},
) {
  const core = new ServedCore(options);
  opened = await openPage(inject("pagesDir"), "served", {
    viewport: { width: 1024, height: 768 },
    ...page,
    prepare: async (context) => {
      if (page.fakeClock) await context.clock.install();
      await core.serve(context);
    },
    waitReady: false,
  });
  return { core, page: opened.page };
}

const row = (page: Page, id: string) => page.locator(`[data-item="${id}"]`);
const isTicked = async (page: Page, id: string) =>
  (await row(page, id).getAttribute("aria-pressed")) === "true";
const sent = (core: ServedCore, name: string) =>
  core.commands.filter((command) => command.startsWith(`${name} `));

describe("a served page", () => {
  it("joins the desktop's flight: the core's checklist, ticks merged, another screen's taken up", async () => {
    const { core, page } = await openServed({ paired: true, checklist: checklistWith("seats") });
    await page.getByTestId("main-view").waitFor();
    expect(await isTicked(page, "seats")).toBe(true);
    // The desktop's source, shown and not offered to change.
    expect(await page.getByTestId("source-shown").textContent()).toBe("X-Plane");
    expect(await page.getByTestId("source-select").count()).toBe(0);

    await row(page, "fuel-selector").click();
    await expect.poll(() => sent(core, "storage_write")).toHaveLength(1);
    const write = JSON.parse(sent(core, "storage_write")[0].slice("storage_write ".length));
    expect(write.base).toBe(checklistWith("seats"));
    expect(Object.keys(JSON.parse(write.text).manualChecks)).toEqual([
      "c172:before-start:seats",
      "c172:before-start:fuel-selector",
    ]);

    core.publish("document-changed", {
      key: "fdc:checklist",
      text: checklistWith("seats", "fuel-selector", "beacon"),
    });
    await expect.poll(() => isTicked(page, "beacon")).toBe(true);
    const saves = () =>
      (window as unknown as { __quilmora: { saves(): unknown } }).__quilmora.saves();
    expect(await page.evaluate(saves)).toEqual({
      pending: [],
      failed: [],
      saved: { "fdc:checklist": write.text },
    });
    // It leaves the desktop's link, its watch, window and updates alone.
    expect(core.commands.filter((command) => /^(set_|update_|watch_)/.test(command))).toEqual([]);
  });

  it("starts silent and shows only what describes this screen", async () => {
    const { page } = await openServed({ paired: true });
    await page.getByTestId("main-view").waitFor();
    expect(await page.getByTestId("pin-button").count()).toBe(0);
    await page.getByTestId("audio-menu").getByRole("button").first().click();
    expect(await page.getByRole("checkbox", { name: "Sounds" }).isChecked()).toBe(false);
    expect(await page.getByRole("checkbox", { name: 'Voice ("Check")' }).isChecked()).toBe(false);
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 400);
    await page.getByTestId("settings-menu").getByRole("button").first().click();
    const menu = page.getByRole("dialog", { name: "Settings" });
    expect(await menu.getByText("Language").isVisible()).toBe(true);
    for (const hidden of ["Always on top", "Window opacity", "Simulators", "Second screen"]) {
      expect(await menu.getByText(hidden, { exact: true }).count()).toBe(0);
    }
  });

  it("shows it is offline while the desktop is away, and takes up what changed meanwhile", async () => {
    const { core, page } = await openServed(
      { paired: true, checklist: checklistWith() },
      { fakeClock: true },
    );
    await page.getByTestId("main-view").waitFor();
    await page.clock.pauseAt(Date.now() + 60_000);
    expect(await page.getByTestId("offline-banner").count()).toBe(0);
    await core.drop();
    await page.getByTestId("offline-banner").waitFor();
    core.checklist = checklistWith("preflight");
    await page.clock.runFor(499);
    expect(await page.getByTestId("offline-banner").count()).toBe(1);
    // The first attempt comes back after half a second.
    await page.clock.runFor(1);
    await page.getByTestId("offline-banner").waitFor({ state: "detached" });
    await expect.poll(() => isTicked(page, "preflight")).toBe(true);
    expect(sent(core, "shared_documents")).toHaveLength(2);
  });

  it("asks to be paired when the core does not know this browser", async () => {
    const { core, page } = await openServed({ paired: false });
    const screen = page.getByTestId("pairing-needed");
    await screen.waitFor();
    expect(await screen.innerText()).toContain("Second screen");
    expect([core.commands, await page.getByTestId("main-view").count()]).toEqual([[], 0]);
  });

  it.each([
    [403, "This pairing link was already used or has expired."],
    [429, "Too many pairing attempts."],
  ])("says why the code of its address could not pair it (%i)", async (status, reason) => {
    const { core, page } = await openServed(
      { paired: false, pairStatus: status },
      { hash: "#pair=K7Q2" },
    );
    const screen = page.getByTestId("pairing-failed");
    await screen.waitFor();
    expect(await screen.innerText()).toContain(reason);
    expect(core.pairings).toEqual([{ code: "K7Q2", name: expect.stringMatching(/^Chrome on /) }]);
    expect(await page.evaluate(() => location.hash)).toBe("");
  });

  it("takes six typed digits as a code, and says when they are incomplete or wrong", async () => {
    const { core, page } = await openServed({ paired: false, pairStatus: 403 });
    await page.getByTestId("pairing-needed").waitFor();
    const field = page.getByLabel("Pairing code");
    const problem = page.getByTestId("pairing-code-problem");
    await field.fill("12 34");
    await field.press("Enter");
    expect(await problem.innerText()).toBe("Type all six digits.");
    expect(core.pairings).toEqual([]);
    await field.fill("123 456");
    expect(await problem.count()).toBe(0);
    await page.getByRole("button", { name: "Pair", exact: true }).click();
    await expect.poll(() => problem.count()).toBe(1);
    expect(await problem.innerText()).toMatch(/^This code is wrong or has expired/);
    expect(core.pairings).toEqual([{ code: "123456", name: expect.stringMatching(/^Chrome on /) }]);
  });

  it("pairs by the typed digits and starts", async () => {
    const { core, page } = await openServed({ paired: false });
    await page.getByTestId("pairing-needed").waitFor();
    await page.getByLabel("Pairing code").fill("654321");
    await page.getByLabel("Pairing code").press("Enter");
    await page.getByTestId("main-view").waitFor();
    expect(core.pairings).toEqual([{ code: "654321", name: expect.any(String) }]);
  });

  it("pairs with the code of its address and starts", async () => {
    const { core, page } = await openServed({ paired: false }, { hash: "#pair=K7Q2" });
    await page.getByTestId("main-view").waitFor();
    expect(core.pairings).toHaveLength(1);
    expect(await page.evaluate(() => location.hash)).toBe("");
  });
});

it("runs on the fake core where nothing answers for the core, as under the development server", async () => {
  opened = await openPage(inject("pagesDir"), "served", { waitReady: false });
  const { page } = opened;
  await page.getByTestId("main-view").waitFor();
  await expect.poll(() => page.getByTestId("sim-chip").innerText()).toMatch(/Demo data/);
  expect(await page.getByTestId("pin-button").count()).toBe(1);
});

describe("on a touch screen", () => {
  it.each([
    ["a phone", 390, 844],
    ["a tablet", 820, 1180],
  ])(
    "fits %s (%i px) without sideways overflow, with touch-sized rows and buttons",
    async (_device, width, height) => {
      const { core, page } = await openServed(
        { paired: true, checklist: checklistWith() },
        { viewport: { width, height }, touch: true },
      );
      await page.getByTestId("main-view").waitFor();
      const overflowing = await page.evaluate(() =>
        [...document.querySelectorAll("body *")]
          .filter((element) => {
            if (element.closest('[aria-hidden="true"]')) return false;
            const box = element.getBoundingClientRect();
            return box.width > 0 && (box.right > innerWidth + 0.5 || box.left < -0.5);
          })
          .map((element) => element.outerHTML.slice(0, 80)),
      );
      expect(overflowing).toEqual([]);
      expect(await page.evaluate(() => document.scrollingElement!.scrollWidth)).toBe(width);

      const small = await page.evaluate(() =>
        [...document.querySelectorAll("button, select, [data-item]")]
          .map((element) => [element, element.getBoundingClientRect()] as const)
          .filter(([, box]) => box.width > 0 && (box.width < 44 || box.height < 44))
          .map(([element, box]) => `${element.outerHTML.slice(0, 60)} ${box.width}×${box.height}`),
      );
      expect(small).toEqual([]);

      await row(page, "seats").tap();
      await expect.poll(() => isTicked(page, "seats")).toBe(true);
      await expect.poll(() => sent(core, "storage_write")).toHaveLength(1);
    },
  );
});
