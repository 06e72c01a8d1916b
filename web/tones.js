// The PC speaker in Web Audio and the program's clock, the one owner of both: square waves
// scheduled back to back on the audio clock, the beep of a refused key over them, and the clock
// the program's waits sleep on, brought to what the speaker plays whenever a run of tones starts,
// so the program's waits on tones end as the tones do. The AudioContext runs only while something
// is to sound; browsers allow it only after a gesture, and until then tones are dropped and
// nothing waits. Every decision is one of speaker_rules.js, made from the context's readings;
// this file reads the context, arms the timers and keeps the state.
/* global Module, ptrevokSpeakerRules */
(function (page, rules) {
  'use strict';
  const kVolume = 0.08;
  // A constant the context plays under every tone, far below hearing and below a 16-bit sample's
  // step. WebKitGTK stops feeding its sound server while a context renders only zeros, and the
  // next sound's first samples then come too late and are dropped: a tone's first 5-15 ms were
  // lost, 7 tones of 8 that started a second after a context did; with this, none of 8.
  const kFeedLevel = 1e-6;
  const kLogLimit = 2000;
  // How often a fresh tone's time on the speaker is asked for while the context starts (over half
  // a second in Firefox). The clock's lag comes from the reading, not from when it is read: asked
  // later, the program's clock is released later and moves on at once to where it would stand.
  const kSettlePollMs = 10;

  const audio = {
    context: null,
    volume: null,
    toneEnd: 0,        // on the audio clock: where the next tone of a run is put
    toneEndClock: 0,   // the same moment on the program's clock
    beepEnd: 0,
    awake: false,      // running, or asked to run, until rest() lets it go
    resuming: 0,       // resumes asked for and not settled yet: no rest meanwhile
    wokeAt: 0,         // performance time of the last wake: output stamps before it are stale
    wokeAtContext: 0,  // the audio clock then: until it moves past this, nothing has played
    askedAt: 0,        // when the context was last asked to run
    restedAt: 0,       // when it was last let rest
    pace: null,        // both clocks when the audio clock was last seen moving
    fed: false,        // whether the context plays the feed (kFeedLevel)
    oscillators: new Map(),  // each scheduled oscillator and its entry in the log
    restTimer: 0,
    waking: null,      // a fresh tone whose time on the speaker is not known yet
    pending: [],       // tones of a run whose context has not yet played long enough to start them
  };
  // The program's clock: performance time less a lag set when a run of tones starts, so that
  // while tones sound it reads what the speaker plays. It never runs backwards: a larger lag holds
  // it still until real time catches up, and a hold stops it while the speaker wakes.
  const clock = { lagMs: 0, floorMs: 0, held: false };
  let sleeper = null;  // the program's wait: its deadline on the clock, its promise, its timer

  page.tones = [];  // every tone and beep as scheduled, for the page's tests and figures
  page.audioState = () => (audio.context ? audio.context.state : 'none');
  page.audioTime = () => (audio.context ? audio.context.currentTime : 0);

  // The context as the rules read it.
  const readings = () => {
    const c = audio.context;
    return {
      now: performance.now(), state: c.state, contextTime: c.currentTime,
      stamp: c.getOutputTimestamp ? c.getOutputTimestamp() : null,
      baseLatency: c.baseLatency, outputLatency: c.outputLatency,
      wokeAt: audio.wokeAt, wokeAtContext: audio.wokeAtContext,
    };
  };

  page.clock = () => {
    clock.floorMs = rules.clockAt(clock, performance.now());
    return clock.floorMs;
  };
  page.clockLag = () => clock.lagMs;
  const holdClock = () => {
    page.clock();
    clock.held = true;
  };

  // The program sleeps until a key wakes it or the clock reaches its deadline (never, if
  // negative). A timer that fires late costs the program a few milliseconds of its screen, never
  // a gap: the tone after the one it waits on is already scheduled.
  const armSleep = () => {
    if (!sleeper) return;
    clearTimeout(sleeper.timer);
    keepPace();
    const run = { toneEnd: audio.toneEnd, toneEndMs: audio.toneEndClock, waking: !!audio.waking, lagMs: clock.lagMs };
    const early = audio.context ? rules.runWaitMs(readings(), run, sleeper.deadline) : Infinity;
    const step = rules.sleepStep(sleeper.deadline, { nowMs: page.clock(), lagMs: clock.lagMs, held: clock.held },
                                 performance.now(), early);
    clock.floorMs = step.floorMs;
    if (step.wake) {
      page.wakeProgram();
    } else if (step.timerMs !== null) {
      sleeper.timer = setTimeout(armSleep, step.timerMs);
    }
  };
  page.sleepUntil = (deadline) => new Promise((resolve) => {
    sleeper = { deadline, resolve, timer: 0 };
    armSleep();
  });
  page.wakeProgram = () => {
    if (!sleeper) return;
    const woken = sleeper;  // (no destructuring: the runtime's minifier drops it)
    sleeper = null;
    clearTimeout(woken.timer);
    woken.resolve();
  };
  const releaseClock = (lagMs) => {
    clock.lagMs = lagMs;
    clock.held = false;
    armSleep();
  };

  const log = (entry) => {
    page.tones.push(entry);
    if (page.tones.length > kLogLimit) page.tones.shift();
  };

  // A refusal of the engine's that the page cannot act on (a suspend or a close refused), said once
  // a kind to the console for whoever looks after the browser; the tones go on as they can.
  const said = new Set();
  const refused = (what) => (error) => {
    if (said.has(what)) return;
    said.add(what);
    console.info(`The sound's ${what} was refused:`, error);
  };

  // Resumes the context; a rest waits until the engine has answered. An engine may refuse a
  // resume that meets its own suspend still under way: it is asked again, a few times.
  const kResumeTries = 3;
  const resume = (tries = kResumeTries) => {
    const c = audio.context;
    if (tries === kResumeTries) audio.resuming++;
    c.resume().catch(() => {}).then(() => {  // a refusal is asked again below
      if (c !== audio.context) return;  // given up meanwhile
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
    audio.oscillators.forEach((entry, oscillator) => {
      try { oscillator.stop(); } catch { /* stopped already */ }
      entry[why] = true;
    });
    audio.oscillators.clear();
    for (const entry of audio.pending) entry[why] = true;
    audio.pending = [];
    audio.toneEnd = 0;
    audio.beepEnd = 0;
  };
  // Scheduled sounds the context has not played while it was stopped: they would sound late.
  const dropUnplayed = () => stopScheduled('dropped');

  // A frozen tab, or a context stopped and started again behind the page's back: its clock fell
  // behind real time, and what it still holds would sound out of step with the screen.
  const keepPace = () => {
    if (!audio.context || !audio.awake) {
      audio.pace = null;
      return;
    }
    const r = readings();
    if (!rules.moved(r)) {
      audio.pace = null;
      return;
    }
    if (rules.stalled(r, audio.pace)) dropUnplayed();
    audio.pace = { now: r.now, contextTime: r.contextTime };
  };

  // Whether what is scheduled next goes on the clock as it runs: the context runs, or a resume
  // of ours is still on its way.
  const playing = () => audio.awake && (audio.context.state === 'running' || audio.resuming > 0);

  const startOver = () => {
    audio.wokeAt = performance.now();
    audio.wokeAtContext = audio.context.currentTime;
    audio.askedAt = audio.wokeAt;
    audio.pace = null;
  };
  const wake = () => {
    const c = audio.context;
    clearTimeout(audio.restTimer);
    audio.restTimer = 0;
    if (playing() && c.state === 'running') return;
    if (!playing()) {
      // At rest, or stopped behind our back: start over from the clock as it stands.
      dropUnplayed();
      startOver();
    }
    audio.awake = true;
    // A rest asked for may not have begun yet: the resume follows it.
    resume();
  };

  // Rests the context once its own clock has played everything scheduled and the output has had
  // time to sound it.
  const scheduledEnd = () => Math.max(audio.toneEnd, audio.beepEnd);
  const restLater = () => {
    clearTimeout(audio.restTimer);
    audio.restTimer = setTimeout(rest, Math.max(1, Math.ceil(rules.restInMs(readings(), scheduledEnd()))));
  };
  const letRest = () => {
    audio.awake = false;
    audio.restedAt = performance.now();
    audio.pace = null;
  };
  const rest = () => {
    audio.restTimer = 0;
    const c = audio.context;
    if (!audio.awake || audio.waking) return;  // resting already, or settleClock rests it later
    if (audio.resuming > 0) return;            // the resume's answer asks again
    if (c.state !== 'running') {
      letRest();  // stopped by the engine: the next sound wakes it
      return;
    }
    if (rules.restInMs(readings(), scheduledEnd()) > 0) {
      restLater();
      return;
    }
    letRest();
    c.suspend().catch(refused('rest'));
  };

  const play = (freq, start, seconds, entry) => {
    if (freq <= 0) return;
    const c = audio.context;
    feedOutput(c);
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

  // Fed from the context's first sound on, not from its start: WebKitGTK's output, fed from the
  // moment the context was made, ran far behind its clock (the rest then cut the last 42-45 ms of
  // 8 buzzes of 8 that came 5 ms after a context did).
  const feedOutput = (c) => {
    if (audio.fed || !c.createConstantSource) return;
    audio.fed = true;
    const feed = c.createConstantSource();
    feed.offset.value = kFeedLevel;
    feed.connect(c.destination);
    feed.start();
  };

  // The run's tones held back while its context started, now put on its clock as it stands, back
  // to back as they were queued.
  const placePending = (r) => {
    const shift = r.contextTime + rules.limits.leadSeconds - audio.pending[0].start;
    for (const entry of audio.pending) {
      entry.start += shift;
      play(entry.freq, entry.start, entry.length, entry);
    }
    audio.toneEnd += shift;
    audio.pending = [];
  };

  // A run of tones starts: once the speaker's time of its first tone is known, the program's
  // clock is set to reach the tone's start in its own reckoning just as the tone is heard.
  const settleClock = () => {
    const waking = audio.waking;
    if (!waking) return;
    let r = readings();
    if (audio.pending.length > 0 && (rules.readyToPlace(r) || r.now - waking.since > rules.limits.holdLimitMs)) {
      placePending(r);
      r = readings();
    }
    if (audio.pending.length > 0) {
      setTimeout(settleClock, kSettlePollMs);
      return;
    }
    const heard = rules.heardAt(r, waking.entry.start);
    const lag = rules.settleLag(heard, r.now - waking.since, waking.entry.clockStart, clock.lagMs);
    if (lag === null) {
      setTimeout(settleClock, kSettlePollMs);
      return;
    }
    audio.waking = null;
    waking.entry.latencyMs = heard === null ? null : heard - waking.since;
    waking.entry.heldMs = lag - clock.lagMs;
    releaseClock(lag);
    restLater();
  };

  // The context, fresh, as a gesture allows it; the one before, if any, closed with what it held.
  const makeContext = () => {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    const old = audio.context;
    if (old) {
      dropUnplayed();
      old.close().catch(refused('close'));
      if (audio.waking) {
        audio.waking = null;
        releaseClock(clock.lagMs);
      }
    }
    const c = new AudioContext();
    audio.context = c;
    audio.volume = c.createGain();
    audio.volume.gain.value = kVolume;
    audio.volume.connect(c.destination);
    audio.fed = false;
    audio.awake = true;
    audio.resuming = 0;
    startOver();
    // A context made in a gesture may start running or suspended: ask, so both run alike.
    resume();
  };

  page.tone = (freq, seconds, startDelayMs = 0) => {
    if (!audio.context) return;
    keepPace();
    if (audio.awake && rules.givenUp(readings(), audio.askedAt)) makeContext();
    const c = audio.context;
    const queuedClock = page.clock();
    const entry = { kind: 'tone', freq, length: seconds, queuedAt: queuedClock, state: c.state };
    const wasPlaying = playing();
    const place = rules.placeTone({ playing: wasPlaying, toneEnd: audio.toneEnd, toneEndMs: audio.toneEndClock, waking: !!audio.waking },
                                  c.currentTime, queuedClock, startDelayMs);
    entry.start = place.start;
    entry.clockStart = place.clockStart;
    if (place.fresh) {
      entry.afterRest = !wasPlaying;
      entry.fresh = true;
    }
    if (place.resettled) entry.resettled = true;
    wake();
    audio.toneEnd = entry.start + seconds;
    audio.toneEndClock = entry.clockStart + seconds * 1000;
    log(entry);
    if (audio.pending.length > 0 || (place.fresh && !rules.readyToPlace(readings()))) {
      audio.pending.push(entry);
    } else {
      play(freq, entry.start, seconds, entry);
    }
    if (place.fresh || place.resettled) {
      holdClock();
      audio.waking = { entry, since: performance.now() };
      settleClock();
    }
    if (!audio.waking) restLater();
  };

  // A refused key's beep sounds at once over any tone, and never waits behind another beep.
  page.beep = (freq, seconds) => {
    const c = audio.context;
    if (!c || (playing() && audio.beepEnd > c.currentTime)) return;
    keepPace();
    wake();
    const start = c.currentTime + rules.limits.leadSeconds;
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

  // Whether the event being handled lets a fresh context start. Neither Chromium nor Firefox
  // counts a modifier key as a gesture: a context made at one stays suspended, where a resume of
  // one made before is let run.
  const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'OS']);
  const activating = (event) => !(event.type === 'keydown' && kModifiers.has(event.key)) &&
    (!navigator.userActivation || navigator.userActivation.isActive);

  // The context is made, made afresh and resumed after a rest only inside the handlers every
  // engine counts as a gesture (a key; a mouse button; a finger lifted), so the strictest rule
  // lets it sound. Each later key or tap resumes a resting context, so a tone that follows finds
  // it running.
  const gesture = (event) => {
    if (!audio.context || (activating(event) && rules.renewAtKey(readings(), audio))) {
      makeContext();
      return;
    }
    keepPace();
    if (audio.context.state === 'running' && audio.awake) return;
    if (audio.resuming > 0) {
      audio.context.resume().catch(() => {});  // again, now inside a gesture; the resume under way asks again
    } else {
      wake();
    }
    if (!audio.waking) restLater();
  };
  for (const type of ['keydown', 'mousedown', 'pointerup', 'touchend']) addEventListener(type, gesture, true);
  // A tab that was frozen or hidden looks at its speaker as soon as it runs again.
  for (const type of ['resume', 'visibilitychange']) document.addEventListener(type, keepPace);
  addEventListener('pageshow', keepPace);
})(Module.ptrevokPage, ptrevokSpeakerRules);
