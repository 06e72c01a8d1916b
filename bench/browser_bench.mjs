// Figures of the page in headless Chromium: the site's size, navigation to the title's first
// frame (first visit and from the service worker), the CPU of the renderer's thread and of the
// audio threads (the renderer's and the audio service's) at a still menu before any tone and
// after tones, tunes on the audio clock (gaps, waits,
// the first tone's latency after a rest), and memory. (The CPU a tune costs: page_tune_cpu.mjs.)
// Usage: node bench/browser_bench.mjs SITE_DIR (bench/browser.sh builds the page and runs this)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveSite, launch, until, waitForScreen, startSoundServer } from '../tests/browser/harness.mjs';
import { drive } from './page_drive.mjs';
import { threadTimes, usedNs, isMain, isAudio, chromiumProcesses } from './chromium_threads.mjs';

const site = path.resolve(process.argv[2]);
const kLoads = 9;
// A still screen is measured over several windows and each figure is their median: now and then
// the engine collects or optimises for a moment, whatever the page does.
const kWindows = 6;
const kWindowSeconds = 5;
const kTuneRuns = 3;
const kTunesPerRun = 12;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (n) => (n / 1024).toFixed(1) + ' KB';

const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile());
const raw = files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
const gzip = files.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length, 0);

const { server, url } = await serveSite(site);
const sound = await startSoundServer();
const { browser, userDataDir } = await launch(undefined, sound.env);
try {
  // First visits, each in a fresh context, then visits answered by the service worker.
  const firstVisits = [];
  for (let i = 0; i < kLoads; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(url);
    firstVisits.push(await until(page, () => Module.ptrevokPage.firstFrameMs));
    await context.close();
  }
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.ptrevokAnimationFrames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => { window.ptrevokAnimationFrames++; return request(callback); };
  });
  await page.goto(url);
  await until(page, () => navigator.serviceWorker.controller !== null);
  const keptVisits = [];
  for (let i = 0; i < kLoads; i++) {
    await page.reload();
    keptVisits.push(await until(page, () => Module.ptrevokPage.firstFrameMs));
  }

  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.setBypassServiceWorker', { bypass: true });
  const uncachedReloads = [];
  for (let i = 0; i < kLoads; i++) {
    await page.reload();
    uncachedReloads.push(await until(page, () => Module.ptrevokPage.firstFrameMs));
  }
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
  await cdp.send('Network.setBypassServiceWorker', { bypass: false });
  await page.reload();
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  // Renderer tasks, renderer and audio service threads, and animation frames over the idle time.
  let after;
  const measureWindow = async () => {
    const processes = chromiumProcesses(userDataDir);
    const framesBefore = await page.evaluate(() => window.ptrevokAnimationFrames);
    const before = await metric();
    const rendererBefore = threadTimes(processes.renderer), audioBefore = threadTimes(processes.audio);
    const started = Date.now();
    await new Promise((resolve) => setTimeout(resolve, kWindowSeconds * 1000));  // the measured time
    const rendererAfter = threadTimes(processes.renderer), audioAfter = threadTimes(processes.audio);
    after = await metric();
    const elapsed = (Date.now() - started) / 1000;
    const frames = (await page.evaluate(() => window.ptrevokAnimationFrames)) - framesBefore;
    const share = (ns) => ns / 1e9 / elapsed * 100;
    return {
      tasks: (after.TaskDuration - before.TaskDuration) / elapsed * 100,
      renderer: share(usedNs(rendererBefore, rendererAfter, isMain)),
      audio: share(usedNs(rendererBefore, rendererAfter, isAudio) + usedNs(audioBefore, audioAfter)),
      others: share(usedNs(rendererBefore, rendererAfter, (name) => !isMain(name) && !isAudio(name))),
      audioProcesses: processes.audio.length,
      frames,
      elapsed,
    };
  };
  const idle = async () => {
    const windows = [];
    for (let i = 0; i < kWindows; i++) windows.push(await measureWindow());
    const figure = (name) => median(windows.map((w) => w[name]));
    const threads = windows.map((w) => w.renderer + w.audio);
    return {
      tasks: figure('tasks'), renderer: figure('renderer'), audio: figure('audio'), others: figure('others'),
      threads: median(threads), threadsLow: Math.min(...threads), threadsHigh: Math.max(...threads),
      audioProcesses: windows[0].audioProcesses,
      frames: windows.reduce((sum, w) => sum + w.frames, 0),
      elapsed: windows.reduce((sum, w) => sum + w.elapsed, 0),
    };
  };
  const describe = (m) => `renderer thread ${m.renderer.toFixed(3)} % (its tasks ${m.tasks.toFixed(3)} %), ` +
    `audio threads ${m.audio.toFixed(3)} %, together ${m.threads.toFixed(3)} % of a core ` +
    `(windows ${m.threadsLow.toFixed(3)} to ${m.threadsHigh.toFixed(3)} %); the engine's workers ` +
    `${m.others.toFixed(3)} %; animation frames ${m.frames}`;

  // A typed line's prompt, where the cursor blinks; then the menu, where nothing moves, first
  // after a Multiplication problem answered right with the sound as it starts (no tone), then
  // after the same with the sound on, tunes and all.
  // Multiplication from the menu, each problem answered right, back to the menu; the tunes' tones.
  const pupil = drive(page);
  const multiplication = async (problems) => {
    const from = await page.evaluate(() => Module.ptrevokPage.tones.length);
    await pupil.startMultiplication(problems);
    for (let problem = 1; problem <= problems; problem++) await pupil.answer(problem);
    await pupil.practiceAgain();
    await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
    return (await page.evaluate((f) => Module.ptrevokPage.tones.slice(f), from)).filter((t) => t.kind === 'tone');
  };

  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  const atPrompt = await idle();
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  const silent = await multiplication(1);
  const menuBefore = await idle();

  await pupil.setSound(true);
  const tunes = [];
  for (let run = 0; run < kTuneRuns; run++) {
    const tones = await multiplication(kTunesPerRun);
    for (let i = 0; i + 4 <= tones.length; i += 4) tunes.push(tones.slice(i, i + 4));
  }
  const menuAfter = await idle();
  // For comparison, the same menu with the context kept running in silence.
  await page.evaluate(() => Module.ptrevokPage.tone(0, 3600));
  await until(page, () => Module.ptrevokPage.audioState() === 'running');
  const menuRunning = await idle();
  await page.evaluate(() => Module.ptrevokPage.silence());

  const gaps = [], waits = [], latencies = [];
  for (const tune of tunes) {
    for (let i = 1; i < tune.length; i++) gaps.push((tune[i].start - tune[i - 1].start - tune[i - 1].length) * 1000);
    for (let i = 2; i < tune.length; i++) waits.push(tune[i].queuedAt - (tune[i - 2].clockStart + tune[i - 2].length * 1000));
    if (typeof tune[0].latencyMs === 'number') latencies.push(tune[0].latencyMs);
  }
  const wasm = await page.evaluate(() => Module.ptrevokPage.memoryBytes());
  const memory = wasm + after.JSHeapUsedSize;

  console.log(`site (${files.length} files): ${kb(raw)} (goal < 450 KB), gzip -9 ${kb(gzip)} (goal < 80 KB)`);
  console.log(`first title frame, first visit: median ${median(firstVisits).toFixed(1)} ms of ${kLoads} (goal < 300 ms); all: ${firstVisits.map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`first title frame, reloaded with no cache and no service worker: median ${median(uncachedReloads).toFixed(1)} ms of ${kLoads}; all: ${uncachedReloads.map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`first title frame, kept by the service worker: median ${median(keptVisits).toFixed(1)} ms of ${kLoads}; all: ${keptVisits.map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`idle CPU, medians of ${kWindows} windows of ${kWindowSeconds} s:`);
  console.log(`  at a typed line's prompt (cursor blinking): ${describe(atPrompt)}`);
  console.log(`  at the menu before any tone (${silent.length} sounded): ${describe(menuBefore)}`);
  console.log(`  at the menu after ${tunes.length} tunes:              ${describe(menuAfter)}`);
  console.log(`  at the menu, the context running in silence: ${describe(menuRunning)}`);
  console.log(`  renderer and audio threads after tones ${menuAfter.threads.toFixed(3)} % against ` +
              `${menuBefore.threads.toFixed(3)} % before any tone (goal: at most 10 % more): ` +
              `${menuAfter.threads <= 1.1 * menuBefore.threads ? 'met' : 'NOT met'}`);
  const worst = (values) => Math.max(...values.map(Math.abs));
  console.log(`tunes: ${tunes.length} in ${kTuneRuns} runs; gaps over 0.5 ms: ${gaps.filter((g) => Math.abs(g) > 0.5).length} ` +
              `of ${gaps.length} (largest ${worst(gaps).toFixed(3)} ms)`);
  console.log(`  waits released from the end of the tone before: median ${median(waits).toFixed(2)} ms, ` +
              `largest ${worst(waits).toFixed(2)} ms, over 2 ms: ${waits.filter((w) => Math.abs(w) > 2).length} of ${waits.length}`);
  console.log(`  a tune's first tone, queued to heard: median ${median(latencies).toFixed(1)} ms, ` +
              `${Math.min(...latencies).toFixed(1)} to ${Math.max(...latencies).toFixed(1)} ms`);
  console.log(`memory: wasm ${kb(wasm)} + JS heap ${kb(after.JSHeapUsedSize)} = ${(memory / 1048576).toFixed(1)} MB (goal < 32 MB)`);
} finally {
  await browser.close();
  server.close();
  sound.stop();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
