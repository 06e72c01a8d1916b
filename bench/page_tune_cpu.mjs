// The main-thread CPU one four-tone tune costs the page, against its floor: the same four tones
// scheduled ahead in one go. Headless Chromium, the renderer's main thread read from /proc.
// Each figure is a quiet window of kWindowMs with no driver traffic in it, so the driver's polling
// is in none of them. A Multiplication problem is answered right but for its last key; the window
// opens as that key is sent, and holds the verdict, the tune and the results; the same with the
// sound off holds all but the tune (and the results shown a tune longer, whose cursor blinks: a
// window of the results alone gives that). The floor's window opens as the tones are scheduled. Rounds
// interleave the three; each figure is the median of kRounds.
// Usage: node bench/page_tune_cpu.mjs SITE_DIR [ROUNDS]   (bench/browser.sh's needs)
import path from 'node:path';
import { serveSite, launch, until, startSoundServer } from '../tests/browser/harness.mjs';
import { drive } from './page_drive.mjs';
import { threadTimes, usedNs, isMain, chromiumProcesses } from './chromium_threads.mjs';

const site = path.resolve(process.argv[2]);
const kRounds = Number(process.argv[3] || 21);
// Longer than the verdict, a tune (2.3 s), the results and the context's rest after it.
const kWindowMs = 4000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const { server, url } = await serveSite(site);
const sound = await startSoundServer();
const { browser, userDataDir } = await launch(undefined, sound.env);
try {
  const page = await browser.newPage();
  await page.goto(url);
  const pupil = drive(page);
  await pupil.toMenu();

  // The cursor's blinks are counted (its three-argument puts), so that each window's figure can be
  // taken without them: the screens shown in a window, and how long, differ with the sound.
  await page.evaluate(() => {
    window.ptrevokBlinks = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (args.length === 3) window.ptrevokBlinks++;
      return put.apply(this, args);
    };
  });
  const blinks = () => page.evaluate(() => window.ptrevokBlinks);
  const mainMs = async (start) => {
    const renderer = chromiumProcesses(userDataDir).renderer;
    const blinksBefore = await blinks();
    const before = threadTimes(renderer);
    await start();
    await sleep(kWindowMs);
    return { ms: usedNs(before, threadTimes(renderer), isMain) / 1e6, blinks: (await blinks()) - blinksBefore };
  };
  // One problem, its last key inside the window; afterwards, the window must have held it all.
  const problem = async (on) => {
    await pupil.setSound(on);
    const from = await page.evaluate(() => Module.ptrevokPage.tones.length);
    await pupil.startMultiplication(1);
    const keys = await pupil.rightAnswer(1);
    for (const key of keys.slice(0, -1)) await page.keyboard.press(key);
    const measured = await mainMs(() => page.keyboard.press(keys.at(-1)));
    const { settled, state, tones } = await page.evaluate((f) => ({
      settled: Module.ptrevokPage.shown.settled && Module.ptrevokPage.shown.text.includes('PRACTICE AGAIN'),
      state: Module.ptrevokPage.audioState(),
      tones: Module.ptrevokPage.tones.slice(f).filter((t) => t.kind === 'tone'),
    }), from);
    if (!settled || (on && state !== 'suspended')) throw new Error('the window ended before the results and the rest');
    if (tones.length !== (on ? 4 : 0)) throw new Error(`${tones.length} tones in a problem with the sound ${on ? 'on' : 'off'}`);
    // A window of the results alone, where nothing but the cursor moves: what a blink costs.
    const still = await mainMs(async () => {});
    await pupil.practiceAgain();
    return { measured, tones, still };
  };
  const off = [], on = [], floor = [], blink = [];
  let tune = null;
  // A first round, not counted, warms the engine's compiled code and its audio output.
  for (let round = -1; round < kRounds; round++) {
    if (round === 0) off.length = on.length = floor.length = blink.length = 0;
    const silent = await problem(false);
    off.push(silent.measured);
    if (silent.still.blinks > 0) blink.push(silent.still.ms / silent.still.blinks);
    const played = await problem(true);
    on.push(played.measured);
    tune = tune || played.tones;
    floor.push(await mainMs(() => page.evaluate((tones) => {
      for (const tone of tones) Module.ptrevokPage.tone(tone.freq, tone.length, 0);
    }, tune)));
    await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  }
  const perBlink = median(blink);
  const unblinked = (measured) => measured.ms - measured.blinks * perBlink;
  const [onMs, offMs, floorMs] = [on, off, floor].map((figures) => figures.map(unblinked));
  const tuneMs = median(onMs) - median(offMs);
  const paired = median(onMs.map((ms, i) => ms - offMs[i]));
  const floorMedian = median(floorMs);
  console.log(`main-thread CPU a tune costs, medians of ${kRounds} interleaved windows of ${kWindowMs} ms, ` +
              `the cursor's blinks taken out (${perBlink.toFixed(2)} ms each): ${tuneMs.toFixed(2)} ms ` +
              `(a problem's last key to its results with the sound on ${median(onMs).toFixed(2)} ms, off ` +
              `${median(offMs).toFixed(2)} ms); the same tones scheduled ahead ${floorMedian.toFixed(2)} ms; ` +
              `ratio ${(tuneMs / floorMedian).toFixed(2)} (goal at most 1.5)`);
  console.log(`  the median of each round's difference: ${paired.toFixed(2)} ms; ratio ${(paired / floorMedian).toFixed(2)}`);
  const spread = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)}`;
  console.log(`  ranges: on ${spread(onMs)} ms, off ${spread(offMs)} ms, floor ${spread(floorMs)} ms; blinks in a window: ` +
              `on ${median(on.map((w) => w.blinks))}, off ${median(off.map((w) => w.blinks))}, floor ${median(floor.map((w) => w.blinks))}`);
} finally {
  await browser.close();
  server.close();
  sound.stop();
}
