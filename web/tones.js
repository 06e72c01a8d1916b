// The PC speaker in Web Audio: square waves scheduled back to back on the audio clock, the beep of
// a refused key over them, and the page's clock brought to what the speaker plays whenever a run
// of tones starts, so the program's waits on tones end as the tones do. The AudioContext runs only
// while something is to sound; browsers allow it only after a gesture, and until then tones are
// dropped and nothing waits.
//
// Engines differ in what they report of the speaker, and some report nonsense (a stamp ahead of
// now, a context that never starts), so every reading is checked for sense before use, and the
// context's own clock, not a stamp, decides when everything scheduled has been played.
/* global Module */
(function (page) {
  'use strict';
  const kVolume = 0.08;
  // A fresh tone starts this far ahead of the audio clock, which moves in steps of a few render
  // blocks: a start already passed would sound late.
  const kLeadSeconds = 0.025;
  // A wait that lets the program queue the next tone of a run ends this long early. An engine
  // renders ahead in bursts (WebKit's audio clock moved in steps of up to 46 ms, 95 ms at most,
  // beside busy processes), and a starved page wakes late: the next tone is still queued in time,
  // and the program's clock stands at the run's end a little longer.
  const kRunLeadMs = 300;
  const kRestAfterMs = 30;  // the context rests this long after the last sound is heard
  // The speaker is heard at most this long after the audio clock renders: real outputs take tens
  // of milliseconds; a reading above it is nonsense, and where no reading makes sense the context
  // waits this long past its last tone before it rests, so no tail is cut.
  const kLatencyLimitMs = 300;
  // The program's clock stands still for the speaker at most this long at a run's first tone,
  // whatever an engine reports: more than the largest sane latency plus a resume's usual start, and
  // short enough that a pupil never sees the drill stall. A speaker slower than that is heard late
  // while the program keeps the PC's pace.
  const kHoldLimitMs = 500;
  const kStampSlackMs = 1;  // the two clocks' rounding: a stamp this far past now is still now
  // The program's and the page's reckonings of one moment differ by rounding; well under the
  // fast timer's period (1.7 ms), the least a tone can be off by.
  const kClockSlackMs = 0.1;
  const kLogLimit = 2000;

  const audio = {
    context: null,
    volume: null,
    toneEnd: 0,        // on the audio clock: where the next tone of a run is put
    toneEndClock: 0,   // the same moment on the page's clock
    beepEnd: 0,
    awake: false,      // running, or asked to run, until rest() lets it go
    resuming: 0,       // resumes asked for and not settled yet: no rest meanwhile
    wokeAt: 0,         // performance time of the last wake: output stamps before it are stale
    wokeAtContext: 0,  // the audio clock then: until it moves past this, nothing has played
    oscillators: new Map(),  // each scheduled oscillator and its entry in the log
    restTimer: 0,
    waking: null,      // a fresh tone whose time on the speaker is not known yet
  };
  page.tones = [];  // every tone and beep as scheduled, for the page's tests and figures
  page.audioState = () => (audio.context ? audio.context.state : 'none');
  page.audioTime = () => (audio.context ? audio.context.currentTime : 0);
  // The audio clock has moved since the context last woke: only then has anything played.
  const moved = () => audio.context.state === 'running' && audio.context.currentTime > audio.wokeAtContext;
  page.toneSounding = () => !!audio.context && moved() && audio.toneEndClock > page.clock();

  // A latency the engine reports, in seconds, if it makes sense.
  const sane = (seconds) => Number.isFinite(seconds) && seconds >= 0 && seconds * 1000 <= kLatencyLimitMs;

  // How long after now the audio clock's present moment is heard, in ms; null while no reading
  // makes sense. The output stamp is taken when it is fresh, no later than now, no later on the
  // audio clock than the clock itself, and gives a plausible latency; the reported latencies
  // otherwise.
  const aheadMs = () => {
    const c = audio.context;
    if (!moved()) return null;
    const now = performance.now();
    const stamp = c.getOutputTimestamp ? c.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > audio.wokeAt && stamp.performanceTime <= now + kStampSlackMs &&
        stamp.contextTime > audio.wokeAtContext && stamp.contextTime <= c.currentTime) {
      const ahead = stamp.performanceTime + (c.currentTime - stamp.contextTime) * 1000 - now;
      if (ahead >= -kStampSlackMs && ahead <= kLatencyLimitMs) return Math.max(0, ahead);
    }
    const base = sane(c.baseLatency) ? c.baseLatency : 0;
    const output = sane(c.outputLatency) ? c.outputLatency : 0;
    return Math.min(kLatencyLimitMs, (base + output) * 1000);
  };
  // The performance time at which a moment of the audio clock is heard, or null.
  const heardAt = (contextTime) => {
    const ahead = aheadMs();
    if (ahead === null) return null;
    return performance.now() + ahead + (contextTime - audio.context.currentTime) * 1000;
  };

  const log = (entry) => {
    page.tones.push(entry);
    if (page.tones.length > kLogLimit) page.tones.shift();
  };

  // Resumes the context; a rest waits until the engine has answered. An engine may refuse a
  // resume that meets its own suspend still under way: it is asked again, a few times.
  const kResumeTries = 3;
  const resume = (tries = kResumeTries) => {
    const c = audio.context;
    if (tries === kResumeTries) audio.resuming++;
    c.resume().catch(() => {}).then(() => {
      if (audio.awake && c.state === 'suspended' && tries > 1) {
        resume(tries - 1);
        return;
      }
      audio.resuming--;
      if (!audio.waking && audio.awake) restLater();
    });
  };

  // Stops everything scheduled, noting in each one's log entry why (`dropped` or `cut`).
  const stopScheduled = (why) => {
    // (no destructuring: the runtime's minifier drops it)
    audio.oscillators.forEach((entry, oscillator) => {
      try { oscillator.stop(); } catch { /* stopped already */ }
      entry[why] = true;
    });
    audio.oscillators.clear();
    audio.toneEnd = 0;
    audio.beepEnd = 0;
  };
  // Scheduled sounds the context has not played while it was stopped: they would sound late.
  const dropUnplayed = () => stopScheduled('dropped');

  // Whether what is scheduled next goes on the clock as it runs: the context runs, or a resume
  // of ours is still on its way.
  const playing = () => audio.awake && (audio.context.state === 'running' || audio.resuming > 0);

  const wake = () => {
    const c = audio.context;
    clearTimeout(audio.restTimer);
    audio.restTimer = 0;
    if (playing() && c.state === 'running') return;
    if (!playing()) {
      // At rest, or stopped behind our back: start over from the clock as it stands.
      dropUnplayed();
      audio.wokeAt = performance.now();
      audio.wokeAtContext = c.currentTime;
    }
    audio.awake = true;
    // A rest asked for may not have begun yet: the resume follows it.
    resume();
  };

  // Rests the context once the context's own clock has played everything scheduled and the
  // output has had time to sound it.
  const restLater = () => {
    clearTimeout(audio.restTimer);
    const c = audio.context;
    const left = (Math.max(audio.toneEnd, audio.beepEnd) - c.currentTime) * 1000;
    const ahead = aheadMs();
    audio.restTimer = setTimeout(rest, Math.max(0, left) + (ahead === null ? kLatencyLimitMs : ahead) + kRestAfterMs);
  };
  const rest = () => {
    audio.restTimer = 0;
    const c = audio.context;
    if (!audio.awake || audio.waking) return;  // resting already, or settleClock rests it later
    if (audio.resuming > 0) return;            // the resume's answer asks again
    if (c.state !== 'running') {
      audio.awake = false;  // stopped by the engine: the next sound wakes it
      return;
    }
    const left = (Math.max(audio.toneEnd, audio.beepEnd) - c.currentTime) * 1000;
    const ahead = aheadMs();
    // A clock that never moved has played nothing, and nothing is heard from it.
    if (left > 0 || (ahead !== null && left + ahead > 0)) {
      restLater();
      return;
    }
    audio.awake = false;
    c.suspend().catch(() => {});
  };

  const play = (freq, start, seconds, entry) => {
    if (freq <= 0) return;
    const c = audio.context;
    const oscillator = c.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = freq;
    oscillator.connect(audio.volume);
    oscillator.start(start);
    oscillator.stop(start + seconds);
    audio.oscillators.set(oscillator, entry);
    oscillator.onended = () => {
      audio.oscillators.delete(oscillator);
      // Played to its end by the audio clock, not stopped early or dropped. The main thread sees
      // the clock a render block or two behind the one that ended it.
      entry.sounded = !entry.dropped && !entry.cut && c.currentTime >= start + seconds - 0.02;
    };
  };

  // How long until a wait of the program's for a deadline inside the tones scheduled ends:
  // kRunLeadMs before the audio clock renders it, or before it is heard, whichever comes first
  // (an audio clock that stalls and then races to catch up was seen under load). The program may
  // queue a tone only as the one before it ends (the PC's rule); by what is heard, that is after
  // the engine has rendered past the end, and the tone would start anew after a gap.
  page.runWaitMs = (deadline) => {
    const c = audio.context;
    if (!c || audio.waking || !(audio.toneEnd > 0) || deadline > audio.toneEndClock || !moved()) return Infinity;
    const rendered = (audio.toneEnd - (audio.toneEndClock - deadline) / 1000 - c.currentTime) * 1000;
    const heard = deadline + page.clockLag() - performance.now();
    return Math.min(rendered, heard) - kRunLeadMs;
  };

  // A run of tones starts: once the speaker's time of its first tone is known, the page's clock
  // is set to reach the tone's start in the program's reckoning just as the tone is heard. The
  // clock is never held back by more than kHoldLimitMs, whatever the reading.
  const settleClock = () => {
    const waking = audio.waking;
    const heard = heardAt(waking.entry.start);
    const late = performance.now() - waking.since > kHoldLimitMs;
    if (heard === null && !late) {
      setTimeout(settleClock, 2);
      return;
    }
    audio.waking = null;
    const before = page.clockLag();
    const lag = heard === null ? before : Math.min(heard - waking.entry.clockStart, before + kHoldLimitMs);
    waking.entry.latencyMs = heard === null ? null : heard - waking.since;
    waking.entry.heldMs = lag - before;
    page.releaseClock(lag);
    restLater();
  };

  page.tone = (freq, seconds, startDelayMs = 0) => {
    const c = audio.context;
    if (!c) return;
    const queuedClock = page.clock();
    const entry = { kind: 'tone', freq, length: seconds, queuedAt: queuedClock, state: c.state };
    if (playing() && audio.toneEnd > c.currentTime) {
      // Behind the tone before, with no gap.
      entry.start = audio.toneEnd;
      entry.clockStart = audio.toneEndClock;
      wake();
      if (audio.toneEndClock < queuedClock + startDelayMs - kClockSlackMs && !audio.waking) {
        // The program counts the tone before as ended while the speaker still plays it (the
        // audio clock runs behind the page's): the program starts a run here, so its clock is
        // brought to when this tone is heard, as for a fresh one.
        entry.clockStart = queuedClock + startDelayMs;
        entry.resettled = true;
        page.holdClock();
        audio.waking = { entry, since: performance.now() };
        settleClock();
      }
    } else {
      // The program starts its tone `startDelayMs` (a fast-timer period) after it queued it,
      // or after the one it still counts as sounding.
      entry.afterRest = !playing();
      wake();
      entry.start = c.currentTime + kLeadSeconds;
      entry.clockStart = Math.max(queuedClock + startDelayMs, audio.toneEndClock);
      entry.fresh = true;
      page.holdClock();
      audio.waking = { entry, since: performance.now() };
      settleClock();
    }
    audio.toneEnd = entry.start + seconds;
    audio.toneEndClock = entry.clockStart + seconds * 1000;
    log(entry);
    play(freq, entry.start, seconds, entry);
    if (!audio.waking) restLater();
  };

  // A refused key's beep sounds at once over any tone, and never waits behind another beep.
  page.beep = (freq, seconds) => {
    const c = audio.context;
    if (!c || (playing() && audio.beepEnd > c.currentTime)) return;
    wake();
    const start = c.currentTime + kLeadSeconds;
    audio.beepEnd = start + seconds;
    const entry = { kind: 'beep', freq, length: seconds, start, queuedAt: page.clock(), state: c.state };
    log(entry);
    play(freq, start, seconds, entry);
    if (!audio.waking) restLater();
  };

  page.silence = () => {
    if (!audio.context) return;
    stopScheduled('cut');
    audio.toneEndClock = page.clock();
    if (!audio.waking && audio.awake) restLater();
  };

  // The context is made, and resumed after a rest, only inside the handlers every engine counts
  // as a gesture (a key; a mouse button; a finger lifted), so the strictest rule lets it sound.
  // Each later key or tap resumes a resting context, so a tone that follows finds it running.
  const gesture = () => {
    if (!audio.context) {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      const c = new AudioContext();
      audio.context = c;
      audio.volume = c.createGain();
      audio.volume.gain.value = kVolume;
      audio.volume.connect(c.destination);
      audio.awake = true;
      audio.wokeAt = performance.now();
      audio.wokeAtContext = c.currentTime;
      // A context made in a gesture may start running or suspended: ask, so both run alike.
      resume();
      return;
    }
    if (audio.context.state === 'running' && audio.awake) return;
    if (audio.resuming > 0) {
      audio.context.resume().catch(() => {});  // again, now inside a gesture
    } else {
      wake();
    }
    if (!audio.waking) restLater();
  };
  for (const type of ['keydown', 'mousedown', 'pointerup', 'touchend']) addEventListener(type, gesture, true);
})(Module.ptrevokPage);
