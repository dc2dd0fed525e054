// Docked beside the simulator or on a phone, the chrome gives its room to the checklist: a
// one-row header, a thin progress line and the phase actions in a menu.

/** The windows that take the compact layout: less than 700 px high or 500 px wide. */
export const compactLayoutQuery = "(max-width: 499.98px), (max-height: 699.98px)";
