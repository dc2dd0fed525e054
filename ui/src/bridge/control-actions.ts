// What desktop-wide keys and controller buttons can do, by the names the core's "set_controls",
// "start_control_capture" and "control-action" use.

export const controlActions = ["tick-item", "next-item", "previous-item", "next-phase"] as const;
export type ControlAction = (typeof controlActions)[number];
