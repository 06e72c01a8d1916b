// The page on the devices pupils have, in headless Chromium (its DevTools protocol emulates touch,
// zoom, the user's font size and less motion): the on-screen keys come back on a convertible,
// every label fits its key on landscape phones, zoom never makes the screen smaller and the text
// follows the user's font size, and less motion stills the cursor.
// Usage: node page_devices_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { serveSite, launch, until, waitForScreen, startSoundServer } from './harness.mjs';

const [site] = process.argv.slice(2).map((p) => path.resolve(p));

// A page of its own browser context that fails the case on any error or warning.
async function openPage(browser, url, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (['error', 'warn', 'warning'].includes(message.type())) page.problems.push(`console: ${message.text()}`);
  });
  await page.emulate({
    userAgent: await browser.userAgent(),
    viewport: { deviceScaleFactor: 1, isMobile: false, hasTouch: false, ...viewport },
  });
  if (url) await page.goto(url);
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.problems, []);
  await page.browserContext().close();
}

const keysShown = (page) => page.$eval('#keys', (keys) => keys.getClientRects().length > 0);

// A convertible: a laptop's keyboard and mouse, then folded into a tablet; a touch screen beside
// a keyboard.
async function keysComeBack(browser, url) {
  const page = await openPage(browser, url, { width: 1280, height: 800 });
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.ok(!await keysShown(page), 'keys shown for a mouse');
  await page.keyboard.press('n');
  // Folded: the pointer turns coarse, and the keys come back though a key was typed.
  const client = await page.createCDPSession();
  await client.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await client.send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' });
  // (The page hears of it with the next frame.)
  await until(page, () => document.getElementById('keys').getClientRects().length > 0).catch(() => {
    assert.fail('the keys did not come back when the pointer turned coarse');
  });
  // A key typed hides them (Backspace takes the N back); a tap on the screen brings them back.
  await page.keyboard.press('Backspace');
  assert.ok(!await keysShown(page), 'a typed key left the keys shown');
  const box = await (await page.$('#screen')).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  assert.ok(await keysShown(page), 'the keys did not come back when the screen was tapped');
  // And they work: N and Enter answer the question.
  await (await page.$('#keys [aria-label="N"]')).tap();
  await (await page.$('#keys [aria-label="Enter"]')).tap();
  await waitForScreen(page, 'Toggle Sound');
  // Unfolded again: a mouse, and no keys.
  await client.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await until(page, () => document.getElementById('keys').getClientRects().length === 0).catch(() => {
    assert.fail('the keys stayed for a mouse');
  });
  await closePage(page);
}

// Each key's label within its key, and nothing wider than the window, on phones lying down.
async function labelsFit(browser, url) {
  for (const [width, height] of [[667, 375], [740, 360], [844, 390], [915, 412]]) {
    const page = await openPage(browser, url, { width, height, isMobile: true, hasTouch: true });
    await waitForScreen(page, 'Dovrin-Sute Presents');
    const fit = await page.evaluate(() => ({
      scroll: document.scrollingElement.scrollWidth,
      keys: [...document.querySelectorAll('#keys button')].map((key) => {
        // The label's own width, measured by a range over the key's text.
        const range = document.createRange();
        range.selectNodeContents(key);
        const label = range.getBoundingClientRect();
        const box = key.getBoundingClientRect();
        return { name: key.getAttribute('aria-label'), left: label.left - box.left, right: box.right - label.right };
      }),
    }));
    const where = `${width} x ${height}`;
    assert.ok(fit.scroll <= width, `${where}: the page scrolls sideways by ${fit.scroll - width} px`);
    for (const key of fit.keys) {
      // The key's border is 1 px: the label must stand inside it.
      assert.ok(key.left >= 1 && key.right >= 1, `${where}: the label of ${key.name} is wider than its key ` +
        `(${key.left.toFixed(1)}, ${key.right.toFixed(1)})`);
    }
    await closePage(page);
  }
}

// Browser zoom at z on a window of W x H device pixels: a viewport of W / z x H / z CSS pixels at
// z device pixels each. At no step of the browser's zoom does the screen get fewer device pixels
// than at 100 % (text under a screen that has the height would take more of it at each step);
// at 100 % the help is in view, and at 200 % and 400 % it stands below the screen, a scroll away.
async function zoom(browser, url) {
  for (const [width, height] of [[1280, 800], [1366, 768], [1920, 1080]]) {
    let atFull = 0;
    for (const z of [1, 1.1, 1.25, 1.5, 1.75, 2, 3, 4]) {
      const viewport = { width: Math.round(width / z), height: Math.round(height / z), deviceScaleFactor: z };
      const page = await openPage(browser, url, viewport);
      await waitForScreen(page, 'Dovrin-Sute Presents');
      const box = await page.evaluate(() => {
        const screen = document.getElementById('screen').getBoundingClientRect();
        const help = document.getElementById('help').getBoundingClientRect();
        const main = document.getElementById('page');
        return { width: screen.width, bottom: screen.bottom, helpTop: help.top, scrolls: main.scrollHeight > main.clientHeight };
      });
      const where = `${width} x ${height} at ${Math.round(z * 100)} %`;
      const devicePixels = box.width * z;
      if (z === 1) atFull = devicePixels;
      // The emulated window is a whole number of CSS pixels, up to half of one off its height;
      // half a CSS pixel more for the layout's rounding, where the help's room would cost tens.
      const rounded = atFull * Math.min(1, (viewport.height * z) / height, (viewport.width * z) / width);
      assert.ok(devicePixels >= rounded - z / 2, `${where}: the screen is ${devicePixels.toFixed(0)} device pixels ` +
        `wide, ${atFull.toFixed(0)} at 100 %`);
      if (z === 1) assert.ok(!box.scrolls, `${where}: the page scrolls`);
      if (z >= 2) assert.ok(box.helpTop >= box.bottom && box.scrolls, `${where}: the help is not below the screen`);
      await closePage(page);
    }
  }
}

// The page's text at the pupil's own font size: 15 px of the usual 16, 22.5 px of 24.
async function fontSize(browser, url) {
  const page = await openPage(browser, url, { width: 1280, height: 1024 });
  const client = await page.createCDPSession();
  for (const [standard, expected] of [[16, '15px'], [24, '22.5px']]) {
    await client.send('Page.setFontSizes', { fontSizes: { standard } });
    await page.reload();
    await waitForScreen(page, 'Dovrin-Sute Presents');
    assert.equal(await page.$eval('#help', (help) => getComputedStyle(help).fontSize), expected);
  }
  await closePage(page);
}

// Less motion: the cursor stands lit through its timer's beats; without, it blinks.
async function stillCursor(browser, url) {
  for (const reduce of [true, false]) {
    const page = await openPage(browser, url, { width: 1280, height: 1024 });
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduce ? 'reduce' : 'no-preference' }]);
    await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
    const states = await until(page, () => {
      const seen = window.ptrevokLit = window.ptrevokLit || { beats: Module.ptrevokPage.blinks, lit: new Set() };
      seen.lit.add(Module.ptrevokPage.shown.lit);
      return Module.ptrevokPage.blinks >= seen.beats + 4 && [...seen.lit];
    });
    assert.deepEqual(states.sort(), reduce ? [true] : [false, true], reduce ? 'the cursor blinked' : 'the cursor stood still');
    await closePage(page);
  }
}

const cases = [
  ['the on-screen keys come back when the pointer turns coarse or the screen is tapped', keysComeBack],
  ['every label fits its key on phones lying down', labelsFit],
  ['zoom never makes the screen smaller; the help gives way', zoom],
  ['the text follows the pupil\'s font size', fontSize],
  ['less motion: the cursor stands still', stillCursor],
];

let failures = 0;
const { server, url, missing } = await serveSite(site);
const sound = await startSoundServer();
for (const [name, run] of cases) {
  if (!name.includes(process.env.PTREVOK_CASES || '')) continue;
  const began = Date.now();
  const launched = await launch(undefined, sound.env);
  try {
    await run(launched.browser, url);
    console.log(`ok: ${name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failures++;
    console.error(`FAILED: ${name}\n`, error);
  } finally {
    await launched.browser.close().catch(() => {});
    fs.rmSync(launched.userDataDir, { recursive: true, force: true });
  }
}
server.close();
sound.stop();
if (missing.length > 0) {
  failures++;
  console.error('FAILED: requests answered 404:', missing);
}
process.exit(failures > 0 ? 1 : 0);
