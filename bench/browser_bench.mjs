// Figures of the page in headless Chromium: bytes transferred, navigation to the title's first
// frame, renderer CPU and animation frames while the program waits for a key, and memory.
// Usage: node bench/browser_bench.mjs SITE_DIR (bench/browser.sh builds the page and runs this)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveSite, launch, waitForScreen } from '../tests/browser/harness.mjs';

const site = path.resolve(process.argv[2]);
const kLoads = 9;
const kIdleSeconds = 10;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const files = ['index.html', 'ptrevok.js', 'ptrevok.wasm'];
const raw = files.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
const gzip = files.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length, 0);

const { server, url } = await serveSite(site);
const { browser, userDataDir } = await launch();
try {
  const page = await browser.newPage();
  // Counts animation frames the page asks for.
  await page.evaluateOnNewDocument(() => {
    window.ptrevokAnimationFrames = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => { window.ptrevokAnimationFrames++; return request(callback); };
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  let transferred = 0;
  cdp.on('Network.loadingFinished', (event) => { transferred += event.encodedDataLength; });

  const firstFrames = [];
  for (let i = 0; i < kLoads; i++) {
    transferred = 0;
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.ptrevokPage && Module.ptrevokPage.firstFrameMs !== null);
    firstFrames.push(await page.evaluate(() => Module.ptrevokPage.firstFrameMs));
  }
  const lastTransfer = transferred;

  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  // Renderer CPU and animation frames over the idle time on the screen shown now.
  let after;
  const idle = async () => {
    const framesBefore = await page.evaluate(() => window.ptrevokAnimationFrames);
    const before = await metric();
    const started = Date.now();
    await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));  // the measured idle time
    after = await metric();
    const elapsed = (Date.now() - started) / 1000;
    const frames = (await page.evaluate(() => window.ptrevokAnimationFrames)) - framesBefore;
    return `${((after.TaskDuration - before.TaskDuration) / elapsed * 100).toFixed(3)} % of a core over ${elapsed.toFixed(1)} s, animation frames requested: ${frames}`;
  };
  // A typed line's prompt, where the cursor blinks, and the menu, where nothing moves.
  await waitForScreen(page, 'text.includes("WOULD YOU LIKE INSTRUCTIONS")');
  const atPrompt = await idle();
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("PRESS THE ENTER KEY")');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("Toggle Sound")');
  const atMenu = await idle();
  const wasm = await page.evaluate(() => Module.ptrevokPage.memoryBytes());
  const memory = wasm + after.JSHeapUsedSize;

  const kb = (n) => (n / 1024).toFixed(1) + ' KB';
  console.log(`transfer size:       ${kb(raw)} (goal < 400 KB), gzip -9 ${kb(gzip)} (goal < 150 KB); on the wire ${kb(lastTransfer)}`);
  console.log(`first title frame:   median ${median(firstFrames).toFixed(1)} ms of ${kLoads} loads (goal < 300 ms); all: ${firstFrames.map((v) => v.toFixed(0)).join(' ')}`);
  console.log(`idle renderer CPU (goal < 0.5 %, no animation frames):`);
  console.log(`  at a typed line's prompt (cursor blinking): ${atPrompt}`);
  console.log(`  at the menu:                                ${atMenu}`);
  console.log(`memory:              wasm ${kb(wasm)} + JS heap ${kb(after.JSHeapUsedSize)} = ${(memory / 1048576).toFixed(1)} MB (goal < 32 MB)`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
