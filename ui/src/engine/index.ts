// The checklist engine: profiles and the built-in library, auto-checks and overrides, the
// checklist and simulator store classes, import and export. Importing it creates nothing: the
// start-up makes the application's instances with ./stores.

export {
  autoCheckOps,
  compoundLimits,
  compoundOps,
  copyProfile,
  emptyAircraft,
  identityOptions,
  isNote,
  stateVariables,
  type AircraftProfile,
  type AircraftState,
  type AutoCheck,
  type AutoCheckOp,
  type ChecklistItem,
  type ChecklistPhase,
  type CompoundCheck,
  type CompoundOp,
  type ItemKind,
  type ProfileVariable,
  type SimSource,
  type SimStatus,
  type StateVariable,
  type VariableCheck,
} from "./profile";
export { defaultAircraft } from "./library";
export {
  autoResult,
  checkKey,
  ChecklistProgress,
  evaluateAutoCheck,
  progressOf,
  ruleLeaves,
  type ManualCheck,
  type Progress,
} from "./autocheck";
export { newId } from "./ids";
export {
  ChecklistStore,
  checklistKey,
  listAircraft,
  type BuiltInChange,
  type ChecklistUndo,
  type ChecklistStoreOptions,
  type IdentityFields,
  type ItemFields,
} from "./checklist.svelte";
export { SimStore, type StateFollower, type VariableProblem } from "./sim.svelte";
export { profileLimits, type ExceededLimit, type ProfileLimit } from "./limits";
export {
  asRecord,
  importErrors,
  nonBlank,
  parseProfile,
  slugify,
  type ParseResult,
} from "./import";
export {
  archiveTextLimit,
  looksLikeZip,
  readArchive,
  type ArchiveEntry,
  type ArchiveReading,
  type EntryRefusal,
} from "./archive-import";
export { parseClist, type ClistReading, type ClistReportLine } from "./clist-import";
export { looksLikeClist } from "./clist-lines";
export { ruleProblem, ruleReports, type RuleProblem, type RuleReport } from "./rule-problems";
export {
  archiveFileName,
  archivePlaces,
  buildArchive,
  downloadArchive,
  downloadProfile,
  offerDownload,
  profileFileName,
  profileText,
  type ArchivePlace,
} from "./export";
