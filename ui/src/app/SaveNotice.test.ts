import { afterEach, expect, it, vi } from "vitest";
import { flushSync } from "svelte";
import { cleanup, fireEvent, render } from "@testing-library/svelte";
import { createWindowBridge, createWindowTexts } from "../bridge/window-transport";
import { catalogue } from "../catalogue/catalogue.svelte";
import SaveNotice from "./SaveNotice.svelte";
import { SaveWatch } from "./save-watch.svelte";

interface TestHost {
  webkit?: unknown;
  __quilmora?: unknown;
  __quilmoraStored?: Record<string, string>;
  __quilmoraSetAside?: unknown;
}

const host = globalThis as TestHost;

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  catalogue.setLanguage("en");
  for (const name of ["webkit", "__quilmora", "__quilmoraStored", "__quilmoraSetAside"] as const) {
    delete host[name];
  }
});

/** The window with a core that refuses settings documents and puts checklist data aside. */
function openWindow() {
  const posted: { cmd: string; args: Record<string, unknown> }[] = [];
  const postMessage = (message: { cmd: string; args: Record<string, unknown> }) => {
    posted.push(message);
    if (message.cmd === "storage_write" && message.args.key === "fdc:settings") {
      return Promise.reject(new Error("not a valid settings document"));
    }
    if (message.cmd === "storage_set_aside") {
      return Promise.resolve({ copy: "/home/pilot/.local/share/q/checklist.json.bad-1" });
    }
    return Promise.resolve(null);
  };
  host.webkit = { messageHandlers: { core: { postMessage } } };
  const texts = createWindowTexts(createWindowBridge());
  const notices = render(SaveNotice, { saves: new SaveWatch(texts) });
  const shown = (testId: string) => {
    flushSync();
    return notices.queryAllByTestId(testId).map((notice) => notice.textContent!.trim());
  };
  return { posted, texts, notices, shown };
}

it("names each document the core put aside at start and where its copy is, until dismissed", async () => {
  host.__quilmoraSetAside = [
    { key: "fdc:settings", copy: "/home/pilot/.local/share/q/settings.json.bad-3", reason: "x" },
    { key: "fdc:theme", copy: "/home/pilot/.local/share/q/theme.json.bad" },
    { key: "fdc:checklist" },
    "nonsense",
  ];
  const { notices, shown } = openWindow();
  expect(shown("aside-notice")).toEqual([
    "Settings: the stored data could not be read, so the defaults are used. Copy kept at: /home/pilot/.local/share/q/settings.json.bad-3",
    "Theme: the stored data could not be read, so the defaults are used. Copy kept at: /home/pilot/.local/share/q/theme.json.bad",
  ]);
  catalogue.setLanguage("fr");
  expect(shown("aside-notice")[1]).toBe(
    "Thème : les données enregistrées étaient illisibles, les valeurs par défaut sont utilisées. Copie conservée ici : /home/pilot/.local/share/q/theme.json.bad",
  );
  await fireEvent.click(notices.getAllByTitle("Masquer")[0]);
  expect(shown("aside-notice")).toHaveLength(1);
});

it("names a profile and a member the page put aside, with the copy the core named", async () => {
  const { texts, shown } = openWindow();
  texts.setAside("fdc:checklist", "{}", { profile: "Bad label" });
  texts.setAside("fdc:checklist", "[1]", { member: "manualChecks" });
  expect(shown("aside-notice")).toEqual([]);
  await vi.waitFor(() => expect(shown("aside-notice")).toHaveLength(2));
  expect(shown("aside-notice")).toEqual([
    "Checklists: the aircraft “Bad label” is damaged or too large and was set aside. Copy kept at: /home/pilot/.local/share/q/checklist.json.bad-1",
    "Checklists: the stored “manualChecks” could not be read and was set aside. Copy kept at: /home/pilot/.local/share/q/checklist.json.bad-1",
  ]);
});

it("says which document could not be saved, and logs the core's reason once", async () => {
  vi.useFakeTimers();
  const { posted, texts, shown } = openWindow();
  texts.write("fdc:settings", "{}");
  texts.write("fdc:theme", '{"theme":"day"}');
  // The four attempts before the pilot is told; the next is 10 s later.
  await vi.advanceTimersByTimeAsync(6000);
  expect(shown("save-notice")).toEqual([
    "Settings: your last change is not saved yet. Saving is tried again every few seconds, and once more when Quilmora closes.",
  ]);
  expect(posted.filter((message) => message.cmd === "storage_write")).toHaveLength(5);
  expect(posted.filter((message) => message.cmd === "log")).toEqual([
    {
      cmd: "log",
      args: {
        level: "error",
        message:
          "[storage] Could not save fdc:settings, trying again: not a valid settings document",
      },
    },
  ]);
});
