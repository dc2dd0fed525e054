// The cues are synthesised when played: each layer is source → filter (if any) → gain → output,
// its levels scaled by the volume v and its times counted from the output's current time t.

export const checkSoundNames = ["switch", "beep", "click", "blip"] as const;
export type CheckSoundName = (typeof checkSoundNames)[number];

/** A value set at t, then ramped exponentially to `to`, reached at t + `at` and held. */
interface Ramp {
  from: number;
  to: number;
  at: number;
}

type Source =
  | { noiseSeconds: number }
  | { wave: OscillatorType; frequency: Ramp }
  | { wave: OscillatorType; hertz: number };

interface Layer {
  source: Source;
  filter?: { type: BiquadFilterType; frequency: number; q: number };
  /** The `from` level is multiplied by the volume. */
  gain: Ramp;
  stop: number;
}

const soundLayers: Record<CheckSoundName, Layer[]> = {
  switch: [
    {
      source: { noiseSeconds: 0.02 },
      filter: { type: "highpass", frequency: 1800, q: 1 },
      gain: { from: 0.6, to: 0.0005, at: 0.03 },
      stop: 0.03,
    },
    {
      source: { wave: "triangle", frequency: { from: 220, to: 120, at: 0.05 } },
      gain: { from: 0.45, to: 0.0005, at: 0.06 },
      stop: 0.06,
    },
  ],
  beep: [
    {
      source: { wave: "sine", frequency: { from: 880, to: 1200, at: 0.08 } },
      gain: { from: 0.32, to: 0.001, at: 0.12 },
      stop: 0.12,
    },
  ],
  click: [
    {
      source: { noiseSeconds: 0.012 },
      filter: { type: "bandpass", frequency: 2500, q: 1 },
      gain: { from: 0.7, to: 0.0005, at: 0.02 },
      stop: 0.02,
    },
  ],
  blip: [
    {
      source: { wave: "square", frequency: { from: 900, to: 400, at: 0.08 } },
      gain: { from: 0.22, to: 0.001, at: 0.1 },
      stop: 0.1,
    },
  ],
};

export function isCheckSoundName(name: string): name is CheckSoundName {
  return (checkSoundNames as readonly string[]).includes(name);
}

function noiseBuffer(ctx: BaseAudioContext, seconds: number, random: () => number): AudioBuffer {
  const length = Math.max(1, Math.floor(ctx.sampleRate * seconds));
  const buffer = ctx.createBuffer(1, length, ctx.sampleRate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < length; i++) samples[i] = random() * 2 - 1;
  return buffer;
}

function createSource(
  ctx: BaseAudioContext,
  source: Source,
  t: number,
  random: () => number,
): AudioScheduledSourceNode {
  if ("noiseSeconds" in source) {
    const node = ctx.createBufferSource();
    node.buffer = noiseBuffer(ctx, source.noiseSeconds, random);
    return node;
  }
  const node = ctx.createOscillator();
  node.type = source.wave;
  if ("hertz" in source) {
    node.frequency.setValueAtTime(source.hertz, t);
  } else {
    node.frequency.setValueAtTime(source.frequency.from, t);
    node.frequency.exponentialRampToValueAtTime(source.frequency.to, t + source.frequency.at);
  }
  return node;
}

/** Connects the nodes in a row to the output and lets them go once the source has stopped. */
function chain(ctx: BaseAudioContext, source: AudioScheduledSourceNode, rest: AudioNode[]): void {
  const nodes = [source, ...rest];
  nodes.forEach((node, i) => node.connect(nodes[i + 1] ?? ctx.destination));
  source.onended = () => nodes.forEach((node) => node.disconnect());
}

function playLayer(
  ctx: BaseAudioContext,
  layer: Layer,
  t: number,
  v: number,
  random: () => number,
): void {
  const source = createSource(ctx, layer.source, t, random);
  const gain = ctx.createGain();
  gain.gain.setValueAtTime(layer.gain.from * v, t);
  gain.gain.exponentialRampToValueAtTime(layer.gain.to, t + layer.gain.at);
  const stages: AudioNode[] = [gain];
  if (layer.filter) {
    const filter = ctx.createBiquadFilter();
    filter.type = layer.filter.type;
    filter.frequency.value = layer.filter.frequency;
    filter.Q.value = layer.filter.q;
    stages.unshift(filter);
  }
  chain(ctx, source, stages);
  source.start(t);
  source.stop(t + layer.stop);
}

/** Plays one check sound at volume v (0 < v ≤ 1) from the output's current time. */
export function playCheckSoundOn(
  ctx: BaseAudioContext,
  name: CheckSoundName,
  v: number,
  random: () => number = Math.random,
): void {
  const t = ctx.currentTime;
  for (const layer of soundLayers[name]) playLayer(ctx, layer, t, v, random);
}

const chimeTones = [
  { hertz: 987.77, start: 0, duration: 0.4 },
  { hertz: 1318.51, start: 0.12, duration: 0.6 },
];

const chimeAttack = 0.03;

/** Plays the two-tone phase-complete chime at volume v (0 < v ≤ 1). */
export function playChimeOn(ctx: BaseAudioContext, v: number): void {
  const t = ctx.currentTime;
  for (const tone of chimeTones) {
    const start = t + tone.start;
    const end = start + tone.duration;
    const oscillator = createSource(ctx, { wave: "sine", hertz: tone.hertz }, start, Math.random);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(0.28 * v, start + chimeAttack);
    gain.gain.exponentialRampToValueAtTime(0.001, end);
    chain(ctx, oscillator, [gain]);
    oscillator.start(start);
    oscillator.stop(end);
  }
}
