// The stored documents as stored-documents.json describes them, for the page and the core alike:
// each one's key, and the type each member is written with.

import description from "./stored-documents.json";

export type MemberType = "string" | "boolean" | "number" | "object" | "array";

export interface StoredDocument {
  readonly key: string;
  /** Every screen shows the same one, merged by the core; the others describe one screen. */
  readonly shared: boolean;
  readonly members: Readonly<Record<string, MemberType>>;
}

export const storedDocuments: Readonly<Record<keyof typeof description, StoredDocument>> =
  description as Record<keyof typeof description, StoredDocument>;

export const checklistKey = storedDocuments.checklist.key;
export const settingsKey = storedDocuments.settings.key;
export const themeKey = storedDocuments.theme.key;

/** The documents every screen shares through the core. */
export const sharedKeys: ReadonlySet<string> = new Set(
  Object.values(storedDocuments)
    .filter((document) => document.shared)
    .map((document) => document.key),
);
