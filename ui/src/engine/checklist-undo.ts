// What an undoable change of the checklist takes, copied before the change so that `applyUndo`
// can put it back.

import type { ManualCheck } from "./autocheck";
import type { ChecklistDocument } from "./checklist-document.svelte";
import { copyProfile, type AircraftProfile } from "./profile";

/** One profile id as it stood before an undoable change. */
interface KeptProfile {
  id: string;
  /** The pilot's own profiles under the id, each with its place in `customAircraft`. */
  own: { profile: AircraftProfile; at: number }[];
  /** Its place in `hiddenDefaults`, if it was hidden. */
  hiddenAt?: number;
}

/** What an undoable change took, for `undo` to put back. */
export interface ChecklistUndo {
  profiles: KeptProfile[];
  /** The overrides whose keys begin with `prefix`, when the change removed any. */
  checks?: { prefix: string; entries: [string, ManualCheck][] };
  selectedAircraftId: string;
  selectedPhaseId: string;
}

/** Copies of what a change of these profiles and of the overrides under `prefix` may take. */
export function keepForUndo(
  document: ChecklistDocument,
  ids: readonly string[],
  prefix?: string,
): ChecklistUndo {
  const entries = [...document.manualChecks]
    .filter(([key]) => prefix !== undefined && key.startsWith(prefix))
    .map(([key, check]): [string, ManualCheck] => [key, { ...check }]);
  return {
    profiles: ids.map((id) => {
      const hiddenAt = document.hiddenDefaults.indexOf(id);
      return {
        id,
        own: document.customAircraft.flatMap((profile, at) =>
          profile.id === id ? [{ profile: copyProfile(profile), at }] : [],
        ),
        hiddenAt: hiddenAt >= 0 ? hiddenAt : undefined,
      };
    }),
    checks: prefix !== undefined && entries.length > 0 ? { prefix, entries } : undefined,
    selectedAircraftId: document.selectedAircraftId,
    selectedPhaseId: document.selectedPhaseId,
  };
}

/**
 * Puts back what a change took: the touched profiles in their places, their overrides and the
 * selection. What was changed elsewhere since stays.
 */
export function applyUndo(document: ChecklistDocument, undo: ChecklistUndo): void {
  const touched = new Set(undo.profiles.map((kept) => kept.id));
  const own = document.customAircraft.filter((profile) => !touched.has(profile.id));
  const hidden = document.hiddenDefaults.filter((id) => !touched.has(id));
  const places = undo.profiles.flatMap((kept) => kept.own).sort((a, b) => a.at - b.at);
  for (const { profile, at } of places) own.splice(at, 0, copyProfile(profile));
  const hiddenPlaces = undo.profiles
    .filter((kept) => kept.hiddenAt !== undefined)
    .sort((a, b) => a.hiddenAt! - b.hiddenAt!);
  for (const { id, hiddenAt } of hiddenPlaces) hidden.splice(hiddenAt!, 0, id);
  document.customAircraft = own;
  document.hiddenDefaults = hidden;
  if (undo.checks) {
    document.removeChecks(undo.checks.prefix);
    for (const [key, check] of undo.checks.entries) document.manualChecks.set(key, { ...check });
  }
  if (document.aircraft.some((profile) => profile.id === undo.selectedAircraftId)) {
    document.selectedAircraftId = undo.selectedAircraftId;
    document.selectedPhaseId = undo.selectedPhaseId;
  }
  document.edits++;
  document.save();
}
