// The sidebar's list of phases, reached from the checklist's navigation: below 768 px the
// sidebar comes after the whole checklist, one long scroll away.

export const phaseListId = "phase-list";

/** Scrolls the phase list into sight and puts the focus on the selected phase. */
export function showPhaseList(doc: Document = globalThis.document): void {
  const list = doc.getElementById(phaseListId);
  if (!list) return;
  list.scrollIntoView({ block: "start" });
  list.querySelector<HTMLElement>('[aria-current="true"]')?.focus({ preventScroll: true });
}
