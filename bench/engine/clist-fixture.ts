// A community checklist file as large as the largest public ones, made up here: 160 KiB, 54
// checklists, 1,158 directive lines and 426 distinct datarefs, with the mix of directives and
// conditions such files have (most items ticking themselves, a fifth of them with "&&", a few
// "||", ranges, "!", arithmetic, the "::" form and conditions no rule can match). The same text
// on every run: a seeded generator, no clock, no file.

/** What the file holds, for the bench and the test to check against. */
export const clistFixtureFacts = {
  checklists: 54,
  directiveLines: 1158,
  datarefs: 426,
  bytes: 160 * 1024,
  /** Items whose conditions no rule can match: hysteresis, change operators, dataref values. */
  withoutRule: 14,
} as const;

/** A small deterministic generator (mulberry32). */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const systems = [
  [
    "electrical/overhead",
    [
      "battery_switch_pos",
      "generator_switch_pos",
      "bus_transfer",
      "standby_power_pos",
      "gpu_available",
      "apu_generator_pos",
    ],
  ],
  [
    "fuel/forward_panel",
    [
      "aft_pump_switch",
      "crossfeed_selector",
      "engine_valve_open",
      "fuel_heater_on",
      "quantity_low_light",
    ],
  ],
  [
    "hydraulics/overhead",
    ["engine_pump_switch", "electric_pump_switch", "ptu_armed_light", "brake_pressure_psi"],
  ],
  [
    "lights/overhead",
    [
      "beacon_switch_pos",
      "position_light_pos",
      "strobe_switch_pos",
      "landing_light_retract",
      "taxi_light_switch",
      "logo_light_switch",
    ],
  ],
  [
    "anti_ice/overhead",
    ["window_heat_switch", "probe_heat_switch", "wing_anti_ice_pos", "engine_anti_ice_pos"],
  ],
  [
    "air_conditioning/overhead",
    ["pack_switch_pos", "bleed_air_switch", "isolation_valve_pos", "outflow_valve_auto"],
  ],
  [
    "autoflight/glareshield",
    [
      "flight_director_pos",
      "autothrottle_arm_pos",
      "command_a_engaged",
      "vnav_armed_light",
      "lnav_armed_light",
    ],
  ],
  [
    "engines/pedestal",
    ["engine_start_switch", "ignition_select", "start_lever_pos", "n1_set_target", "eec_switch_on"],
  ],
] as const;

const owners = ["sim/cockpit2", "laminar/B738", "sim/custom/xap", "acme/a320neo"];

const actions = [
  "ON",
  "OFF",
  "SET AND CHECKED",
  "CHECKED",
  "ARMED",
  "AUTO",
  "CLOSED",
  "OPEN",
  "AS REQUIRED",
  "ON - CHECK PRESSURE",
  "SET FOR TAKEOFF",
  "CROSS-CHECKED",
];

/** 426 distinct datarefs, some of them elements of arrays. */
function datarefPool(): string[] {
  const pool: string[] = [];
  for (const owner of owners) {
    for (const [system, switches] of systems) {
      for (const name of switches) {
        pool.push(`${owner}/${system}/${name}`);
        for (const side of [0, 1]) pool.push(`${owner}/${system}/${name}_sel[${side}]`);
      }
    }
  }
  return pool.slice(0, clistFixtureFacts.datarefs);
}

const words = [
  "Battery",
  "Generator",
  "Fuel pump",
  "Crossfeed",
  "Hydraulic pump",
  "Beacon",
  "Navigation",
  "Strobe",
  "Landing",
  "Window heat",
  "Probe heat",
  "Pack",
  "Bleed",
  "Flight director",
  "Autothrottle",
  "Ignition",
  "Start switch",
  "Altimeter",
  "Transponder",
  "Flaps",
];

export function clistFixture(): string {
  const next = random(738);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  const pool = datarefPool();
  let unused = 0;
  /** Each dataref once before any twice, so that all 426 are read by rules that come in. */
  const dataref = () => (unused < pool.length ? pool[unused++] : pick(pool));
  const value = () => pick(["1", "0", "2", "0.5", "1.0", "3"]);

  const simple = () => {
    const form = next();
    if (form < 0.55) return `${dataref()}:${value()}`;
    if (form < 0.7) return `${dataref()}:!0`;
    if (form < 0.8) return `${dataref()}:>${pick(["0.5", "0.9", "10", "(20+5)*2"])}`;
    if (form < 0.9) return `${dataref()}:${pick(["0.2|0.8", "250|260", "-1|1"])}`;
    return `${dataref()}:<=${pick(["0.1", "5", "1e2"])}`;
  };
  const both = () =>
    next() < 0.3 ? `(${simple()})&&(${simple()})&&(${simple()})` : `(${simple()})&&(${simple()})`;
  const either = () => `(${simple()})||((${simple()})&&(${simple()}))`;
  const second = () => `:({${dataref()}} == 1) && ({${dataref()}} != 2)`;
  // What no rule can match: the item comes in without one.
  const unmatched = [
    () => `${pick(pool)}:10:20`,
    () => `${pick(pool)}:><1`,
    () => `${pick(pool)}:+>5`,
    () => `${pick(pool)}:{${pick(pool)}}+1`,
  ];

  const lines: string[] = [
    "# Made-up airliner: every checklist from the preflight to the shutdown.",
    "sw_define_colour:red:1.0,0.0,0.0",
    "sw_define_colour:green:0.0,1.0,0.0",
    "sw_rcolsize:150",
  ];
  let directives = 4;
  let withoutRule = 0;
  let andLines = 0;
  // What is left for items once the header, and each checklist's title, heading, coloured note,
  // every third one's remark, three sw_show and the sw_continue between them are counted.
  const { checklists, directiveLines } = clistFixtureFacts;
  const itemLines = directiveLines - 4 - 3 * checklists - 3 - checklists / 3 - (checklists - 1);
  for (let list = 0; list < clistFixtureFacts.checklists; list++) {
    const title = `${pick(["Preflight", "Before start", "Taxi", "Takeoff", "Cruise", "Approach"])} ${list + 1}`;
    lines.push(
      "",
      `# ${title}: flows and checks`,
      `sw_checklist:${title}${list % 5 === 0 ? `:${title}` : ""}`,
    );
    directives++;
    if (list % 18 === 5) {
      lines.push(`sw_show:${pick(pool)}:1`);
      directives++;
    }
    const share = Math.floor(itemLines / 54) + (list < itemLines % 54 ? 1 : 0);
    lines.push(`sw_itemvoid:--- ${title.toUpperCase()} ---`);
    directives++;
    for (let n = 0; n < share; n++) {
      // Authors line the right column up with tabs.
      const label = `${pick(words)} ${pick(["switch", "selector", "light", "indication", "knob"])}${n % 3 === 0 ? "\t\t" : ""}`;
      const action = pick(actions);
      let condition: string;
      if (withoutRule < clistFixtureFacts.withoutRule && n === 3) {
        condition = unmatched[withoutRule % unmatched.length]();
        withoutRule++;
      } else if (andLines < 220 && n % 4 === 1) {
        condition = both();
        andLines++;
      } else if (n % 9 === 8) condition = either();
      else if (n % 40 === 7) condition = second();
      else if (n % 6 === 5) condition = "";
      else condition = simple();
      const directive = n % 11 === 10 ? "@sw_item" : n % 13 === 12 ? "sw_iteminfo" : "sw_item";
      lines.push(`${directive}:${label}|${action}${condition ? `:${condition}` : ""}`);
      directives++;
      if (n === Math.floor(share / 2)) {
        lines.push(
          `sw_itemvoid_c:\\red\\Caution\\\\: ${pick(words).toLowerCase()} limits|\\green\\MAX ${Math.floor(next() * 300)}`,
        );
        directives++;
      }
    }
    if (list % 3 === 0) {
      lines.push(`sw_remark:${title} complete`);
      directives++;
    }
    if (list < clistFixtureFacts.checklists - 1) {
      lines.push("sw_continue");
      directives++;
    }
  }
  if (directives !== clistFixtureFacts.directiveLines)
    throw new Error(`the fixture has ${directives} directive lines`);
  if (unused < pool.length) throw new Error(`only ${unused} datarefs are read`);
  // Padded with comments, as authors' notes make files longer, to the size of the largest.
  let bytes = new TextEncoder().encode(lines.join("\r\n")).length;
  for (let n = 1; bytes < clistFixtureFacts.bytes; n++) {
    const note = `# note ${n}: check the flows against the aircraft's own manual before use.`;
    lines.push(note);
    bytes += note.length + 2;
  }
  return lines.join("\r\n");
}
