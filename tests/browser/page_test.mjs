// The page in a headless browser (Chromium, Firefox ESR or WebKitGTK: PTREVOK_ENGINE), playing into a sound
// server of the test's own, under its Content-Security-Policy: a whole run typed as
// a pupil types it (the canvas against the native rasteriser's frames, the live region's words,
// the tones, the real last screen), the page's own controls, touch, its fit at the usual sizes,
// what a screen reader hears, controls a finger can hit, focus that is never lost,
// PTREVOK.CFG across copies, tabs, missing storage and cleared site data, with the note on when
// a choice holds, opened from disk, a held key and keys beyond the buffer, tunes and waits on the
// audio clock, the audio context at rest, the speaker's readings good and bad, a context stopped
// behind the page's back, offline after one visit and an update. A check the engine's driver
// cannot make is skipped, by name.
// Usage: node page_test.mjs SITE_DIR EXPECTED_FRAMES_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync, spawn } from 'node:child_process';
import { serveSite, launch, until, waitForScreen, startSoundServer, engine, lacks } from './harness.mjs';
import { recordSink, findSounds, checkSounds, checkPause } from './recording.mjs';

const [site, framesDir] = process.argv.slice(2).map((p) => path.resolve(p));
const kWidth = 640, kHeight = 350;
const kSelf = new URL(import.meta.url).pathname;
const kRoot = path.resolve(path.dirname(kSelf), '../..');

// A page of its own browser context (its own storage and service workers) that fails the test on
// any error or breach of the page's policy. Touch is emulated where asked.
async function openPage(browser, url, { width = 1024, height = 860, touch = false, context } = {}) {
  context = context || await browser.createBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (['error', 'warn', 'warning'].includes(message.type())) page.problems.push(`console ${message.type()}: ${message.text()}`);
  });
  await page.evaluateOnNewDocument(() => {
    window.ptrevokViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.ptrevokViolations.push(event.violatedDirective);
    });
  });
  await page.emulate({
    userAgent: await browser.userAgent(),
    viewport: { width, height, deviceScaleFactor: 1, isMobile: touch, hasTouch: touch },
  });
  if (url) await page.goto(url);
  return page;
}

async function closePage(page) {
  if (!page.url().startsWith('file:')) {
    // (Where the driver cannot watch a page from its start, the engine's own messages say it.)
    const violations = (await page.evaluate(() => window.ptrevokViolations)) || [];
    assert.deepEqual(violations, [], 'the page broke its Content-Security-Policy');
    // Where the driver passes on no console messages, the page's own are recorded in it.
    if (lacks('console')) page.problems.push(...await page.evaluate(() => window.ptrevokConsole || []));
  }
  assert.deepEqual(page.problems, []);
  await page.browserContext().close();
}

const shown = (page) => page.evaluate(() => Module.ptrevokPage.shown);
const said = (page) => page.evaluate(() => Module.ptrevokPage.said);
const settledAgain = (page, generation) => until(page, (g) => {
  const now = Module.ptrevokPage.shown;
  return now.generation !== g && now.settled;
}, [generation]);

// The canvas's pixels and what it shows, taken together.
async function canvasNow(page) {
  const { data, shown } = await page.evaluate(() => {
    // Read through a copy made for reading, so that the engine has no cause to warn the page
    // about canvas readbacks that are the test's own.
    const copy = Object.assign(document.createElement('canvas'), { width: 640, height: 350 });
    const reader = copy.getContext('2d', { willReadFrequently: true });
    reader.drawImage(document.getElementById('screen'), 0, 0);
    const bytes = reader.getImageData(0, 0, 640, 350).data;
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

// Digits of a column-entry answer: units first, Enter unless three digits ended it.
async function typeColumnAnswer(page, answer) {
  const digits = String(answer);
  await page.keyboard.type([...digits].reverse().join(''));
  if (digits.length < 3) await page.keyboard.press('Enter');
}

async function toMenu(page) {
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  return waitForScreen(page, 'Toggle Sound');
}

// Moves the light bar from `from` to `to` and chooses that entry.
async function choose(page, from, to) {
  for (let entry = from; entry !== to; entry += Math.sign(to - from)) {
    const before = (await shown(page)).generation;
    await page.keyboard.press(to > from ? 'ArrowDown' : 'ArrowUp');
    await settledAgain(page, before);
  }
  await page.keyboard.press('Enter');
}

// Each tone as the PC's timer makes it: 1193180 / a whole divisor Hz, a whole number of fast-timer
// periods long, and never before the one before it ends.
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

// What the run's sound server played, recorded from before the browser started (a stream that
// joins the server as a tone starts can cost an engine's output a moment): the buzz of the wrong
// answer and the right answer's tune, each there, at its pitch and of its length, and the pause
// of 180 ticks between them. WebKitGTK's output itself loses tens of ms of a sound that follows
// silence now and then beside busy processes (its stream to the sound server stalls and is caught
// up by dropping samples): 5 buzzes of 39 in 13 sessions at a load average of 10, 7-48 ms short,
// 62 ms in one clean-clone run of ./test; none of 27 quietly; never a tone inside a tune. There a
// run's first sound may be 150 ms short, so a tone missing or cut by more fails, and the tune's
// others and its end are held to the tenth of a tick as in the other engines.
const kFirstShortMs = engine === 'webkit' ? 150 : undefined;
async function checkHeard(page, recording, tonesBefore) {
  await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  const sounds = findSounds(await recording.stop());
  const tones = (await page.evaluate((from) => Module.ptrevokPage.tones.slice(from), tonesBefore)).filter((tone) => tone.freq > 0);
  assert.equal(tones.length, 5, 'a buzz and a tune of four tones');
  const heard = checkSounds(sounds, tones, assert, kFirstShortMs);
  const pauseMs = checkPause(heard[0], heard[1], 180, tones[1].heldMs || 0, assert);
  console.log(`heard: ${heard.map((sound) => `${sound.hz.toFixed(0)} Hz ${sound.lengthMs.toFixed(1)} ms`).join(', ')}; ` +
              `the pause ${pauseMs.toFixed(1)} ms, the tune's hold ${(tones[1].heldMs || 0).toFixed(1)} ms`);
}

async function wholeRun(browser, url, recording) {
  const page = await openPage(browser, url);
  assert.equal(await page.title(), 'Pila Trevok: an arithmetic drill');
  assert.deepEqual(await page.$eval('#screen', (canvas) => [canvas.getAttribute('role'), !!canvas.getAttribute('aria-label')]),
                   ['img', true]);
  await waitForScreen(page, 'Dovrin-Sute Presents');
  await expectFrame(page, 'title');
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.ok((await said(page)).includes('WOULD YOU LIKE INSTRUCTIONS Y or N?'), 'the question is not said');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'PRESS THE ENTER KEY FOR THE MAIN MENU');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Toggle Sound');
  const menu = await expectFrame(page, 'menu');
  // The light bar follows the arrows: Down moves it off Addition, Up brings it back.
  let generation = (await shown(page)).generation;
  await page.keyboard.press('ArrowDown');
  generation = (await settledAgain(page, generation)).generation;
  assert.ok(!(await canvasNow(page)).pixels.equals(menu), 'the light bar did not move');
  assert.equal((await said(page)).at(-1), 'Light bar on Subtraction.');
  await page.keyboard.press('ArrowUp');
  await settledAgain(page, generation);
  await expectFrame(page, 'menu');
  // The sound on, so that a right answer's tune follows the wrong answer's buzz.
  await choose(page, 1, 5);
  await waitForScreen(page, 'Choose One');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await choose(page, 5, 1);

  await waitForScreen(page, 'HOW MANY PROBLEMS');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  const problem = await waitForScreen(page, 'What is');
  const sum = operand(problem.text, 10) + operand(problem.text, 11);
  assert.ok((await said(page)).includes(`What is ${operand(problem.text, 10)} plus ${operand(problem.text, 11)}?`),
            'the problem is not said as one sentence');
  const tonesBefore = await page.evaluate(() => Module.ptrevokPage.tones.length);
  // A wrong try, then the sum by column entry: units first.
  await page.keyboard.type('0');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Sorry');
  assert.equal((await said(page)).at(-1), 'Sorry, You were wrong!');
  assert.match(await page.$eval('#spoken', (region) => region.getAttribute('aria-live') + ' ' + region.textContent),
               /^polite .*Sorry, You were wrong!$/);
  await typeColumnAnswer(page, sum);
  // Two pauses of about 10 s each, waited for one at a time.
  await waitForScreen(page, 'Correct');
  await waitForScreen(page, 'PRACTICE AGAIN');
  await checkHeard(page, recording, tonesBefore);
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');

  await waitForScreen(page, 'RESULTS', 'Press the <Enter/Return> key');
  const results = await expectFrame(page, 'results');
  assert.ok(ruleRows(results).length >= 2, 'the results table has no pixel rules');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'want to quit');
  await page.keyboard.type('y');
  await until(page, () => Module.ptrevokPage.ended, [], 20000);
  // The screen as the program left it, then the end line.
  await expectFrame(page, 'end');
  assert.equal(await page.$eval('#ended', (line) => (line.hidden ? '' : line.textContent)),
               'The program has ended. Press a key to start again.');
  checkTones(await page.evaluate((from) => Module.ptrevokPage.tones.slice(from), tonesBefore));

  // A key starts a fresh run, from the title.
  await page.keyboard.press('Space');
  await waitForScreen(page, 'Dovrin-Sute Presents');
  assert.equal(await page.evaluate(() => Module.ptrevokPage.runs), 2);
  assert.ok(await page.$eval('#ended', (line) => line.hidden));
  // The policy is in force: a style block added to the page is refused.
  await page.evaluate(() => {
    document.head.append(Object.assign(document.createElement('style'), { textContent: 'main { color: red }' }));
  });
  assert.deepEqual(await until(page, () => window.ptrevokViolations.length > 0 && window.ptrevokViolations.splice(0)),
                   ['style-src-elem']);
  // The refusal's own message, in each engine's words.
  page.problems = page.problems.filter((problem) => !/inline style/i.test(problem));
  await closePage(page);
}

// With a control of the page focused, its keys are its own; Ctrl+M leaves the program's screen.
async function controlKeys(browser, url) {
  const page = await openPage(browser, url);
  await toMenu(page);
  const menu = await shown(page);
  await page.keyboard.down('Control');
  await page.keyboard.press('m');
  await page.keyboard.up('Control');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'full');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'SUMMARY');
  await page.keyboard.press('Enter');
  assert.ok(await page.$eval('#teachers', (details) => details.open), 'Enter did not open the section');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');  // "Typed answers"
  assert.equal(await page.$eval('#now', (now) => now.textContent.split('.')[0]), 'Now: Typed answers');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');  // "Digit by digit"
  assert.equal(await page.$eval('#now', (now) => now.textContent.split('.')[0]), 'Now: Digit by digit');
  for (const key of ['ArrowDown', 'Enter', 'Space', 'Enter']) await page.keyboard.press(key);
  assert.equal((await shown(page)).generation, menu.generation, 'a control\'s key reached the program');
  // Back on the screen, keys reach the program again.
  await page.click('#screen');
  await page.keyboard.press('ArrowDown');
  await settledAgain(page, menu.generation);
  await closePage(page);
}

// Touch and no keyboard: the keys show beside or under the screen, a tap answers, a typed key
// hides them.
async function touch(browser, url) {
  const page = await openPage(browser, url, { width: 1024, height: 768, touch: true });
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  const labels = await page.$$eval('#keys button', (buttons) => buttons.map((b) => b.getAttribute('aria-label')));
  assert.deepEqual([...labels].sort(), ['.', '-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'Backspace',
    'Down', 'Enter', 'N', 'Up', 'Y'].map((l) => ({ '.': 'Point', '-': 'Minus' })[l] || l).sort());
  assert.ok(await page.$eval('#keys', (keys) => keys.getClientRects().length > 0), 'no keys shown');
  await (await page.$('#keys [aria-label="N"]')).tap();
  await (await page.$('#keys [aria-label="Enter"]')).tap();
  await waitForScreen(page, 'Toggle Sound');
  const menu = await shown(page);
  await (await page.$('#keys [aria-label="Down"]')).tap();
  await settledAgain(page, menu.generation);
  assert.equal((await said(page)).at(-1), 'Light bar on Subtraction.');
  // A modifier alone types nothing: a keyboard's Shift, or a switch's, leaves the keys shown.
  for (const modifier of ['Shift', 'Control', 'Alt', 'Meta', 'CapsLock']) {
    await page.keyboard.press(modifier);
    assert.ok(await page.$eval('#keys', (keys) => !keys.hidden), `${modifier} alone hid the keys`);
  }
  await page.keyboard.press('ArrowUp');
  assert.ok(await page.$eval('#keys', (keys) => keys.hidden), 'a typed key left the keys shown');
  await closePage(page);
}

// No scroll bar, the whole screen in view, and the keys off the screen, at each size.
async function fit(browser, url) {
  const sizes = [
    { width: 1280, height: 1024 }, { width: 1366, height: 768 }, { width: 1920, height: 1080 },
    { width: 1024, height: 768, touch: true }, { width: 768, height: 1024, touch: true },
  ];
  for (const size of sizes) {
    const page = await openPage(browser, url, size);
    await waitForScreen(page, 'Dovrin-Sute Presents');
    const box = await page.evaluate(() => {
      const rect = (element) => {
        const r = element.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
      };
      const root = document.scrollingElement;
      const main = document.getElementById('page');
      return {
        scroll: [root.scrollWidth, root.scrollHeight, main.scrollHeight, main.clientHeight],
        screen: rect(document.getElementById('screen')),
        keys: document.getElementById('keys').hidden ? null : rect(document.getElementById('keys')),
      };
    });
    const where = `${size.width} x ${size.height}${size.touch ? ' (touch)' : ''}`;
    assert.ok(box.scroll[0] <= size.width && box.scroll[1] <= size.height, `${where}: the page scrolls`);
    assert.ok(box.scroll[2] <= box.scroll[3], `${where}: the page's content scrolls`);
    assert.ok(box.screen.top >= 0 && box.screen.bottom <= size.height && box.screen.right <= size.width,
              `${where}: the screen is not all in view`);
    assert.ok(box.screen.width >= 0.55 * Math.min(size.width, size.height * 4 / 3), `${where}: the screen is small`);
    assert.equal(!!box.keys, !!size.touch, `${where}: keys`);
    if (box.keys) {
      const apart = box.keys.left >= box.screen.right || box.keys.top >= box.screen.bottom;
      assert.ok(apart, `${where}: the keys cover the screen`);
      assert.ok(box.keys.bottom <= size.height && box.keys.right <= size.width, `${where}: the keys are cut off`);
    }
    await closePage(page);
  }
}

// Waits until a line said from index `from` on matches `pattern`, and gives its index.
const hear = (page, from, pattern) => until(page, (start, source) => {
  const lines = Module.ptrevokPage.said;
  const at = lines.findIndex((line, i) => i >= start && new RegExp(source).test(line));
  return at >= 0 && { at };
}, [from, pattern.source]).then((found) => found.at);

// The answer to a problem as it is said: "What is 17 times 8?" is 136.
function solve(sentence) {
  const [, a, sign, b] = sentence.match(/^What is (\d+) (plus|minus|times|divided by) (\d+)\?$/);
  return { plus: (x, y) => x + y, minus: (x, y) => x - y, times: (x, y) => x * y,
    'divided by': (x, y) => x / y }[sign](Number(a), Number(b));
}

// A drill as a pupil who listens plays it: each problem is a list of tries, each try the answer
// typed (null: the right one), and every answer must be said just before its verdict.
async function listenedDrill(page, problems, columnEntry) {
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  let from = (await said(page)).length;
  await page.keyboard.type(String(problems.length));
  await page.keyboard.press('Enter');
  for (const tries of problems) {
    for (const typed of tries) {
      const at = await hear(page, from, /^What is/);
      const answer = typed ?? String(solve((await said(page))[at]));
      if (columnEntry) {
        await typeColumnAnswer(page, answer);
      } else {
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      const verdict = await hear(page, at + 1, /Correct!|correct!|Sorry|The correct answer/);
      const lines = await said(page);
      // The first problem answered by columns says first how such an answer is typed.
      const between = lines.slice(at + 1, verdict).filter((line) => !line.startsWith('Type the answer from the right'));
      assert.deepEqual(between, [answer], `the answer ${answer} before "${lines[verdict]}"`);
      from = verdict + 1;
    }
  }
  await hear(page, from, /PRACTICE AGAIN/);
}

// What a screen reader hears of the results table, from its title to its prompt.
async function heardTable(page, from) {
  const end = await hear(page, from, /^Press the Enter or Return key\.$/);
  const lines = await said(page);
  return lines.slice(lines.lastIndexOf('RESULTS', end), end + 1);
}

// A blind pupil's run: every answer said before its verdict, short and long, digit by digit and
// typed; the results table said with each count's column; the end of the run said.
async function heard(browser, url) {
  const page = await openPage(browser, url);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await page.click('#teachers summary');
  await page.click('[data-entry-style="1"]');  // typed answers from the next run on
  await toMenu(page);
  await page.keyboard.press('Enter');  // Addition, right at once
  await listenedDrill(page, [[null]], true);
  await page.keyboard.type('y');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await choose(page, 1, 3);  // Multiplication: a short wrong answer, then the right one
  await listenedDrill(page, [['0', null]], true);
  let from = (await said(page)).length;
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  const zeros = '1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0.';
  // Addition and Multiplication differ only in the column that holds their 1.
  assert.deepEqual(await heardTable(page, from), [
    'RESULTS', 'PROBLEM TYPE; CORRECT ANSWERS: 1st TRY, 2nd TRY, 3rd TRY; WRONG ANSWERS.',
    'ADDITION: 1st TRY 1, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0.', `SUBTRACTION: ${zeros}`,
    'MULTIPLICATION: 1st TRY 0, 2nd TRY 1, 3rd TRY 0, WRONG ANSWERS 0.', `DIVISION: ${zeros}`,
    'Press the Enter or Return key.']);
  await page.keyboard.press('Enter');
  await hear(page, from, /^Y for yes or N for no$/);
  await page.keyboard.type('n');
  await waitForScreen(page, 'Toggle Sound');
  // The light bar stays on Multiplication: a long wrong answer (its third digit ends it) on the
  // way to the third try, and a problem never solved.
  await page.keyboard.press('Enter');
  await listenedDrill(page, [['999', '0', null], ['5', '999', '0']], true);
  from = (await said(page)).length;
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  const table = await heardTable(page, from);
  assert.deepEqual(table.slice(2, 6), [
    'ADDITION: 1st TRY 1, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0.', `SUBTRACTION: ${zeros}`,
    'MULTIPLICATION: 1st TRY 0, 2nd TRY 1, 3rd TRY 1, WRONG ANSWERS 1.', `DIVISION: ${zeros}`]);
  await page.keyboard.press('Enter');
  await hear(page, from, /^Y for yes or N for no$/);
  await page.keyboard.type('y');
  await until(page, () => Module.ptrevokPage.ended);
  assert.equal((await said(page)).at(-1), 'The program has ended. Press a key to start again.');
  assert.match(await page.$eval('#spoken', (region) => region.lastElementChild.textContent), /^The program has ended/);
  // The next run takes the typed answers: a short and a long one, then the right one.
  await page.keyboard.press('Space');
  await toMenu(page);
  await choose(page, 1, 3);
  await listenedDrill(page, [['5', '999', null]], false);
  await closePage(page);
}

// The page's controls at a finger's size, the screen as large as the window lets it be, and no
// gesture that leaves the session, on a phone and a tablet, upright and lying.
async function fingers(browser, url) {
  const sizes = [
    { width: 412, height: 915, end: true }, { width: 915, height: 412, end: true },
    { width: 810, height: 1080 }, { width: 1080, height: 810 },
  ];
  for (const { end, ...size } of sizes) {
    const where = `${size.width} x ${size.height}`;
    const page = await openPage(browser, url, { ...size, touch: true });
    await waitForScreen(page, 'Dovrin-Sute Presents');
    const measure = () => page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect().toJSON();
      const style = (element) => getComputedStyle(element);
      const main = document.getElementById('page');
      return {
        screen: box(document.getElementById('screen')),
        keys: box(document.getElementById('keys')),
        help: document.getElementById('help').getClientRects().length > 0,
        scrolls: main.scrollHeight > main.clientHeight,
        controls: [...document.querySelectorAll('#page button, #page summary')]
          .filter((control) => control.getClientRects().length > 0)
          .map((control) => ({ name: control.getAttribute('aria-label') || control.textContent.trim(), ...box(control) })),
        ended: box(document.getElementById('ended')),
        touched: ['display', 'keys'].map((id) => {
          const s = style(document.getElementById(id));
          return `${id}: ${s.touchAction} ${s.userSelect}`;
        }),
        overscroll: [document.documentElement, document.body, main].map((e) => style(e).overscrollBehaviorY),
        viewport: document.querySelector('meta[name="viewport"]').content,
      };
    });
    const closed = await measure();
    for (const control of closed.controls) {
      assert.ok(control.width >= 44 && control.height >= 44,
                `${where}: "${control.name}" is ${control.width.toFixed(0)} x ${control.height.toFixed(0)}`);
    }
    assert.ok(!closed.help, `${where}: the help on keyboard keys takes room`);
    assert.ok(!closed.scrolls, `${where}: the page scrolls`);
    // The screen takes all the room the keys leave: the whole width upright; lying, the whole
    // height or all the width beside the keys but the gap of 0.3rem (4.5 px) before them. Half a
    // pixel more for the layout's rounding, where a margin left standing would be 8 pixels.
    const spare = size.height > size.width ? size.width - closed.screen.width
      : Math.min(size.height - closed.screen.height, closed.keys.left - closed.screen.right - 4.5);
    assert.ok(spare <= 0.5, `${where}: the screen is ${closed.screen.width} x ${closed.screen.height}`);
    // Pinch zoom stays; double-tap zoom, long-press selection and pull-to-refresh are off.
    assert.doesNotMatch(closed.viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/, `${where}: pinch zoom is off`);
    assert.deepEqual(closed.touched, ['display: manipulation none', 'keys: manipulation none'], where);
    assert.deepEqual(closed.overscroll, ['none', 'none', 'none'], where);
    // "For teachers" opened takes no room from the screen.
    await page.click('#teachers summary');
    const open = await measure();
    assert.ok(await page.$eval('#teachers', (details) => details.open));
    assert.deepEqual([open.screen.width, open.screen.height], [closed.screen.width, closed.screen.height],
                     `${where}: "For teachers" shrank the screen`);
    for (const control of open.controls) {
      assert.ok(control.width >= 44 && control.height >= 44,
                `${where}, "For teachers" open: "${control.name}" is ${control.width.toFixed(0)} x ${control.height.toFixed(0)}`);
    }
    if (end) {
      // A phone's run ended by taps alone: the end line in view, clear of every control, and the
      // keys still their size.
      await page.click('#teachers summary');
      const tap = async (label) => (await page.$(`#keys [aria-label="${label}"]`)).tap();
      await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
      for (const label of ['N', 'Enter']) await tap(label);
      const menu = await waitForScreen(page, 'Toggle Sound');
      await tap('Up');  // from Addition round to End Program
      await settledAgain(page, menu.generation);
      await tap('Enter');
      await waitForScreen(page, 'RESULTS', 'Press the <Enter/Return> key');
      await tap('Enter');
      await waitForScreen(page, 'want to quit');
      await tap('Y');
      await until(page, () => Module.ptrevokPage.ended);
      const ended = await measure();
      assert.ok(ended.ended.top >= 0 && ended.ended.bottom <= size.height, `${where}: the end line is out of view`);
      for (const control of ended.controls) {
        const apart = control.bottom <= ended.ended.top || control.top >= ended.ended.bottom ||
          control.right <= ended.ended.left || control.left >= ended.ended.right;
        assert.ok(apart, `${where}: the end line lies over "${control.name}"`);
        assert.ok(control.width >= 44 && control.height >= 44, `${where}, ended: "${control.name}" is ${control.width.toFixed(0)} x ${control.height.toFixed(0)}`);
      }
    }
    await closePage(page);
  }
}

// Wherever the focus rests, Tab and Shift+Tab reach the page's controls and the screen, and what
// has the focus shows a ring.
async function focusFound(browser, url) {
  const page = await openPage(browser, url);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  const before = (await shown(page)).generation;
  const focused = () => page.evaluate(() => {
    const element = document.activeElement;
    const ringed = element.id === 'display' ? document.getElementById('screen') : element;
    return { id: element.id || element.tagName, ring: getComputedStyle(ringed).outlineStyle };
  });
  const shiftTab = async () => {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
  };
  // A click on the help text leaves the focus on the page's body.
  await page.click('#help', { offset: { x: 4, y: 4 } });
  assert.equal((await focused()).id, 'BODY');
  await page.keyboard.press('Tab');
  assert.deepEqual(await focused(), { id: 'SUMMARY', ring: 'solid' }, 'Tab from the help text');
  await page.click('#help', { offset: { x: 4, y: 4 } });
  await shiftTab();
  assert.deepEqual(await focused(), { id: 'full', ring: 'solid' }, 'Shift+Tab from the help text');
  // Past the last control the focus leaves the page, and Tab comes back to the screen.
  await page.focus('#teachers summary');
  await page.keyboard.press('Tab');
  const left = await page.evaluate(() => ({ id: document.activeElement.id || document.activeElement.tagName, here: document.hasFocus() }));
  if (left.id === 'BODY' && !left.here && lacks('browser controls')) {
    // The focus went on to the browser's own controls, and the driver's keys go to the page,
    // which the browser answers by giving back the focus the page had last.
    console.log(`skipped in ${engine} (its driver has no keys for the browser's controls): Tab from the browser's controls back to the screen`);
  } else {
    // An engine with no controls of its own goes round to the page's start at once, or first
    // leaves the focus on nothing.
    if (left.id === 'BODY') await page.keyboard.press('Tab');
    assert.deepEqual(await focused(), { id: 'display', ring: 'solid' }, 'Tab past the last control');
  }
  assert.equal((await shown(page)).generation, before, 'a Tab reached the program');
  await closePage(page);
}

const storedConfig = (page) => page.evaluate(() => localStorage.getItem(Module.ptrevokPage.configKey));
const fileConfig = (page) => page.evaluate(() => Module.ptrevokPage.configFile());
const nowLine = (page) => page.$eval('#now', (now) => now.textContent.split('.')[0]);
const nowText = (page) => page.$eval('#now', (now) => now.textContent);
// Ctrl+C at a typed line breaks the run, a key ends it, and a key then starts the next.
async function endRun(page) {
  await page.bringToFront();
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await waitForScreen(page, 'Hit any key');
  await page.keyboard.press('x');
  await until(page, () => Module.ptrevokPage.ended);
}

// Copies at two paths keep two files; a tab never writes its stale copy over another's choice.
async function copiesAndTabs(browser, url) {
  const first = await openPage(browser, url + 'class1/');
  const context = first.browserContext();
  const second = await openPage(browser, url + 'class1/', { context });
  await waitForScreen(second, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.equal(await nowLine(second), 'Now: Digit by digit');
  await second.click('#teachers summary');
  await second.click('[data-entry-style="1"]');
  assert.equal(await storedConfig(second), ' 1 \r\n');
  // The first tab's run made the default for itself; ending, it leaves the newer choice alone.
  await endRun(first);
  assert.equal(await fileConfig(first), ' 2 \r\n');
  assert.equal(await storedConfig(first), ' 1 \r\n');
  assert.equal(await nowLine(first), 'Now: Typed answers');
  await first.keyboard.press('Enter');
  await waitForScreen(first, 'Dovrin-Sute Presents');
  assert.equal(await fileConfig(first), ' 1 \r\n');
  // Another copy of the page on the same server keeps its own file, and the default in it.
  const other = await openPage(browser, url + 'class2/', { context });
  await endRun(other);
  assert.equal(await nowLine(other), 'Now: Digit by digit');
  assert.equal(await storedConfig(other), ' 2 \r\n');
  assert.equal(await storedConfig(first), ' 1 \r\n');
  // The choice survives a reload.
  await second.reload();
  await waitForScreen(second, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.equal(await fileConfig(second), ' 1 \r\n');
  await closePage(other);
}

// Where the browser keeps nothing for the page, the program runs and the page says so.
async function storageMissing(browser, url) {
  const cases = [
    ['missing', () => Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } })],
    ['failing', () => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; }],
  ];
  for (const [name, breakStorage] of cases) {
    const page = await openPage(browser);
    await page.evaluateOnNewDocument(breakStorage);
    await page.goto(url);
    await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
    assert.match(await page.$eval('#kept', (kept) => kept.textContent), /cannot keep/, name);
    assert.equal(await nowLine(page), 'Now: Digit by digit', name);
    await page.click('#teachers summary');
    await page.click('[data-entry-style="1"]');
    assert.equal(await nowLine(page), 'Now: Typed answers', name);
    // The choice holds for this visit.
    await endRun(page);
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'Dovrin-Sute Presents');
    assert.equal(await fileConfig(page), ' 1 \r\n', name);
    // The browser's refusal is said to the console once, and is no fault of the page's.
    const refusal = /^console warn(ing)?: PTREVOK\.CFG is kept only until the page is closed: \w+/;
    const said = page.problems.filter((problem) => refusal.test(problem));
    assert.equal(said.length, 1, `${name}: ${JSON.stringify(page.problems)}`);
    page.problems = page.problems.filter((problem) => !refusal.test(problem));
    await closePage(page);
  }
}

// The note on the style in force names the next start only while the stored choice differs from
// the one the run in progress took (a file missing at its start being the default), and goes
// once a start has taken it.
async function nextStartNote(browser, url) {
  const page = await openPage(browser, url);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await page.click('#teachers summary');
  const later = 'Now: Typed answers. The program takes it from its next start.';
  for (const [choice, note] of [['1', later], ['2', 'Now: Digit by digit.'], ['1', later]]) {
    await page.click(`[data-entry-style="${choice}"]`);
    assert.equal(await nowText(page), note, `chose ${choice}`);
  }
  await endRun(page);
  assert.equal(await nowText(page), later, 'the run has ended, the next has not started');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Dovrin-Sute Presents');
  assert.equal(await nowText(page), 'Now: Typed answers.');
  await closePage(page);
}

// The browser clears the site's data while two tabs are open: each says the default at once; the
// run in progress, which took the cleared choice, leaves the storage empty when it ends, and the
// next start makes the default file.
async function siteDataCleared(browser, url) {
  const first = await openPage(browser, url);
  const second = await openPage(browser, url, { context: first.browserContext() });
  await waitForScreen(second, 'WOULD YOU LIKE INSTRUCTIONS');
  await second.click('#teachers summary');
  await second.click('[data-entry-style="1"]');
  await endRun(first);
  await first.keyboard.press('Enter');
  await waitForScreen(first, 'Dovrin-Sute Presents');
  assert.equal(await fileConfig(first), ' 1 \r\n');
  const cdp = await first.createCDPSession();
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'local_storage' });
  const noted = (page, note) => until(page, (wanted) => document.getElementById('now').textContent === wanted, [note]);
  await noted(first, 'Now: Digit by digit. The program takes it from its next start.');
  await noted(second, 'Now: Digit by digit.');
  await endRun(first);
  assert.equal(await storedConfig(first), null);
  await first.keyboard.press('Enter');
  await waitForScreen(first, 'Dovrin-Sute Presents');
  assert.equal(await fileConfig(first), ' 2 \r\n');
  assert.equal(await nowText(first), 'Now: Digit by digit.');
  // The two tabs share a context, which closing the first closes.
  assert.deepEqual(second.problems, []);
  await second.close();
  await closePage(first);
}

async function fromDisk(browser) {
  const page = await openPage(browser, 'file://' + path.join(site, 'index.html'));
  const served = await until(page, () => {
    const line = document.getElementById('served');
    return !line.hidden && line.textContent.replace(/\s+/g, ' ');
  });
  assert.match(served, /must be served by a web server/);
  assert.match(served, /\.\/run web/);
  await closePage(page);
}

// Keys beyond the 15 the buffer holds, all come at once while the title shows: one beep for the
// batch, never one a key and never none.
async function keysBeyondTheBuffer(browser, url) {
  const page = await openPage(browser, url);
  await waitForScreen(page, 'Dovrin-Sute Presents');
  await page.keyboard.press('Shift');  // a gesture, so that sound is allowed; no key for the program
  const beeps = () => page.evaluate(() => Module.ptrevokPage.tones.filter((tone) => tone.kind === 'beep').length);
  const before = await beeps();
  await page.evaluate(() => {
    for (let i = 0; i < 20; i++) Module.ccall('ptrevok_press_key', null, ['string'], ['7']);
  });
  await until(page, (count) => Module.ptrevokPage.tones.filter((tone) => tone.kind === 'beep').length > count, [before]);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  assert.equal(await beeps() - before, 1, 'beeps for one batch of 20 keys');
  await closePage(page);
}

// A key held at a full line: each refused key's beep sounds only once the one before has ended.
async function heldKey(browser, url) {
  const page = await openPage(browser, url);
  await toMenu(page);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  const cdp = await page.createCDPSession();
  const key = { key: '7', code: 'Digit7', text: '7', unmodifiedText: '7', windowsVirtualKeyCode: 55 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
  for (let i = 0; i < 400; i++) {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', autoRepeat: true, ...key });
  }
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
  const line = await until(page, () => {
    const row = Module.ptrevokPage.shown.text.split('\n').join('');
    return (row.match(/7/g) || []).length >= 255 && Module.ptrevokPage.shown.settled && row;
  });
  assert.equal((line.match(/7/g) || []).length, 255, 'the line is not full at 255 characters');
  const { beeps, audioNow } = await page.evaluate(() => ({
    beeps: Module.ptrevokPage.tones.filter((tone) => tone.kind === 'beep'),
    audioNow: Module.ptrevokPage.audioTime(),
  }));
  assert.ok(beeps.length >= 1, 'a refused key did not beep');
  for (let i = 1; i < beeps.length; i++) {
    assert.ok(beeps[i].start >= beeps[i - 1].start + beeps[i - 1].length, `beep ${i} queued behind the one before`);
  }
  const last = beeps.at(-1);
  assert.ok(last.start + last.length <= audioNow + 2 * last.length, 'beeps are still queued');
  await closePage(page);
}

// Tunes back to back with no gap; each waiting tone released as the tone before it ends; the
// audio context at rest before the first tone and again after each tune.
async function tunes(browser, url) {
  const page = await openPage(browser, url);
  await toMenu(page);
  await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  await choose(page, 1, 5);  // Toggle Sound
  await waitForScreen(page, 'Choose One');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await choose(page, 5, 3);  // Multiplication
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  await page.keyboard.type('3');
  await page.keyboard.press('Enter');
  for (let problem = 1; problem <= 3; problem++) {
    const shownNow = await waitForScreen(page, `PROBLEM # ${problem}`, 'What is');
    await typeColumnAnswer(page, operand(shownNow.text, 10) * operand(shownNow.text, 11));
    await waitForScreen(page, 'Correct');
  }
  await waitForScreen(page, 'PRACTICE AGAIN');
  await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  const tones = await page.evaluate(() => Module.ptrevokPage.tones.filter((tone) => tone.kind === 'tone'));
  assert.equal(tones.length, 12, 'three tunes of four tones');
  for (let tune = 0; tune < 3; tune++) {
    const run = tones.slice(4 * tune, 4 * tune + 4);
    // A tune that comes while the one before still sounds is queued behind it, as on the PC.
    if (tune > 0 && !run[0].fresh) {
      const before = tones[4 * tune - 1];
      assert.ok(Math.abs(run[0].start - before.start - before.length) < 1e-9, `tune ${tune}: neither fresh nor behind`);
    }
    for (let i = 1; i < 4; i++) {
      // Queued behind the tone before on the audio clock, so the gap is nothing but rounding.
      assert.ok(!run[i].fresh, `tune ${tune}, tone ${i}: started anew inside the tune: ${JSON.stringify(run)}`);
      const gapMs = (run[i].start - run[i - 1].start - run[i - 1].length) * 1000;
      assert.ok(Math.abs(gapMs) < 1e-6, `tune ${tune}, tone ${i}: a gap of ${gapMs} ms`);
    }
    // The third and fourth tones wait until the tone two before them ends. Half a tone apart
    // tells a wait released by the audio clock (early by a timer period, late by a busy timer's
    // few ms) from one a whole tone off.
    for (let i = 2; i < 4; i++) {
      const endMs = run[i - 2].clockStart + run[i - 2].length * 1000;
      const lateMs = run[i].queuedAt - endMs;
      assert.ok(Math.abs(lateMs) < run[i - 1].length * 1000 / 2,
                `tune ${tune}, tone ${i}: released ${lateMs.toFixed(2)} ms from the tone's end`);
    }
  }
  const unsounded = tones.filter((tone) => !tone.sounded);
  assert.deepEqual(unsounded, [], 'tones the audio clock never played to their end');
  await closePage(page);
}

// Readings of the speaker that engines give, sane and not, and a sound output slow to start or
// never starting: made in the page before its scripts run (served as a script of its own, so
// every engine runs it alike), by wrapping its AudioContext.
function fakeSpeaker(kind) {
  const Real = window.AudioContext;
  if (!Real) return;
  const real = { resume: Real.prototype.resume, suspend: Real.prototype.suspend, stamp: Real.prototype.getOutputTimestamp };
  window.ptrevokContexts = [];
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      this.madeAt = performance.now();
      window.ptrevokContexts.push(this);
      if (kind === 'slow' || kind === 'never') real.suspend.call(this);
    }
  };
  const stamp = (change) => function () {
    const taken = real.stamp ? real.stamp.call(this)
      : { contextTime: this.currentTime, performanceTime: performance.now() };
    return change.call(this, { contextTime: taken.contextTime, performanceTime: taken.performanceTime });
  };
  const latencies = (output) => {
    Real.prototype.getOutputTimestamp = undefined;
    Object.defineProperty(Real.prototype, 'outputLatency', { get: () => output });
    Object.defineProperty(Real.prototype, 'baseLatency', { get: () => (output > 1 ? NaN : 0) });
  };
  const kinds = {
    real: () => {},
    // As WebKitGTK's: ahead of now by the context's age, here with a long wait before it.
    ahead: () => { Real.prototype.getOutputTimestamp = stamp(function (s) { return { ...s, performanceTime: s.performanceTime + 20000 + performance.now() - this.madeAt }; }); },
    late: () => { Real.prototype.getOutputTimestamp = stamp((s) => ({ ...s, performanceTime: s.performanceTime + 100 })); },
    frozen: () => { Real.prototype.getOutputTimestamp = () => ({ contextTime: 0, performanceTime: 0 }); },
    nonsense: () => latencies(5),
    none: () => latencies(0),
    speaker200: () => latencies(0.2),
    slow: () => { Real.prototype.resume = function () { return new Promise((resolve) => setTimeout(resolve, 1500)).then(() => real.resume.call(this)); }; },
    never: () => { Real.prototype.resume = () => new Promise(() => {}); },
  };
  kinds[kind]();
}

const clockLag = (page) => page.evaluate(() => performance.now() - Module.ptrevokPage.clock());
const toneCount = (page) => page.evaluate(() => Module.ptrevokPage.tones.length);

// Addition, one problem answered wrong twice, then right: what the program's clock lost to the
// speaker over the two wrong answers' tones, and every tone.
async function twoWrongAnswers(page) {
  await toMenu(page);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  const problem = await waitForScreen(page, 'What is');
  // When each tone is asked for and each screen shown, in performance time.
  await page.evaluate(() => {
    const own = Module.ptrevokPage;
    const tone = own.tone, presented = own.presented;
    const times = window.ptrevokTimes = { tones: [], screens: [] };
    own.tone = (...args) => { times.tones.push(performance.now()); return tone(...args); };
    own.presented = (...args) => { times.screens.push(performance.now()); return presented(...args); };
  });
  const lagBefore = await clockLag(page);
  for (let wrong = 0; wrong < 2; wrong++) {
    let generation = (await shown(page)).generation;
    await page.keyboard.type('0');
    generation = (await settledAgain(page, generation)).generation;
    const count = await toneCount(page);
    await page.keyboard.press('Enter');
    await until(page, (g, n) => {
      const now = Module.ptrevokPage.shown;
      return Module.ptrevokPage.tones.length > n && now.generation !== g && now.settled && now.text.includes('Sorry');
    }, [generation, count]);
  }
  const lostMs = (await clockLag(page)) - lagBefore;
  await typeColumnAnswer(page, operand(problem.text, 10) + operand(problem.text, 11));
  // Typed during the wrong answer's pause, it is taken once the pause ends.
  await waitForScreen(page, 'Correct');
  await waitForScreen(page, 'PRACTICE AGAIN');
  // Each wrong answer's pause, from its tone to the next screen after the verdict's (the only
  // screen shown within a second of the tone).
  const { tones, screens } = await page.evaluate(() => window.ptrevokTimes);
  const pausesMs = tones.map((at) => screens.find((shownAt) => shownAt > at + 1000) - at);
  return { lostMs, pausesMs };
}

// The program keeps the PC's pace whatever the engine reports of its speaker, and every tone
// after a slow start still sounds: a reading that makes no sense is set aside, the clock stands
// still at most half a second a tone, and a context that has not run is never taken for one
// that plays. One reading of the speaker, and whether its tones sound.
async function speakerReading(browser, url, kind, sounds) {
  const page = await openPage(browser, `${url}?inject=speaker.js&${kind}`);
  const { lostMs, pausesMs } = await twoWrongAnswers(page).catch((error) => {
    throw new Error(`${kind}: ${error.message} ${page.problems.join('; ')}`, { cause: error });
  });
  // Each of the two tones may hold the program's clock at most 500 ms (the bound); a bad
  // reading left unbounded holds it seconds (5 s, 20 s).
  assert.ok(lostMs <= 2 * 500 + 100, `${kind}: the program's clock lost ${lostMs.toFixed(1)} ms to two tones`);
  // The pause after a wrong answer is the PC's 180 ticks (179 to 180 of them, 9831 to 9886 ms)
  // and the tone's bounded hold: a reading trusted too far holds it seconds more, and one that
  // brings the clock forward cuts it. A busy machine shows the next screen late by a few ms.
  assert.equal(pausesMs.length, 2, `${kind}: two wrong answers, two tones asked for`);
  for (const pauseMs of pausesMs) {
    assert.ok(pauseMs >= 9800 && pauseMs <= 9886 + 500 + 500, `${kind}: a wrong answer's pause of ${pauseMs.toFixed(1)} ms`);
  }
  // At rest again, once each tone has been played out (or, where nothing runs, at once).
  await until(page, (played) => Module.ptrevokPage.audioState() === 'suspended' &&
    (!played || Module.ptrevokPage.tones.every((tone) => 'sounded' in tone)), [sounds]);
  const tones = await page.evaluate(() => Module.ptrevokPage.tones);
  assert.equal(tones.length, 2, `${kind}: two wrong answers, two tones`);
  if (sounds) assert.deepEqual(tones.filter((tone) => !tone.sounded), [], `${kind}: tones the audio clock never played`);
  for (const tone of tones.filter((t) => t.latencyMs !== null && t.latencyMs !== undefined)) {
    // Where the speaker was taken to be: a trusted bad reading puts it seconds before the tone
    // was queued or 5 s and more after it; a real output here starts within about a second. An
    // audio clock that stalled as the tone was placed and then raced (WebKitGTK beside busy
    // processes, in bursts of up to 95 ms) puts it a few ms before: 100 ms tells the two apart.
    assert.ok(tone.latencyMs > -100 && tone.latencyMs < 5000, `${kind}: a tone taken as heard ${tone.latencyMs.toFixed(1)} ms after it was queued`);
    // A speaker reported 200 ms behind the audio clock holds the clock at least most of
    // that: the program's clock is brought to what is heard, not left where it was.
    if (kind === 'speaker200') assert.ok(tone.heldMs >= 150, `a speaker 200 ms late held the clock ${tone.heldMs.toFixed(1)} ms`);
  }
  if (kind === 'speaker200') {
    // An output slow to wake (Firefox's takes over a second after a rest here) gives no reading
    // within the bound, so the wrong answers' tones may take none: a tone queued while the
    // context runs must take the reported 200 ms.
    let tone = null;
    for (let tries = 0; !tone && tries < 10; tries++) {
      await page.keyboard.press('Shift');  // a gesture that wakes the context, and no key for the program
      tone = await page.evaluate(async () => {
        const context = window.ptrevokContexts.at(-1);  // the newest: a key after a rest makes one
        const deadline = performance.now() + 5000;
        let seen = null;  // the audio clock when first seen running: it must move from there
        while (performance.now() < deadline) {
          if (context.state !== 'running') {
            seen = null;
          } else if (seen === null) {
            seen = context.currentTime;
          } else if (context.currentTime > seen) {
            const before = Module.ptrevokPage.tones.length;
            Module.ptrevokPage.tone(440, 0.1, 0);
            const entry = Module.ptrevokPage.tones[before];
            while (entry.fresh && !('latencyMs' in entry)) await new Promise((resolve) => setTimeout(resolve, 2));
            return typeof entry.latencyMs === 'number' ? entry : null;
          }
          await new Promise((resolve) => setTimeout(resolve, 2));
        }
        return null;
      });
    }
    assert.ok(tone, 'no tone queued on a running context took a reading');
    assert.ok(tone.latencyMs >= 150 && tone.heldMs >= 150,
              `a tone on a running context with a speaker 200 ms late: heard after ${tone.latencyMs} ms, held ${tone.heldMs} ms`);
  }
  await closePage(page);
}

// A context the engine stopped while the page counts it awake (as a tablet does when a call
// comes): the next tone wakes it and sounds, scheduled from its clock as it stands.
async function stoppedWhileAwake(browser, url) {
  const page = await openPage(browser, `${url}?inject=speaker.js&real`);
  await toMenu(page);
  const first = await page.evaluate(async () => {
    const tonesBefore = Module.ptrevokPage.tones.length;
    // Long, so that the stop lands inside it: WebKit's suspend took effect 0.38 s after it was
    // asked for, beside busy processes.
    Module.ptrevokPage.tone(880, 2, 0);
    const context = window.ptrevokContexts.at(-1);  // the newest: a key after a rest makes one
    while (context.state !== 'running' || context.currentTime < Module.ptrevokPage.tones.at(-1).start + 0.1) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    await context.suspend();  // mid-tone, behind the page's back
    window.ptrevokStoppedAt = context.currentTime;
    Module.ptrevokPage.tone(440, 0.1, 0);
    return tonesBefore;
  });
  await until(page, (from) => {
    const tones = Module.ptrevokPage.tones.slice(from);
    return tones.length === 2 && 'sounded' in tones[1] && Module.ptrevokPage.audioState() === 'suspended';
  }, [first]);
  const [cut, next] = await page.evaluate((from) => Module.ptrevokPage.tones.slice(from), first);
  assert.ok(next.fresh, 'the tone after the stop was queued behind a tone that will never play');
  assert.ok(next.sounded, 'the tone after the stop never sounded');
  const stoppedAt = await page.evaluate(() => window.ptrevokStoppedAt);
  assert.ok(stoppedAt < cut.start + cut.length, `the stop came after the tone's end: ${stoppedAt} s, ${JSON.stringify(cut)}`);
  assert.ok(cut.dropped, `the stopped tone was left to sound late: ${JSON.stringify(cut)}`);
  await closePage(page);
}

// A tab frozen a little into a tune (as Chromium freezes a tab in the background) and woken
// 3.3 s later: what its context still held would sound out of step with the screen, so the
// speaker plays the part before the freeze and nothing after it.
async function frozenTab(browser, url, recording) {
  const page = await openPage(browser, url);
  await toMenu(page);
  await page.keyboard.press('Shift');  // a gesture: the context runs
  const cdp = await page.createCDPSession();
  await page.evaluate(() => { for (const hz of [2500, 1250, 3250, 2450]) Module.ptrevokPage.tone(hz, 0.5664, 0); });
  await new Promise((resolve) => setTimeout(resolve, 450));  // into the tune's first tone
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await new Promise((resolve) => setTimeout(resolve, 3330));
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  await until(page, () => Module.ptrevokPage.audioState() === 'suspended');
  const sounds = findSounds(await recording.stop()).filter((sound) => sound.lengthMs > 5);
  // Frozen within the first tone (566 ms) after it started: the tone's start is heard, and the
  // rest of the tune, 1.7 s and more, is not.
  assert.equal(sounds.length, 1, `heard after the freeze: ${JSON.stringify(sounds)}`);
  assert.ok(sounds[0].lengthMs < 566, `the first tone heard whole: ${sounds[0].lengthMs} ms`);
  const tones = await page.evaluate(() => Module.ptrevokPage.tones);
  assert.ok(tones.slice(1).every((tone) => tone.dropped), `tones left to sound late: ${JSON.stringify(tones)}`);
  await closePage(page);
}

// Sound from the first tap on a tablet, where a finger's gesture counts only once it is lifted:
// a wrong answer tapped in from the on-screen keys sounds its tone.
async function firstTap(browser, url) {
  const page = await openPage(browser, url, { width: 1024, height: 768, touch: true });
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  const tap = async (label) => (await page.$(`#keys [aria-label="${label}"]`)).tap();
  await tap('N');
  await tap('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await tap('Enter');
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  await tap('1');
  await tap('Enter');
  await waitForScreen(page, 'What is');
  await tap('0');
  await tap('Enter');
  await waitForScreen(page, 'Sorry');
  await until(page, () => Module.ptrevokPage.tones.length > 0 && 'sounded' in Module.ptrevokPage.tones[0]);
  const [tone] = await page.evaluate(() => Module.ptrevokPage.tones);
  assert.ok(tone.sounded, 'the tone after the first taps never sounded');
  await closePage(page);
}

// After one visit the page starts with no network; a changed file makes it update itself.
async function offline(browser) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-site-'));
  fs.cpSync(site, copy, { recursive: true });
  const { server, url, missing } = await serveSite(copy);
  try {
    const page = await openPage(browser, url);
    await waitForScreen(page, 'Dovrin-Sute Presents');
    await until(page, () => navigator.serviceWorker.controller !== null);
    await page.setOfflineMode(true);
    await page.reload();
    await waitForScreen(page, 'Dovrin-Sute Presents');
    await page.setOfflineMode(false);
    const before = await page.evaluate(() => caches.keys());
    // A new build: a changed page and the worker stamped anew, as the build does it.
    const index = path.join(copy, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>Pila Trevok:', '<title>Pila Trevok (new):'));
    const files = fs.readFileSync(path.join(site, '..', 'kept_files.txt'), 'utf8');
    execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(kRoot, 'web/sw.js')}`, `-DFILES=${files}`,
      '-P', path.join(kRoot, 'web/stamp_worker.cmake')]);
    // The next load finds the changed worker, which fetches the new files and takes over from the
    // old (whose files it lets go); the load after that is the new page.
    await page.reload();
    await until(page, async (before) => {
      const registration = await navigator.serviceWorker.ready;
      await registration.update();
      const kept = await caches.keys();
      return !registration.installing && !registration.waiting && kept.length === 1 && !before.includes(kept[0]);
    }, [before]);
    await page.reload();
    assert.match(await page.title(), /\(new\)/, 'the page did not update itself');
    await closePage(page);
    assert.deepEqual(missing, []);
  } finally {
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// Each case, longest first, so that side by side they end together; the third field names what a
// driver must be able to do for it.
const cases = [
  // Kind of reading, and whether its tones sound.
  ...[['real', true], ['none', true], ['ahead', true], ['late', true], ['frozen', true], ['nonsense', true],
    ['speaker200', true], ['slow', true], ['never', false]].map(([kind, sounds]) => [
    `the speaker's readings checked (${kind}): the program keeps its pace, every tone sounds`,
    (browser, url) => speakerReading(browser, url, kind, sounds)]),
  ['heard: answers before their verdicts, the results table by its columns, the end', heard],
  ['a whole run: frames, words said, tones, the real last screen and a fresh run', wholeRun],
  ['fingers: controls of 44 x 44, the screen to the window\'s edges, no gesture leaves the page', fingers, 'touch'],
  ['PTREVOK.CFG for two copies and in two tabs', copiesAndTabs, 'tabs'],
  ['tunes gapless, waits by the audio clock, the audio context at rest', tunes],
  ['storage missing or failing', storageMissing, 'storage faults'],
  ['site data cleared with two tabs open', siteDataCleared, 'devtools'],
  ['a tab frozen mid-tune drops what would sound late', frozenTab, 'devtools'],
  ['sound from the first tap', firstTap, 'touch'],
  ['a key held at a full line', heldKey, 'raw keys'],
  ['a context stopped while counted awake is woken by the next tone', stoppedWhileAwake],
  ['the note that the choice holds from the next start', nextStartNote],
  ['touch: the keys shown, a tap answers, a typed key hides them', touch, 'touch'],
  ['the page\'s controls keep their keys; Ctrl+M leaves the screen', controlKeys],
  ['focus: Tab from the page\'s text or past the last control reaches the controls and the screen', focusFound],
  ['keys beyond the buffer: one beep for the batch', keysBeyondTheBuffer],
  ['the page fits its window at the usual sizes', fit, 'touch'],
  ['offline after one visit, updated when the files change', offline, 'offline'],
  ['opened from disk', fromDisk, 'files'],
];

// One case in this process: its own site server, sound server and browser with a fresh profile,
// so that what one case leaves (a session, storage, a worker) never reaches another.
async function runOne(index) {
  const [, run] = cases[index];
  const { server, url, missing } = await serveSite(site, ['/class1/', '/class2/'], {
    'speaker.js': `(${fakeSpeaker})(new URL(document.currentScript.src).search.split('&').pop());`,
  });
  const sound = await startSoundServer();
  const recording = run === wholeRun || run === frozenTab ? recordSink(sound.env) : null;
  let launched;
  try {
    launched = await launch(undefined, sound.env);
    await run(launched.browser, url, recording);
    assert.deepEqual(missing, [], 'requests answered 404');
  } finally {
    if (launched) await launched.browser.close().catch(() => {});
    server.close();
    sound.stop();
    if (launched) fs.rmSync(launched.userDataDir, { recursive: true, force: true });
  }
}

// Runs each case in a child process, PTREVOK_JOBS of them at once (8 unless told: the cases
// mostly wait out the program's own pauses, so eight keep a small machine far from busy), and
// prints each one's output whole as it ends.
// Firefox's content process can stop answering for good beside busy processes (about once in 130
// cases at a load average of 13; in the one caught, the process was idle, its main thread and its
// audio graph's thread each waiting on a lock). A case its driver stopped answering in is run once
// more in a fresh browser; a second stall, or any other failure, fails.
const stalls = (output) => engine === 'firefox' && /ProtocolError: [\w.]+ timed out/.test(output);

async function runAll() {
  // PTREVOK_CASES=word runs only the cases whose names hold it (while working on one).
  const only = process.env.PTREVOK_CASES || '';
  const jobs = Math.max(1, Number(process.env.PTREVOK_JOBS) || 8);
  // A hang, not a slow case: the longest case takes under a minute here, twice that busy.
  const kHangMs = 10 * 60 * 1000;
  const queue = [];
  cases.forEach(([name, , needs], index) => {
    if (!name.includes(only)) return;
    if (needs && lacks(needs)) console.log(`skipped in ${engine} (its driver has no ${needs}): ${name}`);
    else queue.push(index);
  });
  if (lacks('console')) {
    console.log(`skipped in ${engine} (its driver has no console): the engine's own console messages ` +
                '(the page\'s console errors and warnings and its uncaught errors are recorded in the page)');
  }
  let failures = 0;
  const runAgain = new Set();
  const worker = async () => {
    while (queue.length > 0) {
      const index = queue.shift();
      const name = cases[index][0];
      const started = Date.now();
      const child = spawn(process.execPath, [kSelf, site, framesDir], {
        env: { ...process.env, PTREVOK_CASE_INDEX: String(index) }, stdio: ['ignore', 'pipe', 'pipe'],
      });
      let output = '';
      child.stdout.on('data', (chunk) => { output += chunk; });
      child.stderr.on('data', (chunk) => { output += chunk; });
      const timer = setTimeout(() => {
        output += `no end after ${kHangMs / 1000} s: stopped\n`;
        child.kill('SIGKILL');
      }, kHangMs);
      const code = await new Promise((resolve) => child.on('close', (status) => resolve(status)));
      clearTimeout(timer);
      const seconds = ((Date.now() - started) / 1000).toFixed(1);
      if (code === 0) {
        console.log(`ok: ${name} (${seconds} s)${output ? '\n' + output.trimEnd() : ''}`);
      } else if (stalls(output) && !runAgain.has(index)) {
        runAgain.add(index);
        queue.unshift(index);
        console.log(`the driver stopped answering: ${name} (${seconds} s), run again:\n${output.trimEnd()}`);
      } else {
        failures++;
        console.error(`FAILED: ${name} (${seconds} s)\n${output.trimEnd()}`);
      }
    }
  };
  await Promise.all(Array.from({ length: jobs }, worker));
  return failures;
}

if (process.env.PTREVOK_CASE_INDEX !== undefined) {
  try {
    await runOne(Number(process.env.PTREVOK_CASE_INDEX));
    process.exit(0);
  } catch (error) {
    console.error(error);
    process.exit(1);
  }
}
process.exit((await runAll()) > 0 ? 1 : 0);
