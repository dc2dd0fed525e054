// What the interface keeps of a release the core found.

import { isRecord } from "../engine/profile";
import { normaliseReleaseDate } from "./release-date";

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date?: string;
  notes?: string;
  /** Only the manifest's boolean true makes an update mandatory; the text "true" does not. */
  mandatory: boolean;
}

const optionalText = (value: unknown) => (typeof value === "string" ? value : undefined);

/** The release in the core's answer to "update_check"; throws when the answer is not one. */
export function readUpdateInfo(answer: unknown): UpdateInfo {
  if (!isRecord(answer) || typeof answer.version !== "string") {
    throw new Error("the core answered the update check with something other than a release");
  }
  const manifest = isRecord(answer.manifest) ? answer.manifest : {};
  return {
    version: answer.version,
    currentVersion: optionalText(answer.currentVersion) ?? "",
    date: normaliseReleaseDate(optionalText(answer.date)),
    notes: optionalText(answer.notes),
    mandatory: manifest.mandatory === true,
  };
}
