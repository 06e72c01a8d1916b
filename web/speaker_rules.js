// What the page decides about the speaker and the program's clock, as plain functions of what the
// engine reports and of times: which reading of the output to trust, when a wait ends, where a
// tone goes, when the audio context may rest, when what is scheduled would sound late, when a
// context is given up for a fresh one. tones.js applies them to the AudioContext and the timers;
// tests/web runs them against tables of cases.
//
// Times: `now` and every `...Ms` moment are performance time in ms; `contextTime` and a tone's
// `start` and `end` are the audio clock's seconds. A reading `r` is { now, state, contextTime,
// stamp ({ contextTime, performanceTime } or null), baseLatency, outputLatency, wokeAt,
// wokeAtContext }: the context as the page sees it, and when (on both clocks) it last woke.
const ptrevokSpeakerRules = (() => {
  'use strict';
  const limits = Object.freeze({
    // A fresh tone starts this far ahead of the audio clock, which moves in steps of a few render
    // blocks: a start already passed would sound late.
    leadSeconds: 0.025,
    // A wait that lets the program queue the next tone of a run ends this long early. An engine
    // renders ahead in bursts (WebKit's audio clock moved in steps of up to 46 ms, 95 ms at most,
    // beside busy processes), and a starved page wakes late: the next tone is still queued in
    // time, and the program's clock stands at the run's end a little longer.
    runLeadMs: 300,
    // The speaker is heard at most this long after the audio clock renders: real outputs take
    // tens of milliseconds; a reading above it is nonsense, and where no reading makes sense the
    // context waits this long past its last tone before it rests, so no tail is cut.
    latencyLimitMs: 300,
    // The program's clock stands still for the speaker at most this long at a run's first tone,
    // whatever an engine reports: more than the largest sane latency plus a resume's usual start,
    // short enough that a pupil never sees the drill stall.
    holdLimitMs: 500,
    stampSlackMs: 1,  // the two clocks' rounding: a stamp this far past now is still now
    // The program's and the page's reckonings of one moment differ by rounding; well under the
    // fast timer's period (1.7 ms), the least a tone can be off by.
    clockSlackMs: 0.1,
    // The context rests this long after its last sound is heard by what the engine reports.
    // WebKitGTK reports 2.9 ms and its output holds 30-40 ms more (a rest 30 ms after a tone's end
    // cut the tone's last 30-40 ms), and it renders in bursts of up to 95 ms beside busy
    // processes: this covers both with room, at the cost of a running context for a moment more.
    restAfterMs: 200,
    // A context woken rests no sooner than this: a key wakes it for the tone the key may lead to,
    // which comes within milliseconds, and a resume takes up to a second.
    awakeMs: 1000,
    // No timer of a wait is armed for longer: Firefox fired a lone 10 s timer 134-778 ms late,
    // and timers of this length re-armed within 1 ms.
    timerCapMs: 500,
    // The audio clock fell this far behind real time since it was last seen keeping pace: the
    // tab was frozen or the context stopped, and what is scheduled would sound late. Far above an
    // engine's own bursts and stalls (95 ms seen beside busy processes), far below a frozen tab's
    // seconds.
    stallMs: 1000,
    // A context asked to run that has not run for this long is given up: a fresh one is made at
    // the next tone or key. Firefox's resume took 0.56 s fresh and about 1 s after a rest here.
    startLimitMs: 3000,
    // A context that has rested this long is replaced at the next key: an engine may have lost
    // its sound server meanwhile or found one only now (WebKitGTK's context plays on, silent,
    // when the server comes after it was made; a fresh one is heard). A tone on a fresh context
    // sounded as on one resumed, in every engine. Longer than the keys of one answer, so a
    // pupil's typing does not make one a key.
    renewAfterRestMs: 2000,
  });

  // The audio clock has moved since the context last woke: only then has anything played.
  const moved = (r) => r.state === 'running' && r.contextTime > r.wokeAtContext;

  // A latency the engine reports, in seconds, if it makes sense.
  const sane = (seconds) => Number.isFinite(seconds) && seconds >= 0 && seconds * 1000 <= limits.latencyLimitMs;

  // The output stamp's word on how long after now the audio clock's present is heard, in ms, if
  // it makes sense: fresh, no later than now, no later on the audio clock than the clock itself,
  // and giving a plausible latency.
  const stampAheadMs = (r) => {
    const s = r.stamp;
    if (!s || !(s.performanceTime > r.wokeAt) || s.performanceTime > r.now + limits.stampSlackMs) return null;
    if (!(s.contextTime > r.wokeAtContext) || s.contextTime > r.contextTime) return null;
    const ahead = s.performanceTime + (r.contextTime - s.contextTime) * 1000 - r.now;
    if (ahead < -limits.stampSlackMs || ahead > limits.latencyLimitMs) return null;
    return Math.max(0, ahead);
  };

  // How long after now the audio clock's present moment is heard, in ms; null while nothing has
  // played. The stamp when it makes sense; the reported latencies otherwise.
  const aheadMs = (r) => {
    if (!moved(r)) return null;
    const stamped = stampAheadMs(r);
    if (stamped !== null) return stamped;
    const base = sane(r.baseLatency) ? r.baseLatency : 0;
    const output = sane(r.outputLatency) ? r.outputLatency : 0;
    return Math.min(limits.latencyLimitMs, (base + output) * 1000);
  };

  // The performance time at which a moment of the audio clock is heard, or null.
  const heardAt = (r, contextTime) => {
    const ahead = aheadMs(r);
    return ahead === null ? null : r.now + ahead + (contextTime - r.contextTime) * 1000;
  };

  // Where a tone the program queues at `queuedMs` (its clock) goes. `run`: { playing, toneEnd,
  // toneEndMs (the same moment on the program's clock), waking }. Behind the tone before with no
  // gap while it still sounds; fresh, a lead ahead of the audio clock, otherwise. A tone behind
  // is `resettled` when the program counts the tone before as ended while the speaker still plays
  // it (the audio clock runs behind the page's): the program starts a run there, so its clock is
  // brought to when this tone is heard, as for a fresh one.
  const placeTone = (run, contextTime, queuedMs, startDelayMs) => {
    if (run.playing && run.toneEnd > contextTime) {
      const resettled = !run.waking && run.toneEndMs < queuedMs + startDelayMs - limits.clockSlackMs;
      return { start: run.toneEnd, clockStart: resettled ? queuedMs + startDelayMs : run.toneEndMs, fresh: false, resettled };
    }
    return {
      start: contextTime + limits.leadSeconds, clockStart: Math.max(queuedMs + startDelayMs, run.toneEndMs),
      fresh: true, resettled: false,
    };
  };

  // Whether a run's first tone may go on the context's clock: it has moved since the context
  // woke. Until then the clock stands where the context last stopped, and a start reckoned from
  // it may be rendered at once as the context starts, or passed in its first burst.
  const readyToPlace = (r) => moved(r);

  // A run's first tone is heard at `heard` (null: not known yet), `waitedMs` after it was queued:
  // the clock's new lag (the clock then reaches the tone's start as it is heard), or null to ask
  // again. Never held back more than the bound beyond the lag before, whatever the reading.
  const settleLag = (heard, waitedMs, clockStart, lagBefore) => {
    if (heard === null && waitedMs <= limits.holdLimitMs) return null;
    if (heard === null) return lagBefore;
    return Math.min(heard - clockStart, lagBefore + limits.holdLimitMs);
  };

  // How long until a wait for a deadline inside the tones scheduled ends: runLeadMs before the
  // audio clock renders it, or before it is heard, whichever comes first (an audio clock that
  // stalls and then races to catch up was seen under load); Infinity for any other deadline. The
  // program may queue a tone only as the one before it ends (the PC's rule); by what is heard,
  // that is after the engine has rendered past the end, and the tone would start anew after a gap.
  // `run`: { toneEnd, toneEndMs, waking, lagMs }.
  const runWaitMs = (r, run, deadline) => {
    if (run.waking || !(run.toneEnd > 0) || deadline > run.toneEndMs || !moved(r)) return Infinity;
    const rendered = (run.toneEnd - (run.toneEndMs - deadline) / 1000 - r.contextTime) * 1000;
    const heard = deadline + run.lagMs - r.now;
    return Math.min(rendered, heard) - limits.runLeadMs;
  };

  // What a sleeping program's wait does now: `wake` at once, or arm a timer of `timerMs`; `floorMs`,
  // where the program's clock is brought (a wait ended early inside a run of tones stands at its
  // deadline until what is heard catches up). `clock`: { nowMs (the program's clock), lagMs, held }.
  const sleepStep = (deadline, clock, now, earlyMs) => {
    if (deadline < 0 || clock.held) return { wake: false, timerMs: null, floorMs: clock.nowMs };
    const floorMs = earlyMs <= 0 ? Math.max(clock.nowMs, deadline) : clock.nowMs;
    if (floorMs >= deadline) return { wake: true, timerMs: null, floorMs };
    const left = Math.min(deadline + clock.lagMs - now, earlyMs);
    return { wake: false, timerMs: Math.min(limits.timerCapMs, Math.max(1, Math.ceil(left))), floorMs };
  };

  // The program's clock: performance time less the lag, never running backwards, and standing
  // still while held.
  const clockAt = (clock, now) => (clock.held ? clock.floorMs : Math.max(clock.floorMs, now - clock.lagMs));

  // How long until the context may rest, having played everything up to `end` (its clock) and
  // the output having sounded it; 0: now. A clock that never moved has played nothing. A context
  // woken stays awake a while, so that the tone a key leads to finds it running.
  const restInMs = (r, end) => {
    const left = (end - r.contextTime) * 1000;
    const ahead = aheadMs(r);
    const awakeFor = r.wokeAt + limits.awakeMs - r.now;
    if (ahead === null && left <= 0) return Math.max(0, awakeFor);
    return Math.max(0, awakeFor, left + (ahead === null ? limits.latencyLimitMs : ahead) + limits.restAfterMs);
  };

  // Whether the audio clock has fallen behind real time since `pace` ({ now, contextTime }, when
  // it was last seen moving), so that what is scheduled would sound late.
  const stalled = (r, pace) => !!pace && r.state === 'running' &&
    (r.now - pace.now) - (r.contextTime - pace.contextTime) * 1000 > limits.stallMs;

  // Whether a context asked to run at `askedAt` is given up: it has not played since.
  const givenUp = (r, askedAt) => !moved(r) && r.now - askedAt > limits.startLimitMs;

  // Whether a key makes a fresh context: the one there was given up, or has rested long.
  // `speaker`: { awake, askedAt, restedAt }.
  const renewAtKey = (r, speaker) => (speaker.awake ? givenUp(r, speaker.askedAt)
    : r.now - speaker.restedAt >= limits.renewAfterRestMs);

  return Object.freeze({
    limits, moved, aheadMs, heardAt, placeTone, readyToPlace, settleLag, runWaitMs, sleepStep, clockAt, restInMs,
    stalled, givenUp, renewAtKey,
  });
})();
/* global module */
if (typeof module === 'object') module.exports = ptrevokSpeakerRules;  // for its tests, in Node
