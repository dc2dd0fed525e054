// The checklist document as it is stored under "fdc:checklist": read leniently, with what cannot
// be used listed to be kept aside, and written with its members in their stored order.

import type { AsidePart } from "../bridge/storage";
import { checklistKey } from "../bridge/stored-documents";
import type { ManualCheck } from "./autocheck";
import { defaultAircraft } from "./library";
import { isPrototypeKey, readStoredProfile } from "./limits";
import { copyProfile, isRecord, type AircraftProfile } from "./profile";

export { checklistKey };

const isManualCheck = (value: unknown): value is ManualCheck =>
  isRecord(value) && typeof value.value === "boolean" && typeof value.base === "boolean";

/** Stored data the store cannot use, to be kept aside rather than lost at the next save. */
export interface Unusable {
  value: unknown;
  part?: AsidePart;
}

/** How a notice names a profile put aside: its name, else its id, else its place in the list. */
function profileLabel(entry: unknown, index: number): string {
  const record = isRecord(entry) ? entry : {};
  const label = [record.name, record.id].find(
    (text): text is string => typeof text === "string" && text.trim() !== "",
  );
  if (label === undefined) return `#${index + 1}`;
  return label.length > 80 ? `${label.slice(0, 79)}…` : label;
}

/**
 * The stored document read leniently: what is absent or null takes its default. A member of the
 * wrong type, a profile that is damaged or past the limits, or a document that is no record at
 * all, is listed as unusable; a broken override or hidden id is only dropped.
 */
export function readStored(stored: unknown) {
  const unusable: Unusable[] = [];
  if (!isRecord(stored) && stored !== null && stored !== undefined)
    unusable.push({ value: stored });
  const document = isRecord(stored) ? stored : {};
  const member = <T>(name: string, isValid: (value: unknown) => value is T): T | undefined => {
    const value = document[name];
    if (value === undefined || value === null) return undefined;
    if (isValid(value)) return value;
    unusable.push({ value: { [name]: value }, part: { member: name } });
    return undefined;
  };
  const isText = (value: unknown): value is string => typeof value === "string";
  const isList = (value: unknown): value is unknown[] => Array.isArray(value);

  const selectedAircraftId = member("selectedAircraftId", isText) ?? defaultAircraft[0].id;
  const selectedPhaseId = member("selectedPhaseId", isText) ?? defaultAircraft[0].phases[0].id;
  const checks = member("manualChecks", isRecord) ?? {};
  const customAircraft: AircraftProfile[] = [];
  (member("customAircraft", isList) ?? []).forEach((entry, index) => {
    const profile = readStoredProfile(entry);
    if (profile) customAircraft.push(profile);
    else unusable.push({ value: entry, part: { profile: profileLabel(entry, index) } });
  });
  return {
    selectedAircraftId,
    selectedPhaseId,
    manualChecks: Object.entries(checks).filter(
      (entry): entry is [string, ManualCheck] =>
        !isPrototypeKey(entry[0]) && isManualCheck(entry[1]),
    ),
    customAircraft,
    hiddenDefaults: (member("hiddenDefaults", isList) ?? []).filter(isText),
    unusable,
  };
}

export type StoredChecklist = ReturnType<typeof readStored>;

export interface ChecklistParts {
  selectedAircraftId: string;
  selectedPhaseId: string;
  manualChecks: Iterable<readonly [string, ManualCheck]>;
  customAircraft: readonly AircraftProfile[];
  hiddenDefaults: readonly string[];
}

/** The document saved under "fdc:checklist", its members in their stored order. */
export function documentOf(parts: ChecklistParts) {
  return {
    selectedAircraftId: parts.selectedAircraftId,
    selectedPhaseId: parts.selectedPhaseId,
    manualChecks: Object.fromEntries(
      [...parts.manualChecks].map(([key, check]) => [
        key,
        { value: check.value, base: check.base },
      ]),
    ),
    customAircraft: parts.customAircraft.map(copyProfile),
    hiddenDefaults: [...parts.hiddenDefaults],
  };
}
