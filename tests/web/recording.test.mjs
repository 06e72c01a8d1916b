// The recorded sounds' check on square waves made here: a whole tune passes, a tone whose end
// is cut by 30 ms fails, and so does a pause 500 ms long.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { findSounds, checkSounds, checkPause, kRate } from '../browser/recording.mjs';

const kPit = (hz) => 1193180 / Math.floor(1193180 / hz);
const kToneMs = 330 * 2048 / 1193180 * 1000;
const kTickMs = 65536 / 1193180 * 1000;
// A square wave as the page plays it: starting on its rising edge, at 0.08 of full scale.
const square = (hz, ms) => Array.from({ length: Math.round(ms * kRate / 1000) }, (_, i) => ((i * hz / kRate) % 1) < 0.5 ? 2600 : -2600);
const quiet = (ms) => new Array(Math.round(ms * kRate / 1000)).fill(0);
const tones = [46, 2500, 1250, 3250, 2450].map((hz) => ({ freq: kPit(hz), length: kToneMs / 1000 }));

function recording(lastMs = kToneMs, pauseMs = 180 * kTickMs) {
  return Int16Array.from([
    ...quiet(300), ...square(kPit(46), kToneMs), ...quiet(pauseMs - kToneMs),
    ...square(kPit(2500), kToneMs), ...square(kPit(1250), kToneMs), ...square(kPit(3250), kToneMs),
    ...square(kPit(2450), lastMs), ...quiet(300),
  ]);
}

test('a whole buzz and tune, and the pause between them, pass', () => {
  const heard = checkSounds(findSounds(recording()), tones, assert);
  checkPause(heard[0], heard[1], 180, 0, assert);
});

test('a buzz with a stall of the output inside it is one sound', () => {
  const stalled = Int16Array.from([...quiet(300), ...square(kPit(46), 311.5), ...quiet(11.9), ...square(kPit(46), 249.3), ...quiet(300)]);
  const sounds = findSounds(stalled);
  assert.equal(sounds.length, 1);
  checkSounds(sounds, tones.slice(0, 1), assert);
});

test('a tune whose last tone is cut by 30 ms fails', () => {
  assert.throws(() => checkSounds(findSounds(recording(kToneMs - 30)), tones, assert), /for a tone of 566.4 ms/);
});

test('a pause 500 ms long fails', () => {
  const heard = checkSounds(findSounds(recording(kToneMs, 180 * kTickMs + 500)), tones, assert);
  assert.throws(() => checkPause(heard[0], heard[1], 180, 0, assert), /a pause of/);
});
