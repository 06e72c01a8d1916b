// Where the main thread's time goes while the page plays tunes: Multiplication problems answered
// right with the sound on (or off), under the engine's sampling profiler, then the functions that took the
// most time themselves (by script and line), and the time by script. Chromium only.
// Usage: node bench/page_tune_profile.mjs SITE_DIR [PROBLEMS [off]]   (bench/browser.sh's needs;
//        "off" answers them with the sound off, for the difference)
import path from 'node:path';
import { serveSite, launch, startSoundServer } from '../tests/browser/harness.mjs';
import { drive } from './page_drive.mjs';

const site = path.resolve(process.argv[2]);
const kProblems = Number(process.argv[3] || 12);
const kSound = process.argv[4] !== 'off';
const { server, url } = await serveSite(site);
const sound = await startSoundServer();
const { browser } = await launch(undefined, sound.env);
try {
  const page = await browser.newPage();
  await page.goto(url);
  const pupil = drive(page);
  await pupil.toMenu();
  await pupil.setSound(kSound);
  await pupil.startMultiplication(kProblems);

  const cdp = await page.createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  for (let problem = 1; problem <= kProblems; problem++) await pupil.answer(problem);
  const { profile } = await cdp.send('Profiler.stop');

  // Self time of each node, from the samples and the time between them.
  const self = new Map();
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  for (let i = 0; i < profile.samples.length; i++) {
    const id = profile.samples[i];
    self.set(id, (self.get(id) || 0) + (profile.timeDeltas[i + 1] || 0) / 1000);
  }
  const byFunction = new Map(), byScript = new Map();
  for (const [id, ms] of self) {
    const frame = nodes.get(id).callFrame;
    const script = frame.url ? path.basename(frame.url) : '(engine)';
    const name = `${frame.functionName || '(anonymous)'} ${script}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
    byFunction.set(name, (byFunction.get(name) || 0) + ms);
    byScript.set(script, (byScript.get(script) || 0) + ms);
  }
  const busy = [...self.entries()].filter(([id]) => nodes.get(id).callFrame.functionName !== '(idle)')
    .reduce((sum, [, ms]) => sum + ms, 0);
  console.log(`${kProblems} problems answered right with the sound ${kSound ? 'on' : 'off'}: ${busy.toFixed(1)} ms busy on the main thread`);
  for (const [name, ms] of [...byScript].sort((a, b) => b[1] - a[1])) console.log(`  ${ms.toFixed(1)} ms  ${name}`);
  console.log('the functions that took the most time themselves:');
  for (const [name, ms] of [...byFunction].sort((a, b) => b[1] - a[1]).slice(0, 30)) {
    console.log(`  ${ms.toFixed(2)} ms  ${name}`);
  }
} finally {
  await browser.close();
  server.close();
  sound.stop();
}
