// Measurements on rendered samples, so envelopes can be compared with what was scheduled.

/** The largest magnitude between two times, in seconds. */
export function peakBetween(samples: number[], rate: number, from: number, to: number): number {
  let peak = 0;
  const end = Math.min(samples.length, Math.round(to * rate));
  for (let i = Math.max(0, Math.round(from * rate)); i < end; i++) {
    peak = Math.max(peak, Math.abs(samples[i]));
  }
  return peak;
}

/**
 * The amplitude of one frequency in a Hann-windowed stretch centred on a time: a single DFT bin,
 * so a neighbouring tone a few bins away hardly leaks into it.
 */
export function toneAmplitude(
  samples: number[],
  rate: number,
  hertz: number,
  centre: number,
  width: number,
): number {
  const first = Math.round((centre - width / 2) * rate);
  const count = Math.round(width * rate);
  let re = 0;
  let im = 0;
  let weights = 0;
  for (let n = 0; n < count; n++) {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * n) / (count - 1));
    const phase = (2 * Math.PI * hertz * (first + n)) / rate;
    const sample = samples[first + n] ?? 0;
    re += sample * w * Math.cos(phase);
    im -= sample * w * Math.sin(phase);
    weights += w;
  }
  return (2 * Math.hypot(re, im)) / weights;
}

/** The level of an exponential ramp from `from` at t0 to `to` at t1, at time t. */
export function exponentialLevel(from: number, to: number, t0: number, t1: number, t: number) {
  return from * Math.pow(to / from, (t - t0) / (t1 - t0));
}
