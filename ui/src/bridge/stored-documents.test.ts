import { expect, it } from "vitest";
import { documentOf, readStored } from "../engine/stored-checklist";
import { defaultSettings } from "../settings/settings-store.svelte";
import { defaultTheme } from "../theme/tokens";
import { storedDocuments, type MemberType } from "./stored-documents";

const typeOf = (value: unknown) => (Array.isArray(value) ? "array" : typeof value) as MemberType;

// The core refuses a write whose members have other types than the description says, and the
// page reads a member it does not describe as the default: both sides must agree on each one.
it.each([
  ["settings", defaultSettings],
  ["checklist", documentOf(readStored({}))],
  ["theme", { theme: defaultTheme }],
] as const)("the %s document the page writes is the one described", (name, written) => {
  const members = Object.entries(written).map(([member, value]) => [member, typeOf(value)]);
  expect(Object.fromEntries(members)).toEqual(storedDocuments[name].members);
});
