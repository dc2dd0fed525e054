// What the checklist store's tests share: a store on a fresh in-memory medium for each test, a
// check that no test changed the built-in library, and small profiles to store.

import { afterEach, beforeEach, expect } from "vitest";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { ChecklistStore, checklistKey } from "./checklist.svelte";
import { defaultAircraft } from "./library";
import type { AircraftProfile, ChecklistPhase } from "./profile";

export const builtInIds = [
  "c172",
  "c152",
  "pa28",
  "da40",
  "sr22",
  "be36",
  "c208",
  "tbm960",
  "be350",
  "b738",
  "a320",
];

export const ids = (list: readonly { id: string }[]) => list.map((entry) => entry.id);

export function profile(id: string, phaseIds = ["p1"], itemIds: string[] = []): AircraftProfile {
  const phases: ChecklistPhase[] = phaseIds.map((phaseId) => ({
    id: phaseId,
    name: phaseId.toUpperCase(),
    items: itemIds.map((itemId) => ({ id: itemId, label: itemId, action: "" })),
  }));
  return { schemaVersion: 1, id, name: id.toUpperCase(), phases };
}

/** Called at the top of a test file: each test gets a fresh medium under `fixture.medium`. */
export function checklistFixture() {
  const libraryText = JSON.stringify(defaultAircraft);
  let medium = new MemoryTexts();
  beforeEach(() => {
    medium = new MemoryTexts();
  });
  afterEach(() => {
    expect(JSON.stringify(defaultAircraft)).toBe(libraryText);
  });
  return {
    get medium(): MemoryTexts {
      return medium;
    },
    /** A store started on the medium, after `stored` (a text, or a value as JSON) was put there. */
    storeWith(stored?: unknown): ChecklistStore {
      if (stored !== undefined) {
        medium.texts.set(
          checklistKey,
          typeof stored === "string" ? stored : JSON.stringify(stored),
        );
      }
      return new ChecklistStore({ storage: documentStorage(medium) });
    },
    lastDocument: () => JSON.parse(medium.writes.at(-1)!),
  };
}
