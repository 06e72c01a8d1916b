// The page in Debian's headless Chromium: a whole run typed as a pupil types it, the canvas of
// the title, the menu and the results table against the native rasteriser's frames, the tones
// as scheduled on the audio clock, a fresh run after the end, and PTREVOK.CFG across a reload.
// Usage: node page_test.mjs SITE_DIR EXPECTED_FRAMES_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { serveSite, launch, waitForScreen } from './harness.mjs';

const [site, framesDir] = process.argv.slice(2).map((p) => path.resolve(p));
const kWidth = 640, kHeight = 350;

// The canvas's pixels and what it shows, taken together.
async function canvasNow(page) {
  const { data, shown } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const bytes = canvas.getContext('2d').getImageData(0, 0, 640, 350).data;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return { data: btoa(binary), shown: Module.ptrevokPage.shown };
  });
  return { pixels: Buffer.from(data, 'base64'), shown };
}

async function expectFrame(page, name) {
  const { pixels, shown } = await canvasNow(page);
  const expected = fs.readFileSync(path.join(framesDir, `${name}${shown.lit ? '-lit' : ''}.rgba`));
  assert.equal(pixels.length, expected.length);
  if (!pixels.equals(expected)) {
    let first = 0;
    while (pixels[first] === expected[first]) first++;
    const pixel = first >> 2;
    assert.fail(`the ${name} differs from the native frame first at x=${pixel % kWidth} ` +
                `y=${Math.floor(pixel / kWidth)}`);
  }
  return pixels;
}

// Rows holding a horizontal rule: a run of at least `length` pixels of one colour that is
// neither the backdrop's (the top left pixel's) nor black.
function ruleRows(pixels, length = 200) {
  const colour = (x, y) => pixels.readUInt32BE((y * kWidth + x) * 4);
  const backdrop = colour(0, 0), black = 0x000000ff;
  const rows = [];
  for (let y = 0; y < kHeight; y++) {
    for (let x = 0, run = 1; x < kWidth - 1; x++) {
      run = colour(x, y) === colour(x + 1, y) ? run + 1 : 1;
      if (run >= length && colour(x, y) !== backdrop && colour(x, y) !== black) {
        rows.push(y);
        break;
      }
    }
  }
  return rows;
}

function operand(text, row) {
  return Number(text.split('\n')[row - 1].slice(30, 44).trim().split(/\s+/).pop());
}

async function wholeRun(page) {
  await waitForScreen(page, 'text.includes("Dovrin-Sute Presents")');
  await expectFrame(page, 'title');
  await waitForScreen(page, 'text.includes("WOULD YOU LIKE INSTRUCTIONS")');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("PRESS THE ENTER KEY FOR THE MAIN MENU")');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("Toggle Sound")');
  const menu = await expectFrame(page, 'menu');
  // The light bar follows the arrows: Down moves it off Addition, Up brings it back.
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => Module.ptrevokPage.shown.settled);
  assert.ok(!(await canvasNow(page)).pixels.equals(menu), 'the light bar did not move');
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction(() => Module.ptrevokPage.shown.settled);
  await expectFrame(page, 'menu');
  await page.keyboard.press('Enter');

  await waitForScreen(page, 'text.includes("HOW MANY PROBLEMS")');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  const problem = await waitForScreen(page, 'text.includes("What is")');
  const sum = operand(problem.text, 10) + operand(problem.text, 11);
  const tonesBefore = await page.evaluate(() => Module.ptrevokPage.tones.length);
  // A wrong try, then the sum by column entry: units first.
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("Sorry")');
  const digits = String(sum);
  await page.keyboard.type([...digits].reverse().join(''));
  if (digits.length < 3) await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("PRACTICE AGAIN")');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');

  await waitForScreen(page, 'text.includes("RESULTS") && text.includes("Press the <Enter/Return> key")');
  const results = await expectFrame(page, 'results');
  assert.ok(ruleRows(results).length >= 2, 'the results table has no pixel rules');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.toUpperCase().includes("QUIT")');
  await page.keyboard.type('y');
  await page.waitForFunction(() => Module.ptrevokPage.ended, { timeout: 20000 });
  const last = await page.evaluate(() => ({
    text: Module.ptrevokPage.shown.text,
    line: document.getElementById('ended').hidden ? '' : document.getElementById('ended').textContent,
  }));
  assert.match(last.text, /Thank-You for using/, 'the farewell stays on the canvas');
  assert.equal(last.line, 'The program has ended. Press a key to start again.');
  return page.evaluate((from) => Module.ptrevokPage.tones.slice(from), tonesBefore);
}

// Each tone as the PC's timer makes it: 1193180 / a whole divisor Hz, a whole number of fast-timer
// periods long, and back to back with the one before when queued while it sounded.
function checkTones(tones) {
  assert.ok(tones.length >= 1, 'the wrong answer sounded no tone');
  for (const [i, tone] of tones.entries()) {
    if (tone.freq > 0) {
      const divisor = 1193180 / tone.freq;
      assert.ok(Math.abs(divisor - Math.round(divisor)) < 1e-6, `tone ${i}: ${tone.freq} Hz`);
    }
    const periods = tone.length * 1193180 / 2048;
    assert.ok(Math.abs(periods - Math.round(periods)) < 1e-6, `tone ${i}: ${tone.length} s`);
    if (i > 0) assert.ok(tone.start >= tones[i - 1].start + tones[i - 1].length - 1e-9, `tone ${i} overlaps`);
  }
}

const { server, url } = await serveSite(site);
const { browser, userDataDir } = await launch();
let failed = false;
try {
  const page = await browser.newPage();
  page.on('pageerror', (error) => { failed = true; console.error('page error:', error.message); });
  await page.goto(url);
  assert.equal(await page.title(), 'Pila Trevok: an arithmetic drill');
  checkTones(await wholeRun(page));
  console.log('ok: a whole run, its frames and its tones');

  // A key starts a fresh run, from the title.
  await page.keyboard.press('Space');
  await waitForScreen(page, 'text.includes("Dovrin-Sute Presents")');
  assert.equal(await page.evaluate(() => Module.ptrevokPage.runs), 2);
  assert.ok(await page.evaluate(() => document.getElementById('ended').hidden));
  console.log('ok: a fresh run after a key');

  // The default configuration was created; the teacher's choice survives a reload.
  const readConfig = () => page.evaluate(() => FS.readFile('/save/PTREVOK.CFG', { encoding: 'utf8' }));
  assert.equal(await readConfig(), ' 2 \r\n');
  await page.evaluate(() => { document.querySelector('details').open = true; });
  await page.click('[data-entry-style="1"]');
  await page.waitForFunction(() => document.getElementById('chosen').textContent !== '');
  // IndexedDB writes are asynchronous: reload only once the file is there.
  await page.waitForFunction(() => new Promise((resolve) => {
    const request = indexedDB.open('/save');
    request.onsuccess = () => {
      const get = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/PTREVOK.CFG');
      get.onsuccess = () => resolve(!!get.result && get.result.contents && get.result.contents[1] === 49);
      get.onerror = () => resolve(false);
    };
    request.onerror = () => resolve(false);
  }));
  await page.reload();
  await waitForScreen(page, 'text.includes("WOULD YOU LIKE INSTRUCTIONS")');
  assert.equal(await readConfig(), ' 1 \r\n');
  console.log('ok: PTREVOK.CFG kept across a reload');
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
