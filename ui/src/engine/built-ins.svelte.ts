// The built-in profiles the pilot deleted or edited, and bringing them back as shipped.

import type { ChecklistDocument } from "./checklist-document.svelte";
import { keepForUndo, type ChecklistUndo } from "./checklist-undo";
import { defaultAircraft } from "./library";
import { copyProfile, type AircraftProfile } from "./profile";

/** A built-in profile that is not listed as shipped, and why. */
export interface BuiltInChange {
  profile: AircraftProfile;
  change: "deleted" | "edited";
}

function changedBuiltIns(
  customAircraft: readonly AircraftProfile[],
  hiddenDefaults: readonly string[],
): BuiltInChange[] {
  const shipped = (profile: AircraftProfile) => JSON.stringify(copyProfile(profile));
  return defaultAircraft.flatMap((profile): BuiltInChange[] => {
    const own = customAircraft.filter((candidate) => candidate.id === profile.id);
    if (hiddenDefaults.includes(profile.id)) {
      return own.length === 0 ? [{ profile, change: "deleted" }] : [];
    }
    const edited = own.some((candidate) => shipped(candidate) !== shipped(profile));
    return edited ? [{ profile, change: "edited" }] : [];
  });
}

export class BuiltInRestore {
  #document: ChecklistDocument;
  #changed = $derived.by(() =>
    changedBuiltIns(this.#document.customAircraft, this.#document.hiddenDefaults),
  );

  constructor(document: ChecklistDocument) {
    this.#document = document;
  }

  /**
   * The built-ins the pilot deleted or edited, in library order. One deleted while a profile of
   * the pilot's own holds its id is left out: bringing it back would replace that profile.
   */
  get changed(): readonly BuiltInChange[] {
    return this.#changed;
  }

  /**
   * Lists each of these built-ins as shipped again, at its place: a deleted one is shown again,
   * an edited one loses its edited copy. The pilot's other profiles stay as they are. The answer
   * undoes it; none when none of them was changed.
   */
  restore(ids: readonly string[]): ChecklistUndo | undefined {
    const document = this.#document;
    const restored = this.#changed
      .map(({ profile }) => profile.id)
      .filter((id) => ids.includes(id));
    if (restored.length === 0) return undefined;
    const undo = keepForUndo(document, restored);
    document.customAircraft = document.customAircraft.filter(
      (profile) => !restored.includes(profile.id),
    );
    document.hiddenDefaults = document.hiddenDefaults.filter((id) => !restored.includes(id));
    document.edits++;
    document.save();
    return undo;
  }
}
