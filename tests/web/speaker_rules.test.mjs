// The speaker's and the clock's rules, case by case: each row a reading or a moment and what the
// page must make of it. Run by Node's own test runner (node --test tests/web).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { webFile } from './web_dir.mjs';

const rules = webFile.require('speaker_rules.js');

// A context that woke at 5 s of performance time and 1 s of its clock, and now, 5 s on, reads 5 s
// of its clock and reports 10 + 20 ms of latency.
const reading = (changes = {}) => ({
  now: 10000, state: 'running', contextTime: 5, stamp: null, baseLatency: 0.01, outputLatency: 0.02,
  wokeAt: 5000, wokeAtContext: 1, ...changes,
});
const stamp = (performanceTime, contextTime = 5) => ({ stamp: { performanceTime, contextTime } });

// Each row: what the reading is, its changes, the latency in ms the page takes (null: none).
const aheadCases = [
  ['the reported latencies, added', {}, 30],
  ['a nonsense output latency (5 s) set aside', { outputLatency: 5 }, 10],
  ['a latency just under the bound kept', { baseLatency: 0.04, outputLatency: 0.25 }, 290],
  ['two sane latencies over the bound together, bounded', { baseLatency: 0.2, outputLatency: 0.2 }, 300],
  ['no number given', { baseLatency: NaN, outputLatency: undefined }, 0],
  ['a negative latency set aside', { baseLatency: -0.01 }, 20],
  ['a fresh stamp, trusted over the reported latencies', stamp(9990, 4.98), 10],
  ['a stamp within its rounding of now', stamp(10000.5, 5), 0.5],
  ['a stamp a little ahead of now (a clock running ahead, as WebKitGTK\'s)', stamp(10050, 5), 30],
  ['a stamp far ahead of now', stamp(31000, 5), 30],
  ['a stamp from before the wake', stamp(4000, 4.98), 30],
  ['a stamp of the audio clock before the wake', stamp(9990, 0.5), 30],
  ['a stamp of the audio clock ahead of the clock', stamp(9990, 5.01), 30],
  ['a stamp implying the speaker plays before the clock renders', stamp(9900, 5), 30],
  ['a stamp implying the speaker is within rounding of the clock', stamp(9999.5, 5), 0],
  ['a stamp implying a latency over the bound', stamp(10000, 4.6), 30],
  ['a stamp frozen at zero', stamp(0, 0), 30],
  ['a stamp from before the wake, the audio clock having raced since', { ...stamp(4900, 1.4), contextTime: 6.5 }, 30],
  ['a stamp of the audio clock before the wake, consistent with now', stamp(5800, 0.8), 30],
  ['a stamp of the audio clock just ahead of the clock', stamp(10001, 5.002), 30],
  ['a clock that has not moved since the wake', { contextTime: 1 }, null],
  ['a context not running', { state: 'suspended' }, null],
];
test('which reading of the speaker is trusted', () => {
  for (const [what, changes, expected] of aheadCases) {
    const ahead = rules.aheadMs(reading(changes));
    if (expected === null) assert.equal(ahead, null, what);
    else assert.ok(Math.abs(ahead - expected) < 1e-6, `${what}: ${ahead} ms, not ${expected}`);
  }
});

// Each row: what, the reading, whether a run's first tone may go on the context's clock now.
const readyCases = [
  ['a warm context, running a while since it woke', {}, true],
  ['just resumed: its clock has moved a render block', { contextTime: 1 + 128 / 48000 }, true],
  ['not moved since it woke', { contextTime: 1 }, false],
];
test('when a run\'s first tone goes on the clock', () => {
  for (const [what, changes, expected] of readyCases) assert.equal(rules.readyToPlace(reading(changes)), expected, what);
});

test('when a moment of the audio clock is heard', () => {
  assert.ok(Math.abs(rules.heardAt(reading(), 5.5) - (10000 + 30 + 500)) < 1e-6);
  assert.equal(rules.heardAt(reading({ contextTime: 1 }), 5.5), null, 'nothing has played');
});

// A run: the next tone goes at 7 s of the audio clock, 12,000 ms on the program's clock.
const run = (changes = {}) => ({ playing: true, toneEnd: 7, toneEndMs: 12000, waking: false, ...changes });
// Each row: what, the run, the program's clock as it queues, and where the tone goes.
const placeCases = [
  ['behind the tone before, as the program reckons', run(), 12000 - 1.7, { start: 7, clockStart: 12000, fresh: false, resettled: false }],
  ['behind, the two reckonings within rounding', run(), 12000 - 1.7 + 0.05, { start: 7, clockStart: 12000, fresh: false, resettled: false }],
  ['behind, while the program counts the tone before as ended: its clock brought to the speaker',
    run(), 12500, { start: 7, clockStart: 12501.7, fresh: false, resettled: true }],
  ['behind, ended for the program, while the run\'s first tone is still settling', run({ waking: true }), 12500,
    { start: 7, clockStart: 12000, fresh: false, resettled: false }],
  ['fresh, a lead ahead of the audio clock, when nothing plays', run({ playing: false }), 12500,
    { start: 5.025, clockStart: 12501.7, fresh: true, resettled: false }],
  ['fresh when the tone before has been rendered', run({ toneEnd: 4.9 }), 12500,
    { start: 5.025, clockStart: 12501.7, fresh: true, resettled: false }],
  ['fresh, after the tone the program still counts as sounding', run({ playing: false }), 11000,
    { start: 5.025, clockStart: 12000, fresh: true, resettled: false }],
];
test('where a tone goes', () => {
  for (const [what, tones, queuedMs, expected] of placeCases) {
    const place = rules.placeTone(tones, 5, queuedMs, 1.7);
    assert.ok(Math.abs(place.start - expected.start) < 1e-9, `${what}: starts at ${place.start}`);
    assert.ok(Math.abs(place.clockStart - expected.clockStart) < 1e-9, `${what}: on the program's clock at ${place.clockStart}`);
    assert.equal(place.fresh, expected.fresh, `${what}: fresh`);
    assert.equal(place.resettled, expected.resettled, `${what}: resettled`);
  }
});

// Each row: what, the time heard (null: not known), ms waited, the new lag (null: ask again).
const settleCases = [
  ['not known yet, soon after the tone', null, 100, null],
  ['not known yet, at the bound', null, 500, null],
  ['never known within the bound: the clock goes on', null, 501, 40],
  ['heard 200 ms after the program\'s reckoning', 1200, 10, 200],
  ['heard before the program\'s reckoning', 990, 10, -10],
  ['heard 20 s late by a nonsense reading: held no more than the bound', 21000, 10, 540],
];
test('how far a run\'s first tone holds the program\'s clock', () => {
  for (const [what, heard, waited, expected] of settleCases) {
    assert.equal(rules.settleLag(heard, waited, 1000, 40), expected, what);
  }
});

// The tones end at 7 s of the audio clock, 12,000 ms on the program's clock, which lags 0.
const tones = (changes = {}) => ({ toneEnd: 7, toneEndMs: 12000, waking: false, lagMs: 0, ...changes });
// Each row: what, the reading, the run, the deadline, how long until the wait ends.
const runWaitCases = [
  ['the clocks together: 300 ms before the deadline', {}, tones(), 11500, 1200],
  ['the audio clock rendered ahead: by it', { contextTime: 6 }, tones(), 11500, 200],
  ['the audio clock stalled behind: by what is heard', { contextTime: 4 }, tones(), 11500, 1200],
  ['the audio clock rendered past the deadline: at once', { contextTime: 6.9 }, tones(), 11500, -700],
  ['a deadline past the tones: not touched', {}, tones(), 12000.5, Infinity],
  ['the run\'s first tone still settling', {}, tones({ waking: true }), 11500, Infinity],
  ['nothing scheduled', {}, tones({ toneEnd: 0 }), 11500, Infinity],
  ['nothing played yet', { contextTime: 1 }, tones(), 11500, Infinity],
];
test('when a wait inside a run of tones ends', () => {
  for (const [what, changes, scheduled, deadline, expected] of runWaitCases) {
    const ms = rules.runWaitMs(reading(changes), scheduled, deadline);
    assert.ok(ms === expected || Math.abs(ms - expected) < 1e-6, `${what}: ${ms} ms, not ${expected}`);
  }
});

// The program's clock reads 10,000 ms, with no lag, at 10,000 ms of performance time.
const asleep = (changes = {}) => ({ nowMs: 10000, lagMs: 0, held: false, ...changes });
// Each row: what, the deadline, the clock, ms until the wait ends early, what the wait does.
const sleepCases = [
  ['for a key alone: no timer', -1, asleep(), Infinity, { wake: false, timerMs: null, floorMs: 10000 }],
  ['while the clock is held: no timer until it is released', 10500, asleep({ held: true }), Infinity,
    { wake: false, timerMs: null, floorMs: 10000 }],
  ['a deadline reached', 10000, asleep(), Infinity, { wake: true, timerMs: null, floorMs: 10000 }],
  ['a wait inside a run, ended early: the clock stands at its deadline', 10400, asleep(), -3,
    { wake: true, timerMs: null, floorMs: 10400 }],
  ['a short wait: to the millisecond', 10040.2, asleep(), Infinity, { wake: false, timerMs: 41, floorMs: 10000 }],
  ['a wait less than a millisecond off', 10000.3, asleep(), Infinity, { wake: false, timerMs: 1, floorMs: 10000 }],
  ['the lag added: a clock behind real time', 10040, asleep({ lagMs: 20 }), Infinity, { wake: false, timerMs: 60, floorMs: 10000 }],
  ['a wait inside a run, by the run', 10400, asleep(), 120, { wake: false, timerMs: 120, floorMs: 10000 }],
  ['a wrong answer\'s pause: no timer longer than the cap, so none fires late', 19886, asleep(), Infinity,
    { wake: false, timerMs: 500, floorMs: 10000 }],
];
test('what a sleeping program\'s wait does', () => {
  for (const [what, deadline, clock, early, expected] of sleepCases) {
    assert.deepEqual(rules.sleepStep(deadline, clock, 10000, early), expected, what);
  }
});

test('the program\'s clock never runs backwards and stands while held', () => {
  assert.equal(rules.clockAt({ lagMs: 30, floorMs: 9000, held: false }, 10000), 9970);
  assert.equal(rules.clockAt({ lagMs: 300, floorMs: 9970, held: false }, 10010), 9970, 'a larger lag holds it still');
  assert.equal(rules.clockAt({ lagMs: 0, floorMs: 9970, held: true }, 10010), 9970, 'held');
});

// The last sound ends at 7 s of the audio clock. Each row: what, the reading, the least and the
// most ms until the context may rest.
const restCases = [
  // WebKitGTK reports 2.9 ms; its output holds 30-40 ms more, and it renders in bursts of up to
  // 95 ms beside busy processes: a rest sooner than the three together cuts the tone's end.
  ['WebKitGTK at the last tone\'s end', { contextTime: 7, baseLatency: 0.0029, outputLatency: 0 }, 2.9 + 40 + 95, 500],
  ['a second before the end', { contextTime: 6 }, 1000 + 30 + 95, 1000 + 500],
  ['long after the end', { contextTime: 8 }, 0, 0],
  ['nothing played since the wake, nothing left', { contextTime: 8, wokeAtContext: 8 }, 0, 0],
  ['woken by a key a moment ago, nothing scheduled: awake for the tone it may lead to',
    { contextTime: 8, wokeAtContext: 8, wokeAt: 9900 }, 900, 900],
  ['woken by a key a moment ago, the clock moving', { contextTime: 8, wokeAt: 9900 }, 900, 900],
  ['nothing played yet, the tones still to come: past them with the largest latency', { contextTime: 1 }, 6000 + 300, 6000 + 300 + 500],
];
test('when the context may rest', () => {
  for (const [what, changes, least, most] of restCases) {
    const ms = rules.restInMs(reading(changes), 7);
    assert.ok(ms >= least && ms <= most, `${what}: ${ms} ms, not within ${least} to ${most}`);
  }
});

// Both clocks were seen together at 10 s and 5 s. Each row: what, the reading, whether the
// context is taken as stalled (what it holds would sound late).
const pace = { now: 10000, contextTime: 5 };
const stallCases = [
  ['kept pace', { now: 11000, contextTime: 6 }, false],
  ['an engine\'s burst behind (WebKitGTK, 95 ms beside busy processes)', { now: 11000, contextTime: 5.905 }, false],
  ['an engine stalled under load for half a second', { now: 11000, contextTime: 5.5 }, false],
  ['a tab frozen for 3.3 s', { now: 13330, contextTime: 5.3 }, true],
  ['a context stopped, not yet running again', { now: 13330, contextTime: 5.3, state: 'suspended' }, false],
];
test('when what is scheduled would sound late', () => {
  for (const [what, changes, expected] of stallCases) assert.equal(rules.stalled(reading(changes), pace), expected, what);
  assert.equal(rules.stalled(reading({ now: 20000 }), null), false, 'not seen moving before');
});

// Each row: what, the reading, the speaker's state, whether a key makes a fresh context.
const renewCases = [
  ['running and played', {}, { awake: true, askedAt: 1000, restedAt: 0 }, false],
  ['asked 1.5 s ago, not played yet (a slow start)', { contextTime: 1 }, { awake: true, askedAt: 8500, restedAt: 0 }, false],
  ['asked over 3 s ago, never played', { contextTime: 1 }, { awake: true, askedAt: 6990, restedAt: 0 }, true],
  ['resting a second, between two keys of an answer', { state: 'suspended' }, { awake: false, askedAt: 0, restedAt: 9000 }, false],
  ['resting over 2 s', { state: 'suspended' }, { awake: false, askedAt: 0, restedAt: 7999 }, true],
];
test('when a key makes a fresh context', () => {
  for (const [what, changes, speaker, expected] of renewCases) {
    assert.equal(rules.renewAtKey(reading(changes), speaker), expected, what);
  }
  assert.equal(rules.givenUp(reading({ contextTime: 1 }), 6990), true, 'a tone finds a context given up');
  assert.equal(rules.givenUp(reading({ contextTime: 1 }), 8500), false, 'a tone finds a context still starting');
});
