// Each single change below to the speaker's rules or its adapter must fail a case of
// tests/web: the runner makes each change in a copy of web/, runs the cases on it and names
// every change that passed. Run by ./test after the cases; exits 1 if any change passed.
// Usage: node tests/web/mutations.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.join(here, '../../web');

// [what, file, text, changed text]
const kMutations = [
  ['no bound on a reported latency', 'speaker_rules.js', 'seconds * 1000 <= limits.latencyLimitMs', 'true'],
  ['a stamp ahead of now trusted', 'speaker_rules.js', 's.performanceTime > r.now + limits.stampSlackMs', 'false'],
  ['a stale stamp trusted', 'speaker_rules.js', '!(s.performanceTime > r.wokeAt) || ', ''],
  ['a stamp of the clock before the wake trusted', 'speaker_rules.js', '!(s.contextTime > r.wokeAtContext) || ', ''],
  ['a stamp ahead of the audio clock trusted', 'speaker_rules.js', ' || s.contextTime > r.contextTime) return null', ') return null'],
  ['any implied latency trusted', 'speaker_rules.js', 'if (ahead < -limits.stampSlackMs || ahead > limits.latencyLimitMs) return null;', ''],
  ['the sum of latencies unbounded', 'speaker_rules.js', 'Math.min(limits.latencyLimitMs, (base + output) * 1000)', '(base + output) * 1000'],
  ['no lead before the audio clock', 'speaker_rules.js', 'leadSeconds: 0.025', 'leadSeconds: 0'],
  ['no "heard" term in a run\'s wait', 'speaker_rules.js', 'Math.min(rendered, heard) - limits.runLeadMs', 'rendered - limits.runLeadMs'],
  ['no "rendered" term in a run\'s wait', 'speaker_rules.js', 'Math.min(rendered, heard) - limits.runLeadMs', 'heard - limits.runLeadMs'],
  ['no early release', 'speaker_rules.js', 'runLeadMs: 300', 'runLeadMs: 0'],
  ['the hold unbounded', 'speaker_rules.js', 'Math.min(heard - clockStart, lagBefore + limits.holdLimitMs)', 'heard - clockStart'],
  ['the hold never given up', 'speaker_rules.js', 'if (heard === null && waitedMs <= limits.holdLimitMs) return null;', 'if (heard === null) return null;'],
  ['no resettle', 'speaker_rules.js', 'const resettled = !run.waking && ', 'const resettled = false && '],
  ['resettle without the clocks\' slack', 'speaker_rules.js', 'startDelayMs - limits.clockSlackMs', 'startDelayMs'],
  ['the clock\'s floor gone', 'speaker_rules.js', 'Math.max(clock.floorMs, now - clock.lagMs)', 'now - clock.lagMs'],
  ['the early release does not bring the clock to its deadline', 'speaker_rules.js', 'earlyMs <= 0 ? Math.max(clock.nowMs, deadline) : clock.nowMs', 'clock.nowMs'],
  ['no cap on a wait\'s timer', 'speaker_rules.js', 'Math.min(limits.timerCapMs, Math.max(1, Math.ceil(left)))', 'Math.max(1, Math.ceil(left))'],
  ['the rest as soon as the reported latency has played', 'speaker_rules.js', 'restAfterMs: 200', 'restAfterMs: 30'],
  ['the rest before the last tone is heard', 'speaker_rules.js', 'left + (ahead === null ? limits.latencyLimitMs : ahead) + limits.restAfterMs', 'left'],
  ['a context woken rests at once', 'speaker_rules.js', 'awakeMs: 1000', 'awakeMs: 0'],
  ['no drop after a frozen tab', 'speaker_rules.js', 'stallMs: 1000', 'stallMs: Infinity'],
  ['a drop at an engine\'s stall under load', 'speaker_rules.js', 'stallMs: 1000', 'stallMs: 100'],
  ['a context given up during a slow start', 'speaker_rules.js', 'startLimitMs: 3000', 'startLimitMs: 1000'],
  ['a context never given up', 'speaker_rules.js', 'startLimitMs: 3000', 'startLimitMs: Infinity'],
  ['no fresh context after a rest', 'speaker_rules.js', 'renewAfterRestMs: 2000', 'renewAfterRestMs: Infinity'],
  ['a fresh context at every key', 'speaker_rules.js', 'renewAfterRestMs: 2000', 'renewAfterRestMs: 0'],
  ['a fresh context at a modifier key', 'tones.js', "event.type === 'keydown' && kModifiers.has(event.key)", 'false'],
  ['a run\'s first tone put on a context that has not played', 'tones.js', '(place.fresh && !rules.readyToPlace(readings()))', 'false'],
  ['the adapter keeps no pace', 'tones.js', 'if (rules.stalled(r, audio.pace)) dropUnplayed();', ''],
  ['the adapter never looks at a tab woken', 'tones.js', "for (const type of ['resume', 'visibilitychange']) document.addEventListener(type, keepPace);", ''],
  ['the adapter floors no clock', 'tones.js', 'clock.floorMs = step.floorMs;', ''],
  ['the output fed zeros', 'tones.js', 'feed.offset.value = kFeedLevel;', 'feed.offset.value = 0;'],
  ['the output not fed', 'tones.js', 'feed.start();', ''],
  ['the adapter holds no clock at a run\'s first tone', 'tones.js', 'holdClock();\n      audio.waking', 'audio.waking'],
];

function runCases(dir) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', path.join(here, 'speaker_rules.test.mjs'), path.join(here, 'speaker_page.test.mjs')],
      { env: { ...process.env, PTREVOK_WEB_DIR: dir }, stdio: 'ignore' });
    child.on('close', (code) => resolve(code));
  });
}

async function tryOne([what, file, from, to]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ptrevok-mutant-'));
  try {
    for (const name of ['speaker_rules.js', 'tones.js']) fs.copyFileSync(path.join(web, name), path.join(dir, name));
    const text = fs.readFileSync(path.join(dir, file), 'utf8');
    if (text.split(from).length !== 2) return `${what}: its text is not found once in ${file}`;
    fs.writeFileSync(path.join(dir, file), text.replace(from, to));
    return (await runCases(dir)) === 0 ? `${what}: no case failed` : null;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const queue = [...kMutations];
const survivors = [];
await Promise.all(Array.from({ length: 4 }, async () => {
  while (queue.length > 0) {
    const survivor = await tryOne(queue.shift());
    if (survivor) survivors.push(survivor);
  }
}));
if (survivors.length > 0) {
  console.error(`Changes to the speaker's rules no case caught:\n  ${survivors.join('\n  ')}`);
  process.exit(1);
}
console.log(`The speaker's cases caught all ${kMutations.length} changes.`);
