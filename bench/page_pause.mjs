// The pauses after a verdict in each engine, against Chromium's: Addition, two problems; the
// first answered wrong at once, wrong again after 20 s, then right; the second wrong after 5 s,
// then right. Each pause runs from the verdict's screen to the next screen, in the page's own
// performance time, and the program's clock lag, from before the answer to the pause's end, says
// how long the tone held the program.
// Usage: node bench/page_pause.mjs SITE_DIR [ENGINES]   (ENGINES: "chromium firefox webkit")
// Needs what the page's test needs (scripts/browser_test.sh installs it).
import path from 'node:path';
import { serveSite, launch, until, waitForScreen, startSoundServer } from '../tests/browser/harness.mjs';
import { operand, inChild } from './page_drive.mjs';

const site = path.resolve(process.argv[2]);
const kSelf = new URL(import.meta.url).pathname;
// The tries: the wait before each answer (ms) and whether it is right.
const kTries = [[0, false], [20000, false], [0, true], [5000, false], [0, true]];

async function measure() {
  const { server, url } = await serveSite(site);
  const sound = await startSoundServer();
  const { browser } = await launch(undefined, sound.env);
  try {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.goto(url);
    await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
    // Every screen the program presents, as it presents it.
    await page.evaluate(() => {
      const presented = Module.ptrevokPage.presented;
      window.ptrevokScreens = [];
      Module.ptrevokPage.presented = (generation, text, lit, settled) => {
        window.ptrevokScreens.push({ at: performance.now(), generation, text, lag: Module.ptrevokPage.clockLag() });
        presented(generation, text, lit, settled);
      };
    });
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'Toggle Sound');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'HOW MANY PROBLEMS');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    const pauses = [];
    let problem = await waitForScreen(page, 'PROBLEM # 1', 'What is');
    for (const [waitMs, right] of kTries) {
      await new Promise((resolve) => setTimeout(resolve, waitMs));
      const { from, lag } = await page.evaluate(() => ({ from: window.ptrevokScreens.length, lag: Module.ptrevokPage.clockLag() }));
      const answer = right ? operand(problem.text, 10) + operand(problem.text, 11) : 0;
      const digits = String(answer);
      await page.keyboard.type([...digits].reverse().join(''));
      if (digits.length < 3) await page.keyboard.press('Enter');
      const verdict = right ? 'Correct' : 'Sorry';
      const pause = await until(page, (start, word, lagBefore) => {
        const screens = window.ptrevokScreens.slice(start);
        const shown = screens.findIndex((s) => s.text.includes(word));
        if (shown < 0) return null;
        const next = screens.slice(shown).find((s) => s.generation !== screens[shown].generation);
        return next && { ms: next.at - screens[shown].at, heldMs: next.lag - lagBefore };
      }, [from, verdict, lag], 60000);
      pauses.push({ waitMs, verdict, ...pause });
      if (right && pauses.length < kTries.length) problem = await waitForScreen(page, 'PROBLEM # 2', 'What is');
    }
    const version = browser.version ? await browser.version().catch(() => '') : '';
    return { pauses, version };
  } finally {
    await browser.close().catch(() => {});
    server.close();
    sound.stop();
  }
}

if (process.env.PTREVOK_PAUSE_CHILD) {
  console.log(JSON.stringify(await measure()));
  process.exit(0);
}

const engines = (process.argv[3] || 'chromium firefox webkit').split(/\s+/).filter(Boolean);
const results = {};
for (const engine of engines) {
  const { code, line } = await inChild(kSelf, [site], engine, 'PTREVOK_PAUSE_CHILD');
  if (code !== 0) {
    console.log(`${engine}: failed`);
    continue;
  }
  results[engine] = JSON.parse(line);
}
const base = results.chromium;
for (const [engine, { pauses, version }] of Object.entries(results)) {
  console.log(`${engine}${version ? ' (' + version + ')' : ''}:`);
  pauses.forEach((pause, i) => {
    const against = base && engine !== 'chromium'
      ? `, ${((pause.ms / base.pauses[i].ms - 1) * 100).toFixed(2)} % from Chromium's` : '';
    console.log(`  after "${pause.verdict}" (answered ${pause.waitMs / 1000} s after the screen): ` +
                `${pause.ms.toFixed(1)} ms, the clock held ${pause.heldMs.toFixed(1)} ms${against}`);
  });
}
