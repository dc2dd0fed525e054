import { expect, it } from "vitest";
import { CoreTexts } from "./core-texts";
import { RoutedTexts } from "./routed-texts";
import { LocalTexts } from "./storage";

it("sends the shared checklist to the core and keeps the screen's own documents local", async () => {
  const sent: unknown[] = [];
  const core = {
    invoke<T>(cmd: string, args?: Record<string, unknown>) {
      sent.push({ cmd, ...args });
      return Promise.resolve({ revision: 1 } as T);
    },
  };
  localStorage.clear();
  localStorage.setItem("fdc:theme", '{"theme":"day"}');
  const shared = new CoreTexts(core, { "fdc:checklist": "{}" });
  const texts = new RoutedTexts(shared, new LocalTexts(localStorage));
  const changed: string[] = [];
  texts.onChanged("fdc:checklist", () => changed.push(texts.read("fdc:checklist")!));
  const states: string[] = [];
  texts.onSaveState(() => states.push(texts.saveState().pending.join()));

  expect([texts.read("fdc:checklist"), texts.read("fdc:theme")]).toEqual(["{}", '{"theme":"day"}']);
  texts.write("fdc:settings", '{"locale":"fr"}');
  texts.write("fdc:checklist", '{"mine":true}');
  expect(texts.saveState()).toEqual({ pending: ["fdc:checklist"], failed: [] });
  shared.receive("fdc:checklist", '{"merged":true}', 1);
  await new Promise((resolve) => setTimeout(resolve, 0));

  expect(localStorage.getItem("fdc:settings")).toBe('{"locale":"fr"}');
  expect(localStorage.getItem("fdc:checklist")).toBeNull();
  expect(sent).toEqual([
    { cmd: "storage_write", key: "fdc:checklist", text: '{"mine":true}', base: "{}" },
  ]);
  expect(changed).toEqual(['{"merged":true}']);
  expect(states.at(-1)).toBe("");
  texts.setAside("fdc:theme", "bad");
  expect(texts.asideCopies()).toEqual([
    { key: "fdc:theme", copy: "localStorage: fdc:theme.bad-1" },
  ]);
});
