// What the build requires of the built-in library (library.json) before it ships: a list of
// profiles each of which an import would read back exactly as written, with working rules and ids
// the store can tell apart. The build runs it (vite.config.ts), so a broken library never starts.

import { parseProfile } from "./import";
import type { AircraftProfile } from "./profile";
import { ruleReports } from "./rule-problems";

/** Why the value cannot be the library, one line each; empty when it can. */
export function libraryProblems(value: unknown): string[] {
  if (!Array.isArray(value) || value.length === 0) return ["not a non-empty list of profiles"];
  const problems: string[] = [];
  const profileIds = new Set<string>();
  value.forEach((entry, index) => {
    const read = parseProfile(entry);
    if (!read.ok) {
      const reasons = read.exceeded ? [`exceeds the ${read.exceeded.limit} limit`] : read.errors;
      problems.push(...reasons.map((reason) => `profile ${index + 1}: ${reason}`));
      return;
    }
    const profile = read.profile;
    const name = `profile ${index + 1} (${profile.id})`;
    // The reader fills in, drops and orders members: a profile it changes is not in the format.
    if (JSON.stringify(profile) !== JSON.stringify(entry))
      problems.push(`${name}: not as an import reads it, ${JSON.stringify(profile)}`);
    if (profileIds.has(profile.id)) problems.push(`${name}: a second profile with this id`);
    profileIds.add(profile.id);
    problems.push(...idProblems(profile).map((problem) => `${name}: ${problem}`));
    for (const { phaseId, itemId, problem } of ruleReports(profile))
      problems.push(`${name}: the rule of ${phaseId}/${itemId}: ${JSON.stringify(problem)}`);
  });
  return problems;
}

/** Ids name phases and items in the stored checks and in the views: unique within each profile. */
function idProblems(profile: AircraftProfile): string[] {
  const problems: string[] = [];
  const phaseIds = new Set<string>();
  const itemIds = new Set<string>();
  for (const phase of profile.phases) {
    if (phaseIds.has(phase.id)) problems.push(`a second phase with the id ${phase.id}`);
    phaseIds.add(phase.id);
    for (const item of phase.items) {
      if (itemIds.has(item.id)) problems.push(`a second item with the id ${item.id}`);
      itemIds.add(item.id);
    }
  }
  return problems;
}
