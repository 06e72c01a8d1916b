// The main-thread CPU one four-tone tune costs the page, against its floor: the same four tones
// scheduled ahead in one go. Headless Chromium, the renderer's main thread read from /proc.
// Each figure is a quiet window of kWindowMs with no driver traffic in it, so the driver's polling
// is in none of them. A Multiplication problem is answered right but for its last key; the window
// opens as that key is sent, and holds the verdict, the tune and the results; the same with the
// sound off holds all but the tune. The floor's window opens as the tones are scheduled. Rounds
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

  const mainMs = async (start) => {
    const renderer = chromiumProcesses(userDataDir).renderer;
    const before = threadTimes(renderer);
    await start();
    await sleep(kWindowMs);
    return usedNs(before, threadTimes(renderer), isMain) / 1e6;
  };
  // One problem, its last key inside the window; afterwards, the window must have held it all.
  const problem = async (on) => {
    await pupil.setSound(on);
    const from = await page.evaluate(() => Module.ptrevokPage.tones.length);
    await pupil.startMultiplication(1);
    const keys = await pupil.rightAnswer(1);
    for (const key of keys.slice(0, -1)) await page.keyboard.press(key);
    const ms = await mainMs(() => page.keyboard.press(keys.at(-1)));
    const { settled, state, tones } = await page.evaluate((f) => ({
      settled: Module.ptrevokPage.shown.settled && Module.ptrevokPage.shown.text.includes('PRACTICE AGAIN'),
      state: Module.ptrevokPage.audioState(),
      tones: Module.ptrevokPage.tones.slice(f).filter((t) => t.kind === 'tone'),
    }), from);
    if (!settled || (on && state !== 'suspended')) throw new Error('the window ended before the results and the rest');
    if (tones.length !== (on ? 4 : 0)) throw new Error(`${tones.length} tones in a problem with the sound ${on ? 'on' : 'off'}`);
    await pupil.practiceAgain();
    return { ms, tones };
  };
  const off = [], on = [], floor = [];
  let tune = null;
  for (let round = 0; round < kRounds; round++) {
    off.push((await problem(false)).ms);
    const played = await problem(true);
    on.push(played.ms);
    tune = tune || played.tones;
    floor.push(await mainMs(() => page.evaluate((tones) => {
      for (const tone of tones) Module.ptrevokPage.tone(tone.freq, tone.length, 0);
    }, tune)));
    await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  }
  const tuneMs = median(on) - median(off);
  console.log(`main-thread CPU a tune costs, medians of ${kRounds} interleaved windows of ${kWindowMs} ms: ` +
              `${tuneMs.toFixed(2)} ms (a problem's last key to its results with the sound on ` +
              `${median(on).toFixed(2)} ms, off ${median(off).toFixed(2)} ms); the same tones scheduled ahead ` +
              `${median(floor).toFixed(2)} ms; ratio ${(tuneMs / median(floor)).toFixed(2)} (goal at most 1.5)`);
  const spread = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)}`;
  console.log(`  ranges: on ${spread(on)} ms, off ${spread(off)} ms, floor ${spread(floor)} ms`);
} finally {
  await browser.close();
  server.close();
  sound.stop();
}
