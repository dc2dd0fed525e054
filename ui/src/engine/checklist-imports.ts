// Profiles brought in from outside: one imported aircraft, or the profiles of a backup.

import type { ChecklistDocument } from "./checklist-document.svelte";
import { keepForUndo, type ChecklistUndo } from "./checklist-undo";
import { defaultAircraft } from "./library";
import { copyProfile, type AircraftProfile } from "./profile";

function sameProfile(a: AircraftProfile, b: AircraftProfile): boolean {
  return JSON.stringify(copyProfile(a)) === JSON.stringify(copyProfile(b));
}

export class ChecklistImports {
  #document: ChecklistDocument;

  constructor(document: ChecklistDocument) {
    this.#document = document;
  }

  /** Adds the profile, or replaces the pilot's one with its id; the answer undoes it. */
  importAircraft(profile: AircraftProfile): ChecklistUndo {
    const document = this.#document;
    const undo = keepForUndo(document, [profile.id]);
    const copy = copyProfile(profile);
    const at = document.customAircraft.findIndex((candidate) => candidate.id === copy.id);
    if (at >= 0) document.customAircraft[at] = copy;
    else document.customAircraft.push(copy);
    document.select(copy.id);
    document.save();
    return undo;
  }

  /**
   * Brings a backup's profiles back as they were listed when it was written: a built-in the
   * pilot deleted is listed again, one the backup holds unchanged is the built-in itself again,
   * and the other profiles come first among the pilot's own, in the backup's order. Profiles the
   * backup does not hold stay as they are. The selection stays when it is still listed. The
   * answer undoes it.
   */
  importBackup(profiles: readonly AircraftProfile[]): ChecklistUndo {
    const document = this.#document;
    const ids = [...new Set(profiles.map((profile) => profile.id))];
    const undo = keepForUndo(document, ids);
    const restored = new Map<string, AircraftProfile>();
    for (const profile of profiles) {
      const builtIn = defaultAircraft.find((candidate) => candidate.id === profile.id);
      restored.delete(profile.id);
      if (!builtIn || !sameProfile(builtIn, profile))
        restored.set(profile.id, copyProfile(profile));
    }
    document.hiddenDefaults = document.hiddenDefaults.filter((id) => !ids.includes(id));
    document.customAircraft = [
      ...restored.values(),
      ...document.customAircraft.filter((profile) => !ids.includes(profile.id)),
    ];
    if (!document.aircraft.some((profile) => profile.id === document.selectedAircraftId))
      document.select(document.aircraft[0]?.id ?? "");
    document.save();
    return undo;
  }

  /**
   * Whether importing this profile would replace one the pilot has changed: their own profile
   * with its id differs from it, and is not simply the built-in of that id.
   */
  replacesEdited(profile: AircraftProfile): boolean {
    const own = this.#document.customAircraft.find((candidate) => candidate.id === profile.id);
    if (!own || sameProfile(own, profile)) return false;
    const builtIn = defaultAircraft.find((candidate) => candidate.id === profile.id);
    return !builtIn || !sameProfile(own, builtIn);
  }
}
