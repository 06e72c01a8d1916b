// The PC speaker in Web Audio: square waves scheduled back to back on the audio clock, the beep of
// a refused key over them, and the page's clock brought to what the speaker plays whenever a run
// of tones starts, so the program's waits on tones end as the tones do. The AudioContext runs only
// while something is to sound; browsers allow it only after a gesture, and until then tones are
// dropped and nothing waits.
/* global Module */
(function (page) {
  'use strict';
  const kVolume = 0.08;
  // A fresh tone starts this far ahead of the audio clock, which moves in steps of a few render
  // blocks: a start already passed would sound late.
  const kLeadSeconds = 0.025;
  const kRestAfterMs = 30;    // the context rests this long after the last sound is heard
  const kHoldLimitMs = 500;   // the program's clock waits at most this long for the speaker
  const kLogLimit = 2000;

  const audio = {
    context: null,
    volume: null,
    toneEnd: 0,        // on the audio clock: where the next tone of a run is put
    toneEndClock: 0,   // the same moment on the page's clock
    beepEnd: 0,
    awakeSince: 0,     // performance time of the last wake: output timestamps before it are stale
    oscillators: new Set(),
    restTimer: 0,
    awake: false,      // running, or asked to run, until rest() lets it go
    waking: null,      // a fresh tone whose time on the speaker is not known yet
  };
  page.tones = [];  // every tone and beep as scheduled, for the page's tests and figures
  page.audioState = () => (audio.context ? audio.context.state : 'none');
  page.audioTime = () => (audio.context ? audio.context.currentTime : 0);
  page.toneSounding = () => audio.toneEndClock > page.clock();

  // Where the speaker is: the performance time at which a moment of the audio clock is heard.
  // Null while the output timestamp is older than the last wake.
  const heardAt = (contextTime) => {
    const c = audio.context;
    if (c.getOutputTimestamp) {
      const stamp = c.getOutputTimestamp();
      if (!(stamp.performanceTime > audio.awakeSince)) return null;
      return stamp.performanceTime + (contextTime - stamp.contextTime) * 1000;
    }
    if (c.state !== 'running') return null;
    const latency = (c.baseLatency || 0) + (c.outputLatency || 0);
    return performance.now() + (contextTime - c.currentTime + latency) * 1000;
  };

  const log = (entry) => {
    page.tones.push(entry);
    if (page.tones.length > kLogLimit) page.tones.shift();
  };

  const wake = () => {
    const c = audio.context;
    clearTimeout(audio.restTimer);
    audio.restTimer = 0;
    // A rest asked for may not have begun yet: the resume follows it.
    if (!audio.awake || c.state !== 'running') {
      audio.awakeSince = performance.now();
      c.resume().catch(() => {});
    }
    audio.awake = true;
  };

  // Rests the context once everything scheduled has been heard.
  const restLater = () => {
    clearTimeout(audio.restTimer);
    const end = Math.max(audio.toneEnd, audio.beepEnd);
    const heard = heardAt(end);
    const delay = heard === null ? (end - audio.context.currentTime) * 1000 + 100
                                 : heard - performance.now();
    audio.restTimer = setTimeout(rest, Math.max(0, delay) + kRestAfterMs);
  };
  const rest = () => {
    audio.restTimer = 0;
    const c = audio.context;
    if (!audio.awake || audio.waking) return;  // resting already, or settleClock rests it later
    const heard = heardAt(Math.max(audio.toneEnd, audio.beepEnd));
    const stuck = c.state !== 'running' && performance.now() - audio.awakeSince > kHoldLimitMs;
    if (!stuck && (heard === null || heard > performance.now())) {
      restLater();
      return;
    }
    audio.awake = false;
    c.suspend().catch(() => {});
  };

  const play = (freq, start, seconds) => {
    if (freq <= 0) return;
    const oscillator = audio.context.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = freq;
    oscillator.connect(audio.volume);
    oscillator.start(start);
    oscillator.stop(start + seconds);
    audio.oscillators.add(oscillator);
    oscillator.onended = () => audio.oscillators.delete(oscillator);
  };

  // A run of tones starts: once the speaker's time of its first tone is known, the page's clock
  // is set to reach the tone's start in the program's reckoning just as the tone is heard.
  const settleClock = () => {
    const waking = audio.waking;
    const heard = heardAt(waking.entry.start);
    const late = performance.now() - waking.since > kHoldLimitMs;
    if (heard === null && !late) {
      setTimeout(settleClock, 2);
      return;
    }
    audio.waking = null;
    const lag = heard === null ? page.clockLag() : heard - waking.entry.clockStart;
    waking.entry.latencyMs = heard === null ? null : heard - waking.queuedPerf;
    page.releaseClock(lag);
    restLater();
  };

  page.tone = (freq, seconds, startDelayMs = 0) => {
    const c = audio.context;
    if (!c) return;
    const queuedClock = page.clock();
    const entry = { kind: 'tone', freq, length: seconds, queuedAt: queuedClock };
    if (audio.toneEnd > c.currentTime) {
      // Behind the tone before, with no gap.
      entry.start = audio.toneEnd;
      entry.clockStart = audio.toneEndClock;
    } else {
      // The program starts its tone `startDelayMs` (a fast-timer period) after it queued it,
      // or after the one it still counts as sounding.
      entry.start = c.currentTime + kLeadSeconds;
      entry.clockStart = Math.max(queuedClock + startDelayMs, audio.toneEndClock);
      entry.fresh = true;
      entry.afterRest = c.state !== 'running';
      page.holdClock();
      wake();
      audio.waking = { entry, since: performance.now(), queuedPerf: performance.now() };
      settleClock();
    }
    audio.toneEnd = entry.start + seconds;
    audio.toneEndClock = entry.clockStart + seconds * 1000;
    log(entry);
    play(freq, entry.start, seconds);
    if (!audio.waking) restLater();
  };

  // A refused key's beep sounds at once over any tone, and never waits behind another beep.
  page.beep = (freq, seconds) => {
    const c = audio.context;
    if (!c || audio.beepEnd > c.currentTime) return;
    wake();
    const start = c.currentTime + kLeadSeconds;
    audio.beepEnd = start + seconds;
    log({ kind: 'beep', freq, length: seconds, start, queuedAt: page.clock() });
    play(freq, start, seconds);
    if (!audio.waking) restLater();
  };

  page.silence = () => {
    if (!audio.context) return;
    for (const oscillator of audio.oscillators) {
      try { oscillator.stop(); } catch { /* stopped already */ }
    }
    audio.oscillators.clear();
    audio.toneEnd = 0;
    audio.beepEnd = 0;
    audio.toneEndClock = page.clock();
    if (!audio.waking) restLater();
  };

  // The first gesture makes the context; it rests at once until something is to sound.
  const unlock = () => {
    if (audio.context) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    audio.context = new AudioContext();
    audio.awake = true;
    audio.awakeSince = performance.now();
    audio.volume = audio.context.createGain();
    audio.volume.gain.value = kVolume;
    audio.volume.connect(audio.context.destination);
    restLater();
  };
  addEventListener('keydown', unlock, true);
  addEventListener('pointerdown', unlock, true);
})(Module.ptrevokPage);
