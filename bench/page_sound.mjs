// What the speaker plays, recorded from each engine's sound server: Addition, two problems, the
// first answered wrong twice and then right, the second wrong once and then right, every answer
// typed as soon as its screen shows (so it waits in the key buffer through the verdict's pause).
// For each session: every sound's pitch and length, and from each buzz's start to the next
// verdict's sound's (the pause of 180 ticks, and any hold of the next).
// Usage: node bench/page_sound.mjs SITE_DIR [ENGINES] [SESSIONS]
// Needs what the page's test needs (scripts/browser_test.sh installs it), and parec.
import path from 'node:path';
import { serveSite, launch, until, waitForScreen, startSoundServer } from '../tests/browser/harness.mjs';
import { recordSink, findSounds } from '../tests/browser/recording.mjs';
import { operand, drive, inChild } from './page_drive.mjs';

const site = path.resolve(process.argv[2]);
const kSelf = new URL(import.meta.url).pathname;
const kTries = [[1, false], [1, false], [1, true], [2, false], [2, true]];  // problem, right

async function answer(page, problem, right) {
  const shown = await waitForScreen(page, `PROBLEM # ${problem}`, 'What is');
  const digits = String(right ? operand(shown.text, 10) + operand(shown.text, 11) : 0);
  await page.keyboard.type([...digits].reverse().join(''));
  if (digits.length < 3) await page.keyboard.press('Enter');
}

async function session() {
  const { server, url } = await serveSite(site);
  const sound = await startSoundServer();
  // Recorded from before the page loads: a stream that joins the sound server as a tone starts
  // may cost an engine's output a moment.
  const recording = recordSink(sound.env);
  const { browser } = await launch(undefined, sound.env);
  try {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.goto(url);
    const pupil = drive(page);
    await pupil.toMenu();
    await pupil.setSound(true);
    await pupil.choose(1);
    await waitForScreen(page, 'HOW MANY PROBLEMS');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await waitForScreen(page, 'What is');
    for (const [problem, right] of kTries) {
      const before = await page.evaluate(() => Module.ptrevokPage.shown.generation);
      await answer(page, problem, right);
      // The verdict shown; the next answer is typed at once, into the pause.
      await until(page, (g) => Module.ptrevokPage.shown.generation !== g, [before], 60000);
      if (right && problem === 1) await waitForScreen(page, 'PROBLEM # 2');
    }
    await waitForScreen(page, 'PRACTICE AGAIN');
    await until(page, () => Module.ptrevokPage.audioState() === 'suspended', [], 20000);
    const sounds = findSounds(await recording.stop()).filter((s) => s.lengthMs > 5);
    const quiet = [];  // buzz start to the next sound's start
    for (let i = 0; i + 1 < sounds.length; i++) {
      if (sounds[i].hz < 100) quiet.push(Number((sounds[i + 1].startMs - sounds[i].startMs).toFixed(1)));
    }
    return { sounds: sounds.map((s) => [Math.round(s.hz), Number(s.lengthMs.toFixed(1))]), pauses: quiet };
  } finally {
    await browser.close().catch(() => {});
    server.close();
    sound.stop();
  }
}

if (process.env.PTREVOK_SOUND_CHILD) {
  console.log(JSON.stringify(await session()));
  process.exit(0);
}

const engines = (process.argv[3] || 'chromium firefox webkit').split(/\s+/).filter(Boolean);
const sessions = Number(process.argv[4]) || 1;
// The engines side by side, each session in a process of its own.
await Promise.all(engines.map(async (engine) => {
  for (let i = 0; i < sessions; i++) {
    const { line } = await inChild(kSelf, [site], engine, 'PTREVOK_SOUND_CHILD');
    console.log(`${engine} ${i + 1}: ${line}`);
  }
}));
