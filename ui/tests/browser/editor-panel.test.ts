import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { OpenPage } from "./chromium";
import { openEditorPage, patiently, startAfresh } from "./editor-session";
import type { EditorPageWindow } from "./pages/editor-page";

declare const quilmora: EditorPageWindow["quilmora"];

let opened: OpenPage;
let page: Page;

beforeAll(async () => {
  opened = await openEditorPage();
  page = opened.page;
});

afterAll(() => opened?.close());

beforeEach(async () => {
  await startAfresh(page);
  await page.evaluate(() => quilmora.ui.openEditor());
});

const panel = () => page.getByRole("complementary", { name: "Interactive editor" });
const button = (name: string) => panel().getByRole("button", { name, exact: true });
const phaseRows = () => panel().getByRole("list", { name: "Phases" }).getByRole("listitem");
const itemCards = () => panel().getByRole("list", { name: "Elements" }).locator(":scope > li");
const phaseNames = () =>
  page.evaluate(() => quilmora.checklist.selectedAircraft.phases.map((phase) => phase.name));

/** A new aircraft whose phases are named by the letters given, the last one selected. */
async function aircraftWithPhases(...names: string[]) {
  await page.evaluate((names) => {
    const { checklist } = quilmora;
    checklist.createAircraft();
    names.forEach((name, index) => {
      if (index > 0) checklist.addPhase();
      checklist.renamePhase(name);
    });
  }, names);
}

/** A new aircraft whose one phase holds items labelled as given. */
async function aircraftWithItems(...labels: string[]) {
  await page.evaluate((labels) => {
    const { checklist } = quilmora;
    checklist.createAircraft();
    for (const label of labels) {
      checklist.addItem();
      const items = checklist.selectedPhase.items;
      checklist.updateItem(items[items.length - 1].id, { label });
    }
  }, labels);
}

describe("the aircraft sheet", () => {
  it("copies a built-in on the first keystroke, and the views follow the new name", async () => {
    const name = panel().getByLabel("Aircraft name");
    expect(await name.inputValue()).toBe("Cessna 172");
    await name.press("End");
    await name.pressSequentially("X");
    expect(
      await page.evaluate(() => quilmora.checklist.customAircraft.map((profile) => profile.name)),
    ).toEqual(["Cessna 172X"]);
    const list = page.getByTestId("aircraft-list").getByRole("listitem");
    await expect.poll(() => list.first().textContent(), patiently).toBe("Cessna 172X");
    expect(await list.count()).toBe(11);

    await panel().getByLabel("ICAO code").fill("");
    expect(await page.evaluate(() => quilmora.checklist.selectedAircraft.icao)).toBe("");
  });

  it("deletes on a second click within 3 s, and disarms after 3 s", async () => {
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    await button("Delete").click();
    expect(await button("Confirm?").getAttribute("title")).toBe("Click again to confirm");
    await page.clock.runFor(2999);
    expect(await button("Confirm?").count()).toBe(1);
    await page.clock.runFor(1);
    expect(await button("Delete").count()).toBe(1);

    await button("Delete").click();
    await page.clock.runFor(2000);
    await button("Confirm?").click();
    const after = await page.evaluate(() => ({
      ids: quilmora.checklist.aircraft.map((profile) => profile.id),
      selected: quilmora.checklist.selectedAircraftId,
    }));
    expect(after.ids).not.toContain("c172");
    expect(after.selected).toBe("c152");
    expect(await button("Delete").count()).toBe(1);
    await page.clock.resume();
  });

  it("offers no deletion of the only aircraft", async () => {
    await page.evaluate(() => {
      const hidden = quilmora.checklist.aircraft.slice(1).map((profile) => profile.id);
      localStorage.setItem("fdc:checklist", JSON.stringify({ hiddenDefaults: hidden }));
    });
    await page.reload();
    await page.waitForFunction(() => (window as { ready?: boolean }).ready === true);
    await page.evaluate(() => quilmora.ui.openEditor());
    expect(await button("Delete").isDisabled()).toBe(true);
  });
});

describe("the phases", () => {
  it("moves the arm from one phase to another, and deletes on the armed one", async () => {
    await aircraftWithPhases("A", "B");
    const deleteOf = (row: number) => phaseRows().nth(row).getByRole("button").last();
    await deleteOf(0).click();
    expect(await deleteOf(0).textContent()).toBe("Confirm");
    expect(await page.evaluate(() => quilmora.checklist.selectedPhase.name)).toBe("B");
    await deleteOf(1).click();
    expect(await deleteOf(0).getAttribute("title")).toBe("Delete phase");
    expect(await deleteOf(1).getAttribute("title")).toBe("Click to confirm deletion");
    await deleteOf(1).click();
    expect(await phaseNames()).toEqual(["A"]);
    expect(await deleteOf(0).isDisabled()).toBe(true);
  });

  it("selects a phase by its row and renames the selected one", async () => {
    await aircraftWithPhases("A", "B");
    await phaseRows().first().click();
    const name = panel().getByLabel("Selected phase name");
    expect(await name.inputValue()).toBe("A");
    await name.fill("Départ");
    expect(await phaseNames()).toEqual(["Départ", "B"]);
    expect((await phaseRows().first().innerText()).split(/\s+/)).toEqual(["01", "Départ", "0"]);
  });

  it.each([
    [0, 2, ["B", "A", "C", "D"]],
    [3, 1, ["A", "D", "B", "C"]],
    [1, 1, ["A", "B", "C", "D"]],
  ])("dragging phase %i onto phase %i gives %j", async (from, to, order) => {
    await aircraftWithPhases("A", "B", "C", "D");
    await phaseRows().nth(from).dragTo(phaseRows().nth(to));
    expect(await phaseNames()).toEqual(order);
  });
});

describe("the items", () => {
  it("drags an item onto another", async () => {
    await aircraftWithItems("A", "B", "C", "D");
    await itemCards().nth(1).getByRole("group").dragTo(itemCards().nth(3).getByRole("group"));
    const labels = await page.evaluate(() =>
      quilmora.checklist.selectedPhase.items.map((item) => item.label),
    );
    expect(labels).toEqual(["A", "C", "B", "D"]);
  });

  it("builds a rule through the drop-downs and value fields", async () => {
    await aircraftWithItems("Beacon");
    await itemCards().first().getByRole("button", { name: "Beacon" }).click();
    const card = itemCards().first();
    const rule = () =>
      page.evaluate(() => {
        // A rule on one variable: this test never makes a group.
        const rule = quilmora.checklist.selectedPhase.items[0].autoCheck as
          { variable: string; op: string; value?: unknown } | undefined;
        return rule && { keys: Object.keys(rule), ...rule };
      });

    await card.getByRole("combobox").first().selectOption("lights.beacon");
    expect(await rule()).toEqual({
      keys: ["variable", "op"],
      variable: "lights.beacon",
      op: "truthy",
    });
    expect(await card.getByText("AUTO", { exact: true }).count()).toBe(1);
    const op = card.getByRole("combobox").nth(1);
    await op.selectOption("between");
    expect(await rule()).toMatchObject({ op: "between", value: [0, 0] });
    await card.getByRole("spinbutton").last().fill("12");
    expect(await rule()).toMatchObject({ value: [0, 12] });
    await op.selectOption("gt");
    expect(await rule()).toMatchObject({ op: "gt", value: 0 });

    const value = card.getByPlaceholder("value");
    for (const [typed, stored] of [
      ["TRUE", true],
      ["12.5", 12.5],
      ["abc", 0],
    ] as const) {
      await value.fill(typed);
      expect((await rule())?.value).toBe(stored);
    }
    await value.fill("");
    await value.pressSequentially("12.");
    expect([(await rule())?.value, await value.inputValue()]).toEqual([12, "12."]);

    await card.getByRole("combobox").first().selectOption("");
    expect(await rule()).toBeUndefined();
    expect(await card.getByText("AUTO", { exact: true }).count()).toBe(0);
  });

  it("shows no variable for an imported rule on another variable, and leaves it as it is", async () => {
    const foreign = { variable: "fuel.quantity", op: "lt", value: 5 };
    await page.evaluate((autoCheck) => {
      quilmora.checklist.importAircraft({
        schemaVersion: 1,
        id: "foreign",
        name: "Foreign",
        phases: [
          { id: "p", name: "P", items: [{ id: "i", label: "Fuel", action: "", autoCheck }] },
        ],
      } as never);
    }, foreign);
    await itemCards().first().getByRole("button", { name: "Fuel" }).click();
    const [variable, op] = await itemCards()
      .first()
      .getByRole("combobox")
      .evaluateAll((selects) =>
        (selects as HTMLSelectElement[]).map((select) => select.selectedIndex),
      );
    expect([variable, op]).toEqual([-1, 5]);
    expect(await itemCards().first().getByPlaceholder("value").inputValue()).toBe("5");
    expect(await page.evaluate(() => quilmora.checklist.selectedPhase.items[0].autoCheck)).toEqual(
      foreign,
    );
  });

  it("expands a new item of a long phase and scrolls its card into view", async () => {
    await page.evaluate(() => quilmora.checklist.createAircraft());
    expect(await panel().getByText("No element.").count()).toBe(1);
    await aircraftWithItems(...Array.from({ length: 30 }, (_, n) => `Item ${n + 1}`));
    await button("Add").click();
    const last = itemCards().last();
    expect(await last.getByLabel("Label").inputValue()).toBe("Nouvel item");
    const inView = () =>
      last.evaluate((card) => {
        const body = card.closest("aside")!.children[1];
        const [frame, box] = [body.getBoundingClientRect(), card.getBoundingClientRect()];
        return body.scrollTop > 0 && box.top >= frame.top && box.bottom <= frame.bottom + 1;
      });
    await expect.poll(inView, patiently).toBe(true);
    expect(await itemCards().locator("[aria-expanded=true]").count()).toBe(1);
  });
});

describe("the footer", () => {
  it("copies and downloads the selected aircraft", async () => {
    await button("Copy JSON").click();
    await expect.poll(() => button("Copied!").count(), patiently).toBe(1);
    const copied = await page.evaluate(() => window.clipboardRecord.texts[0]);
    expect(JSON.parse(copied)).toMatchObject({ id: "c172", name: "Cessna 172" });
    const started = page.waitForEvent("download");
    await button("Download").click();
    expect((await started).suggestedFilename()).toBe("c172.json");
  });
});
