// A recording stand-in for a Web Audio output: it builds no sound, it remembers every node made,
// how they are connected and what was scheduled on them, for tests to compare with what is meant.

export type ParamEvent =
  ["set", number, number] | ["linear", number, number] | ["exponential", number, number];

export class FakeParam {
  value: number;
  events: ParamEvent[] = [];

  constructor(value: number) {
    this.value = value;
  }

  setValueAtTime(value: number, time: number) {
    this.events.push(["set", value, time]);
    return this;
  }

  linearRampToValueAtTime(value: number, time: number) {
    this.events.push(["linear", value, time]);
    return this;
  }

  exponentialRampToValueAtTime(value: number, time: number) {
    if (!(value > 0)) throw new RangeError("exponential ramps need a positive target");
    this.events.push(["exponential", value, time]);
    return this;
  }
}

export class FakeNode {
  connections: FakeNode[] = [];
  disconnected = false;

  constructor(readonly kind: string) {}

  connect(target: FakeNode) {
    this.connections.push(target);
    return target;
  }

  disconnect() {
    this.disconnected = true;
  }
}

export class FakeBuffer {
  readonly channels: Float32Array[];

  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.channels = Array.from({ length: numberOfChannels }, () => new Float32Array(length));
  }

  getChannelData(channel: number) {
    return this.channels[channel];
  }
}

export class FakeSource extends FakeNode {
  startedAt: number | undefined;
  stoppedAt: number | undefined;
  onended: (() => void) | null = null;

  start(time = 0) {
    this.startedAt = time;
  }

  stop(time = 0) {
    this.stoppedAt = time;
  }

  /** What the output does when the source has played out. */
  end() {
    this.onended?.();
  }
}

export class FakeOscillator extends FakeSource {
  type = "sine";
  frequency = new FakeParam(440);
}

export class FakeBufferSource extends FakeSource {
  buffer: FakeBuffer | null = null;
  loop = false;
}

export class FakeBiquadFilter extends FakeNode {
  type = "lowpass";
  frequency = new FakeParam(350);
  Q = new FakeParam(1);
}

export class FakeGain extends FakeNode {
  gain = new FakeParam(1);
}

export class FakeAudioContext {
  currentTime = 0;
  sampleRate = 48000;
  state: "suspended" | "running" | "closed" = "running";
  resumeCalls = 0;
  suspendCalls = 0;
  readonly destination = new FakeNode("destination");
  readonly nodes: FakeNode[] = [];

  resume() {
    this.resumeCalls++;
    return Promise.resolve();
  }

  suspend() {
    this.suspendCalls++;
    this.state = "suspended";
    return Promise.resolve();
  }

  createOscillator() {
    return this.#made(new FakeOscillator("oscillator"));
  }

  createBufferSource() {
    return this.#made(new FakeBufferSource("bufferSource"));
  }

  createBiquadFilter() {
    return this.#made(new FakeBiquadFilter("biquadFilter"));
  }

  createGain() {
    return this.#made(new FakeGain("gain"));
  }

  createBuffer(channels: number, length: number, sampleRate: number) {
    return new FakeBuffer(channels, length, sampleRate);
  }

  get sources(): FakeSource[] {
    return this.nodes.filter((node): node is FakeSource => node instanceof FakeSource);
  }

  #made<N extends FakeNode>(node: N): N {
    this.nodes.push(node);
    return node;
  }
}
