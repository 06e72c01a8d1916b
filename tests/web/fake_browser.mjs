// A browser for the page's speaker script, on a clock the test moves: timers, a performance
// clock, key events and AudioContexts that render on that clock like an engine's (its reported
// latencies, its stamp, how long a resume takes, how much its output holds past what it reports,
// whether its sound reaches a speaker). tones.js and speaker_rules.js run in it as in a page, and
// what the speaker would have played is worked out from the contexts afterwards.
import vm from 'node:vm';
import { webFile } from './web_dir.mjs';

// Engines as measured here. `hiddenMs`: what the output holds past the reported latency, lost
// when the context is suspended; `lateLongTimerMs`: how late a timer of a second or more fires.
export const kEngines = {
  chromium: { baseLatency: 0.01, outputLatency: 0.032, stamp: 'sane', resumeMs: 20, hiddenMs: 0, lateLongTimerMs: 0 },
  firefox: { baseLatency: 0, outputLatency: 0.042, stamp: 'sane', resumeMs: 560, hiddenMs: 0, lateLongTimerMs: 400 },
  webkit: {
    baseLatency: 0.0029, outputLatency: 0, stamp: 'ahead', resumeMs: 40, hiddenMs: 40, lateLongTimerMs: 0,
    // Lost as its output starts, a fresh context's or a resumed one's: a tone put a lead ahead of
    // the clock as it started lost its first 6-10 ms.
    startLossMs: 35,
    // Lost at a sound's start while the context had rendered only zeros before it: the output
    // is no longer fed then, and the sound's first samples came too late (5-15 ms).
    idleLossMs: 10,
  },
};
const kRenderQuantum = 128 / 48000;
const kTimersAfterFreezeMs = 50;
const flush = () => new Promise((resolve) => setImmediate(resolve));

export class FakeBrowser {
  constructor(engine, options = {}) {
    this.engine = { ...engine, ...options };
    this.t = 1000;             // performance time, ms
    this.timers = [];
    this.ids = 0;
    this.wakeups = 0;          // the page's timers that fired
    this.listeners = { window: {}, document: {} };
    this.contexts = [];
    this.frozen = false;
    this.serverUp = !this.engine.serverLate;  // whether a context made now is heard
    this.page = {};
    this.load();
  }

  load() {
    const world = this;
    const on = (where) => (type, listener) => { (world.listeners[where][type] ||= []).push(listener); };
    const sandbox = {
      Module: { ptrevokPage: this.page },
      performance: { now: () => world.t },
      setTimeout: (fn, ms) => world.arm(fn, ms, false),
      clearTimeout: (id) => { world.timers = world.timers.filter((timer) => timer.id !== id); },
      addEventListener: on('window'),
      document: { addEventListener: on('document') },
      navigator: {},
      Map, Promise, Math, Number, Object, console,
    };
    sandbox.window = sandbox;
    sandbox.AudioContext = class extends FakeContext {
      constructor() { super(world); }
    };
    vm.createContext(sandbox);
    vm.runInContext(webFile.text('speaker_rules.js') + '\n' + webFile.text('tones.js'), sandbox);
  }

  arm(fn, ms, engine) {
    const delay = Math.max(0, Number(ms) || 0);
    const late = !engine && delay >= 1000 ? this.engine.lateLongTimerMs : 0;
    const id = ++this.ids;
    this.timers.push({ id, at: this.t + delay + late, fn, engine });
    return id;
  }

  // Runs every timer due by `ms` from now, in order, and what each one's promises lead to.
  async run(ms) {
    const end = this.t + ms;
    for (;;) {
      await flush();
      const due = this.timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.timers = this.timers.filter((timer) => timer !== due);
      this.t = Math.max(this.t, due.at);
      if (!due.engine) this.wakeups++;
      due.fn();
    }
    this.t = end;
    await flush();
  }

  async until(test, limitMs = 60000) {
    const end = this.t + limitMs;
    while (!test()) {
      if (this.t >= end) throw new Error('never came: ' + test);
      await this.run(1);
    }
  }

  dispatch(where, type, key) {
    for (const listener of this.listeners[where][type] || []) listener({ type, key });
  }

  async key(name = 'Enter') {
    this.dispatch('window', 'keydown', name);
    await flush();
  }

  // The tab frozen for `ms`: no script runs and no context renders; then it runs again, its
  // contexts at once, the timers due meanwhile a moment later, after the page's 'resume' event.
  async freeze(ms) {
    for (const c of this.contexts) c.pause();
    this.t += ms;
    for (const timer of this.timers) timer.at = Math.max(timer.at, this.t + kTimersAfterFreezeMs);
    for (const c of this.contexts) c.unpause();
    this.dispatch('document', 'resume');
    await flush();
  }

  // Every sound the contexts let a speaker play: [from, to] in performance time, each with its
  // frequency.
  heard() {
    return this.contexts.flatMap((c) => c.heard());
  }
}

class FakeContext {
  constructor(world) {
    this.world = world;
    world.contexts.push(this);
    this.stateNow = 'suspended';
    this.clock = 0;            // the audio clock at `since`
    this.since = null;         // performance time it has rendered from, while rendering
    this.runs = [];            // [contextFrom, contextTo, performanceAtFrom] rendered and heard
    this.oscillators = [];
    this.audible = world.serverUp;
    this.destination = {};
    this.baseLatency = world.engine.baseLatency;
    this.outputLatency = world.engine.outputLatency;
  }

  get state() { return this.stateNow; }
  get currentTime() {
    if (this.since === null) return this.clock;
    const rendered = this.clock + (this.world.t - this.since) / 1000;
    return Math.floor(rendered / kRenderQuantum) * kRenderQuantum;
  }

  getOutputTimestamp() {
    const w = this.world;
    const contextTime = this.currentTime;
    const performanceTime = w.engine.stamp === 'ahead' ? w.t + contextTime * 1000 : w.t - 2;
    return { contextTime: Math.max(0, contextTime - 0.002), performanceTime };
  }

  start() {
    const e = this.world.engine;
    const lost = e.startLossMs || 0;
    this.stateNow = 'running';
    this.since = this.world.t;
    this.runs.push([this.clock + lost / 1000, null, this.world.t + lost]);
  }
  stopRendering(state) {
    if (this.stateNow === 'running') {
      this.clock = this.currentTime;
      this.since = null;
      const lastRun = this.runs.at(-1);
      // What the output still held is lost.
      lastRun[1] = Math.max(lastRun[0], this.clock - this.world.engine.hiddenMs / 1000);
      if (lastRun[1] <= lastRun[0]) this.runs.pop();
    }
    this.stateNow = state;
  }
  pause() {
    if (this.since !== null) {
      this.clock = this.currentTime;
      this.since = null;
      this.paused = true;
    }
  }
  unpause() {
    if (this.paused) {
      this.paused = false;
      const lastRun = this.runs.at(-1);
      lastRun[1] = this.clock;
      this.since = this.world.t;
      this.runs.push([this.clock, null, this.world.t]);
    }
  }

  resume() {
    if (this.world.engine.neverRuns) return new Promise(() => {});
    return new Promise((resolve) => {
      this.world.arm(() => {
        if (this.stateNow === 'suspended') this.start();
        resolve();
      }, this.world.engine.resumeMs, true);
    });
  }
  suspend() {
    this.stopRendering('suspended');
    return Promise.resolve();
  }
  close() {
    this.stopRendering('closed');
    return Promise.resolve();
  }
  createGain() { return { gain: { value: 1 }, connect() {} }; }
  createConstantSource() {
    const context = this;
    const source = {
      offset: { value: 1 }, connected: false,
      connect(to) { source.connected = to === context.destination; },
      start() { if (source.connected && source.offset.value !== 0) context.fed = true; },
    };
    return source;
  }
  createOscillator() {
    const context = this;
    const oscillator = {
      type: '', frequency: { value: 0 }, from: null, to: null, onended: null,
      connect() {},
      start(at) { oscillator.from = at; },
      stop(at) {
        const end = at === undefined ? context.currentTime : at;
        oscillator.to = oscillator.to === null ? end : Math.min(oscillator.to, end);
      },
    };
    this.oscillators.push(oscillator);
    return oscillator;
  }

  // Each oscillator's stretches inside what was rendered and heard, in performance time.
  heard() {
    if (!this.audible) return [];
    const runs = this.runs.map(([from, to, at]) => [from, to === null ? this.currentTime : to, at]);
    const sounds = [];
    const idleLoss = this.fed ? 0 : (this.world.engine.idleLossMs || 0) / 1000;
    // A sound after silence: no other one sounds up to its start.
    const afterSilence = (o) => !this.oscillators.some((other) => other !== o && other.from < o.from && other.to >= o.from - 1e-6);
    for (const o of this.oscillators) {
      const lost = afterSilence(o) ? idleLoss : 0;
      for (const [from, to, at] of runs) {
        const start = Math.max(from, o.from + lost), end = Math.min(to, o.to);
        if (end > start) {
          sounds.push({ freq: o.frequency.value, from: at + (start - from) * 1000, to: at + (end - from) * 1000, lengthMs: (end - start) * 1000 });
        }
      }
    }
    return sounds.sort((a, b) => a.from - b.from);
  }
}
