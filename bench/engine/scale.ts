// Engine scale: the checklist engine's costs with a large library, measured in Node on the same
// compiled code the page runs (client build of the Svelte stores). One line per figure.

import {
  buildArchive,
  ChecklistProgress,
  ChecklistStore,
  parseClist,
  parseProfile,
  profileLimits,
  SimStore,
  type AircraftProfile,
  type AircraftState,
} from "../../ui/src/engine";
import type { DocumentStorage } from "../../ui/src/bridge/storage";
import { buildRows } from "../../ui/src/checklist/rows";
import { flushSync, startReaders } from "./page-readers.svelte";
import { clistFixture, clistFixtureFacts } from "./clist-fixture";

const PROFILES = 1000;
const PHASES = 4;
const ITEMS_PER_PHASE = 10; // 40 items a profile
const variables = ["parkingBrake", "battery.master", "lights.beacon", "gear.down"];

function profileNumber(n: number): AircraftProfile {
  return {
    schemaVersion: 1,
    id: `aircraft-${n}`,
    name: `Aircraft ${n}`,
    icao: `A${n % 1000}`,
    phases: Array.from({ length: PHASES }, (_, p) => ({
      id: `phase-${p}`,
      name: `Phase ${p}`,
      items: Array.from({ length: ITEMS_PER_PHASE }, (_, i) => ({
        id: `item-${i}`,
        label: `Item ${i} of phase ${p}`,
        action: "SET",
        // Every other item has a rule, so both kinds are in the counts.
        ...(i % 2 === 0
          ? { autoCheck: { variable: variables[i % variables.length], op: "truthy" as const } }
          : {}),
      })),
    })),
  };
}

/** Median and 95th percentile in ms of `runs` calls after `warmup` unmeasured ones. */
function time(run: () => void, runs = 200, warmup = 20): { median: number; p95: number } {
  for (let i = 0; i < warmup; i++) run();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return {
    median: times[Math.floor(runs / 2)],
    p95: times[Math.ceil(runs * 0.95) - 1],
  };
}

async function timeAsync(run: () => Promise<unknown>, runs = 20, warmup = 3) {
  for (let i = 0; i < warmup; i++) await run();
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(runs / 2)], p95: times[Math.ceil(runs * 0.95) - 1] };
}

function line(name: string, result: { median: number; p95: number }, budget?: string): void {
  const figures = `median ${result.median.toFixed(3)} ms, p95 ${result.p95.toFixed(3)} ms`;
  console.log(`${name}: ${figures}${budget ? ` (budget ${budget})` : ""}`);
}

const profiles = Array.from({ length: PROFILES }, (_, n) => profileNumber(n));

// A store holding the whole library, with one override in every profile (1,000 in all), each
// taken while the brake was released, so that a state with the brake released drops none.
const manualChecks: Record<string, { value: boolean; base: boolean }> = {};
for (const profile of profiles) {
  manualChecks[`${profile.id}:phase-0:item-0`] = { value: true, base: false };
}
let writes = 0;
/** A storage holding one checklist document, counting the writes. */
function storageOf(document: object): DocumentStorage {
  return {
    loadStored: <T>() => document as T,
    saveStored: () => {
      writes++;
    },
    setAside: () => {},
    onChanged: () => () => {},
  };
}

const storage = storageOf({
  selectedAircraftId: "aircraft-0",
  selectedPhaseId: "phase-0",
  manualChecks,
  customAircraft: profiles,
  hiddenDefaults: [],
});
const checklist = new ChecklistStore({ storage, liveState: () => sim.aircraft });
const sim = new SimStore(checklist);
const progress = new ChecklistProgress({ checklist, sim });
const states: AircraftState[] = [
  { "battery.master": true, "lights.beacon": false },
  { "battery.master": false, "lights.beacon": true },
];
let turn = 0;

line(
  `reconcileOverrides, ${PROFILES} profiles × ${PHASES * ITEMS_PER_PHASE} items, ${PROFILES} overrides, none dropped`,
  time(() => checklist.reconcileOverrides(states[turn++ % 2])),
  "< 1 ms",
);
if (writes !== 0) throw new Error("a state that drops no override must not save");

line(
  "aircraft-state update (store replaced, overrides reconciled)",
  time(() => sim.updateAircraftState(states[turn++ % 2])),
);

const phase = checklist.selectedPhase;
line(
  `progress of the selected phase (${phase.items.length} items)`,
  time(() => progress.phaseProgress(phase)),
  "< 1 ms",
);
line(
  `progress of the selected aircraft (${PHASES * ITEMS_PER_PHASE} items)`,
  time(() => progress.aircraftProgress(checklist.selectedAircraft)),
);

// The page's work for an aircraft state that moves one tick, with the largest aircraft selected
// among the profiles above: 2,000 items in 40 phases of 50, each with a rule on one of the
// aircraft's own 1,000 variables or on a range of the altitude.
const OWN = 1000;
const bigAircraft: AircraftProfile = {
  schemaVersion: 1,
  id: "big",
  name: "Big",
  variables: Array.from({ length: OWN }, (_, n) => ({ key: `own.${n}`, xplane: `sim/own[${n}]` })),
  phases: Array.from({ length: 40 }, (_, p) => ({
    id: `phase-${p}`,
    name: `Phase ${p}`,
    items: Array.from({ length: 50 }, (_, i) => {
      const n = p * 50 + i;
      const autoCheck =
        n < OWN
          ? { variable: `own.${n}`, op: "gt" as const, value: 50 }
          : { variable: "altitude.msl", op: "between" as const, value: [n * 10, n * 10 + 5] };
      return { id: `item-${i}`, label: `Item ${i}`, action: "SET", autoCheck };
    }),
  })),
};
const bigChecklist = new ChecklistStore({
  storage: storageOf({
    selectedAircraftId: "big",
    selectedPhaseId: "phase-0",
    manualChecks: { ...manualChecks, "big:phase-3:item-1": { value: true, base: false } },
    customAircraft: [...profiles, bigAircraft],
    hiddenDefaults: [],
  }),
  liveState: () => bigSim.aircraft,
});
const bigSim = new SimStore(bigChecklist);
const bigProgress = new ChecklistProgress({ checklist: bigChecklist, sim: bigSim });
const quiet: Record<string, number | boolean> = { "altitude.msl": 0, "gear.down": true };
for (let n = 0; n < OWN; n++) quiet[`own.${n}`] = 0;
// The seventh own variable crosses its threshold and back: one item of phase 0 ticks and unticks.
const moving = [quiet, { ...quiet, "own.7": 100 }];

// As the views read: the sidebar's percent and each phase's count, the progress box's two
// figures, and the shown phase's rows.
const aircraftShown = () => bigChecklist.selectedAircraft;
const stopReaders = startReaders([
  () => bigProgress.aircraftProgress(aircraftShown()),
  ...aircraftShown().phases.map((phase) => () => bigProgress.phaseProgress(phase)),
  () => bigProgress.phaseProgress(bigChecklist.selectedPhase),
  () => bigProgress.aircraftProgress(aircraftShown()),
  () =>
    buildRows({
      aircraftId: bigChecklist.selectedAircraftId,
      phaseId: bigChecklist.selectedPhaseId,
      items: bigChecklist.selectedPhase.items,
      manualChecks: bigChecklist.manualChecks,
      state: bigSim.aircraft,
    }),
]);

line(
  `one state moving one tick, the views' readers run again (2,000 items, ${OWN} own variables, ${PROFILES + 1} profiles)`,
  time(() => {
    bigSim.updateAircraftState(moving[turn++ % 2]);
    flushSync();
  }),
);
stopReaders();
const shownDone = (state: AircraftState) => {
  bigSim.updateAircraftState(state);
  return bigProgress.phaseProgress(bigChecklist.selectedPhase).done;
};
if (shownDone(moving[1]) !== shownDone(moving[0]) + 1)
  throw new Error("the moving state must tick one item of the shown phase");

// The largest document an import takes: every phase and item the limits allow, each item with
// a rule and the longest texts. Larger ones are refused before they are parsed.
const bigPhases = Array.from({ length: profileLimits.phases }, (_, p) => ({
  id: `phase-${p}`,
  name: `Phase ${p}`,
  items: Array.from({ length: profileLimits.items / profileLimits.phases }, (_, i) => ({
    id: `item-${p}-${i}`,
    label: `Check the system number ${i} of phase ${p} `.padEnd(profileLimits.shortText, "x"),
    action: "VERIFIED AND SET ".padEnd(profileLimits.longText / 4, "x"),
    autoCheck: { variable: "flaps.position", op: "between", value: [0, 10 + i] },
  })),
}));
const document = JSON.stringify({ schemaVersion: 1, id: "big", name: "Big", phases: bigPhases });
const parsed = parseProfile(document);
if (!parsed.ok) throw new Error("the largest importable document must parse");
line(
  `parseProfile of a ${(document.length / 1e6).toFixed(1)} MB document`,
  time(() => parseProfile(document), 20, 3),
  "< 100 ms",
);

// A community checklist file as large as the largest public ones; it must come in whole.
const clist = clistFixture();
const clistRead = parseClist(clist, "fixture_clist.txt");
if (
  clistRead.profile?.phases.length !== clistFixtureFacts.checklists ||
  clistRead.profile.variables?.length !== clistFixtureFacts.datarefs ||
  clistRead.report.length !== clistFixtureFacts.withoutRule
)
  throw new Error("the checklist file must import whole");
line(
  `parseClist of a ${(new TextEncoder().encode(clist).length / 1024).toFixed(0)} KiB checklist file (${clistFixtureFacts.checklists} checklists, ${clistFixtureFacts.directiveLines} directive lines, ${clistFixtureFacts.datarefs} datarefs)`,
  time(() => parseClist(clist, "fixture_clist.txt"), 20, 3),
  "< 1 s",
);
// Imported and selected as the dialog does it, beside the built-ins only and beside the library
// above: what the store does with a new profile grows with the profiles it holds.
const builtInsOnly = new ChecklistStore({ storage: storageOf({}) });
for (const [store, beside] of [
  [builtInsOnly, "the built-ins"],
  [checklist, `${PROFILES} profiles`],
] as const) {
  line(
    `the same, then imported beside ${beside} and selected`,
    time(() => store.importAircraft(parseClist(clist, "fixture_clist.txt").profile!), 20, 3),
    "< 1 s",
  );
}

const fixedDate = new Date(Date.UTC(2026, 11, 15, 12));
const archive = await buildArchive(profiles, () => fixedDate);
line(
  `ZIP of ${PROFILES} profiles (${(archive.length / 1e6).toFixed(1)} MB)`,
  await timeAsync(() => buildArchive(profiles, () => fixedDate)),
  "< 300 ms",
);
