// Every unit test fails when it writes to console.error or leaves a promise rejected with no
// handler: either means something went wrong that no assertion looked at. A test that expects an
// error replaces console.error itself (vi.spyOn) and checks what it received.

import { afterEach, beforeEach } from "vitest";

const realError = console.error;
// Taken before any test can install fake timers, so the wait below is never faked.
const realSetImmediate = globalThis.setImmediate;

let problems: string[] = [];

const describe = (values: unknown[]) =>
  values.map((value) => (value instanceof Error ? (value.stack ?? value.message) : String(value)));

process.on("unhandledRejection", (reason) => {
  problems.push(`unhandled rejection: ${describe([reason]).join(" ")}`);
});

beforeEach(() => {
  problems = [];
  console.error = (...values: unknown[]) => {
    problems.push(`console.error: ${describe(values).join(" ")}`);
  };
});

afterEach(async () => {
  // Rejections are reported once the current turn's microtasks have run.
  await new Promise((resolve) => realSetImmediate(resolve));
  console.error = realError;
  if (problems.length > 0) throw new Error(problems.join("\n"));
});
