// The page's speaker and clock as the program meets them, in a browser whose clocks the test
// moves (fake_browser.mjs): tunes and pauses as the program asks for them, in each engine's
// manner, and what its speaker would play. Timer wake-ups are counted, so a wait that spins fails
// by what it does, whatever the machine.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { FakeBrowser, kEngines } from './fake_browser.mjs';

const kPeriodMs = 2048 / 1193180 * 1000;  // the PC's fast timer
const kTickMs = 65536 / 1193180 * 1000;
const kToneMs = 330 * kPeriodMs;          // ten ticks: 566.4 ms
const kTune = [2500, 1250, 3250, 2450];

// The program's side of a tune: each tone queued as the PC's queue lets it (the third and
// fourth as the tone two before them ends), a tone starting a fast-timer period after it is
// queued when nothing sounds.
async function tune(b, freqs = kTune) {
  const page = b.page;
  const ends = [];
  for (const [i, freq] of freqs.entries()) {
    if (i >= 2) await sleep(b, ends[i - 2] - kPeriodMs);
    const queued = page.clock();
    const start = i === 0 ? queued + kPeriodMs : ends[i - 1];
    ends.push(start + kToneMs);
    page.tone(freq, kToneMs / 1000, kPeriodMs);
  }
  return ends.at(-1);
}

// The program asleep until its clock reaches `deadline`, as the browser presenter waits: woken,
// it reads the clock and sleeps again if the deadline is not reached. Resolves with the
// performance time it woke at.
async function sleep(b, deadline) {
  let woke = null;
  const wait = async () => {
    for (let sleeps = 0; b.page.clock() < deadline; sleeps++) {
      // Woken again and again at one moment: the program would never yield.
      if (sleeps > 1000) throw new Error(`woken ${sleeps} times short of the deadline`);
      await b.page.sleepUntil(deadline);
    }
    woke = b.t;
  };
  const waiting = wait();
  await b.until(() => woke !== null).catch(async (error) => { await waiting; throw error; });
  await waiting;
  return woke;
}

// A speaker that has played each tone whole: its frequency, and its length within a render
// quantum (2.7 ms).
function assertWhole(heard, freqs, what) {
  const tones = heard.filter((sound) => sound.lengthMs > 1);
  assert.deepEqual(tones.map((sound) => sound.freq), freqs, `${what}: the tones heard`);
  for (const sound of tones) {
    assert.ok(Math.abs(sound.lengthMs - kToneMs) < 128 / 48000 * 1000,
              `${what}: a tone of ${sound.freq} Hz heard for ${sound.lengthMs.toFixed(1)} ms`);
  }
}

async function awakeBrowser(engine, options) {
  const b = new FakeBrowser(kEngines[engine], options);
  await b.key();            // the first key makes the context
  await b.run(3000);        // and it rests again
  return b;
}

for (const engine of Object.keys(kEngines)) {
  test(`${engine}: a tune after a key plays whole and gapless, and its waits do not spin`, async () => {
    const b = await awakeBrowser(engine);
    await b.key();  // the answer's Enter, then its tune
    const before = b.wakeups;
    const end = await tune(b);
    await sleep(b, end);
    await b.run(2000);
    assertWhole(b.heard(), kTune, engine);
    const heard = b.heard();
    for (let i = 1; i < heard.length; i++) assert.ok(Math.abs(heard[i].from - heard[i - 1].to) < 1e-6, `${engine}: a gap before tone ${i}`);
    // A wait that ends by a timer armed for its deadline takes a few wake-ups; one that spins
    // on 1 ms timers takes hundreds a tune. A run's first tone asks for its time on the speaker
    // every few ms while the context starts (Firefox's takes over half a second).
    assert.ok(b.wakeups - before <= 100, `${engine}: ${b.wakeups - before} timer wake-ups for one tune`);
    assert.equal(b.page.audioState(), 'suspended', `${engine}: the context at rest after the tune`);
  });

  test(`${engine}: a wrong answer's pause is the PC's 180 ticks and the tone's hold`, async () => {
    const b = await awakeBrowser(engine);
    await b.key();
    const asked = b.t;
    const from = b.page.clock();
    b.page.tone(46, kToneMs / 1000, kPeriodMs);
    const woke = await sleep(b, from + 180 * kTickMs);
    const [entry] = b.page.tones.filter((t) => t.kind === 'tone');
    // A wait ends within a few ms of its deadline: a long timer fired late (400 ms in Firefox)
    // makes the pause that much longer.
    const pauseMs = woke - asked - entry.heldMs;
    assert.ok(pauseMs >= 180 * kTickMs && pauseMs <= 180 * kTickMs + 3, `${engine}: a pause of ${pauseMs.toFixed(1)} ms`);
    assert.ok(entry.heldMs >= 0 && entry.heldMs <= 500, `${engine}: held ${entry.heldMs} ms`);
    await b.run(2000);
    assertWhole(b.heard(), [46], engine);
  });
}

test('a tab frozen mid-tune: what it still held is dropped, and the next tune sounds whole', async () => {
  const b = await awakeBrowser('chromium');
  await b.key();
  const end = await tune(b);
  await b.run(300);
  const frozenAt = b.t;
  const asleep = sleep(b, end);
  await b.freeze(3330);
  await asleep;
  await b.run(3000);
  const late = b.heard().filter((sound) => sound.to > frozenAt + 3330 + 1);
  assert.deepEqual(late, [], 'sounded after the tab woke, out of step with the screen');
  await b.key();
  const from = b.heard().length;
  const next = await tune(b);
  await sleep(b, next);
  await b.run(2000);
  assertWhole(b.heard().slice(from), kTune, 'the next tune');
});

test('a run\'s first tone holds the program\'s clock while the speaker starts', async () => {
  const b = await awakeBrowser('firefox');
  await b.key();
  const queued = b.page.clock();
  b.page.tone(2500, kPeriodMs / 1000 * 33, kPeriodMs);
  await b.run(200);  // Firefox's context takes 560 ms to start after a key
  assert.equal(b.page.clock(), queued, 'the program\'s clock ran on before its tone was heard');
  await b.run(2000);
  assert.ok(b.page.clock() > queued);
});

test('a context that never runs is given up: a key after the start limit makes a fresh one', async () => {
  const b = new FakeBrowser(kEngines.firefox, { neverRuns: true });
  await b.key();
  b.page.tone(46, kToneMs / 1000, kPeriodMs);
  await b.run(2000);
  await b.key();
  assert.equal(b.contexts.length, 1, 'given up too soon (a slow start takes over a second)');
  await b.run(1500);
  await b.key();
  assert.equal(b.contexts.length, 2, 'no fresh context after 3.5 s of none running');
  assert.equal(b.contexts[0].state, 'closed');
});

test('a sound server that comes late: a key after a rest makes a fresh context, and its tone is heard', async () => {
  const b = new FakeBrowser(kEngines.webkit, { serverLate: true });
  await b.key();
  b.page.tone(46, kToneMs / 1000, kPeriodMs);
  await b.run(5000);
  assert.deepEqual(b.heard(), [], 'the first context plays to no server');
  b.serverUp = true;
  await b.key();
  b.page.tone(2500, kToneMs / 1000, kPeriodMs);
  await b.run(3000);
  assertWhole(b.heard(), [2500], 'after the server came');
  assert.deepEqual(b.contexts.slice(0, -1).filter((c) => c.state !== 'closed'), [], 'a context replaced was left open');
  // A modifier key is no gesture in Chromium or Firefox: a context made at one would never run.
  await b.run(3000);
  const before = b.contexts.length;
  await b.key('Shift');
  assert.equal(b.contexts.length, before, 'a fresh context at a modifier key');
  // Keys close together keep their context: the next tone needs no fresh start.
  await b.key();
  const made = b.contexts.length;
  await b.run(500);
  await b.key();
  assert.equal(b.contexts.length, made, 'a fresh context at a key half a second after a rest');
});
