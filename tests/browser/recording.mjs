// What a sound server's null output played, as a speaker would have: recorded from its monitor
// with parec, and cut into sounds, each with when it starts and ends and its pitch. The page
// plays square waves, which hold their level between edges, so a sound is where the samples are
// loud, and a change of pitch inside one is where the rising edges change their spacing.
import { spawn } from 'node:child_process';

export const kRate = 48000;
const kLoud = 0.02 * 32768;      // the page's square waves reach about 0.08 of full scale
const kEdgeGap = kRate / 1000;   // a sound's level dips for a sample or two at each edge: 1 ms bridges it
const kPitchStep = 0.05;         // the tunes' neighbouring tones differ by 20 % and more
const kStallMs = 25;             // a gap this short between sounds of one pitch is a stall of the output

// Starts recording `sink`'s monitor on the server at `env.PULSE_SERVER`; `stop()` gives the
// samples (mono, 48 kHz, as numbers in -32768 to 32767).
export function recordSink(env, sink = 'silent') {
  // A null sink with nothing playing into it gives its monitor no samples: silence is played into
  // it throughout, so the recording keeps real time across the pauses.
  const silence = spawn('pacat', ['-p', '-d', sink, '--raw', '--format=s16le', `--rate=${kRate}`, '--channels=1', '/dev/zero'],
    { env: { ...process.env, ...env }, stdio: 'ignore' });
  const child = spawn('parec', ['-d', `${sink}.monitor`, '--format=s16le', `--rate=${kRate}`, '--channels=1', '--latency-msec=20'],
    { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  const chunks = [];
  let errors = '';
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  child.stderr.on('data', (chunk) => { errors += chunk; });
  return {
    async stop() {
      await new Promise((resolve) => setTimeout(resolve, 200));  // what the server still holds
      child.kill('SIGTERM');
      silence.kill('SIGTERM');
      await new Promise((resolve) => child.on('close', resolve));
      const bytes = Buffer.concat(chunks);
      if (bytes.length === 0) throw new Error('nothing recorded: ' + errors);
      return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
    },
  };
}

// Runs of loud samples: [first, end) sample indices.
function loudRuns(samples) {
  const runs = [];
  let start = -1, last = -Infinity;
  for (let i = 0; i < samples.length; i++) {
    if (Math.abs(samples[i]) < kLoud) continue;
    if (i - last > kEdgeGap) {
      if (start >= 0) runs.push([start, last + 1]);
      start = i;
    }
    last = i;
  }
  if (start >= 0) runs.push([start, last + 1]);
  return runs;
}

// The rising edges between `from` and `to`, each at its fraction of a sample.
function risingEdges(samples, from, to) {
  const edges = [];
  for (let i = from + 1; i < to; i++) {
    if (samples[i - 1] < 0 && samples[i] >= 0) edges.push(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
  }
  return edges;
}

// The sounds in a recording: { startMs, endMs, lengthMs, hz }, times from the recording's start.
// A run of loud samples is cut where the spacing of its rising edges changes by more than a
// pitch step and stays changed, so back-to-back tones come out one by one.
export function findSounds(samples) {
  const ms = (sample) => sample * 1000 / kRate;
  const sounds = [];
  for (const [from, to] of loudRuns(samples)) {
    const edges = risingEdges(samples, from, to);
    const cuts = [from];
    const pitches = [];
    let first = 0;  // the first rising edge of the tone being read
    for (let i = 2; i + 1 < edges.length; i++) {
      const periods = i - 1 - first;
      if (periods < 1) continue;
      const period = (edges[i - 1] - edges[first]) / periods;
      const next = edges[i] - edges[i - 1], after = edges[i + 1] - edges[i];
      if (Math.abs(next / period - 1) > kPitchStep && Math.abs(after / period - 1) > kPitchStep) {
        // A tone starts on a rising edge (its wave's phase 0): the one before ends there too.
        pitches.push(kRate * periods / (edges[i - 1] - edges[first]));
        cuts.push(edges[i]);
        first = i;
      }
    }
    const periods = edges.length - 1 - first;
    pitches.push(periods > 0 ? kRate * periods / (edges.at(-1) - edges[first]) : 0);
    cuts.push(to);
    for (let i = 0; i < pitches.length; i++) {
      const sound = { startMs: ms(cuts[i]), endMs: ms(cuts[i + 1]), hz: pitches[i] };
      const last = sounds.at(-1);
      // A stall of the output inside a tone (12 ms seen at a load average of 20): one tone.
      if (last && sound.startMs - last.endMs < kStallMs && Math.abs(sound.hz / last.hz - 1) < 0.02) {
        last.endMs = sound.endMs;
      } else {
        sounds.push(sound);
      }
    }
  }
  for (const sound of sounds) sound.lengthMs = sound.endMs - sound.startMs;
  return sounds;
}

const kTickMs = 65536 / 1193180 * 1000;

// The sounds a speaker played against the tones the page scheduled (its log's entries, in order):
// each one there, at its pitch and of its length. A tenth of a tick (5.5 ms) short tells a whole
// tone from one whose end was cut by an output put to rest too soon (30-40 ms); the edges of a
// square wave place a tone's ends to a sample or two. Long, 25 ms: an output starved by a busy
// machine stalls and plays on later, which stretches a tone (by 6 ms, 12 ms of gap less 6 ms
// lost, at a load average of 20); nothing the page does makes a tone longer. `firstShortMs`: how
// much shorter a run's first sound (`fresh` in the log) may be, where an engine's own output
// loses more as a sound follows silence.
export function checkSounds(sounds, tones, assert, firstShortMs = kTickMs / 10) {
  const heard = sounds.filter((sound) => sound.lengthMs > 5);  // a click of a context starting is no tone
  const describe = () => heard.map((s) => `${s.hz.toFixed(1)} Hz ${s.lengthMs.toFixed(1)} ms at ${s.startMs.toFixed(1)}`).join('; ');
  assert.equal(heard.length, tones.length, `heard ${heard.length} sounds for ${tones.length} tones: ${describe()}`);
  for (const [i, tone] of tones.entries()) {
    const sound = heard[i];
    assert.ok(Math.abs(sound.hz / tone.freq - 1) < 0.01, `sound ${i}: ${sound.hz.toFixed(2)} Hz for a tone of ${tone.freq.toFixed(2)} Hz`);
    const offMs = sound.lengthMs - tone.length * 1000;
    assert.ok(offMs >= -(tone.fresh ? firstShortMs : kTickMs / 10) && offMs <= kStallMs,
              `sound ${i} (${tone.freq.toFixed(0)} Hz): ${sound.lengthMs.toFixed(1)} ms for a tone of ${(tone.length * 1000).toFixed(1)} ms: ${describe()}`);
  }
  return heard;
}

// A pause of the program's, from one sound's start to the next's, against the PC's `ticks`
// (which last between ticks - 1 and ticks, by where in a tick they start) and the hold the
// next sound's tone put on the program's clock while its speaker woke (`heldMs`, at most 500).
// Two ticks over tell a pause the page's timers kept (a few ms late) and one whose output woke
// later than the reading it was held by (tens of ms) from a pause 500 ms long. Under, a second
// more: a speaker slower to start than the hold's bound is heard late while the program keeps
// its pace, which shortens the pause heard after it (Chromium's resume took 1.5 s at a load
// average of 44).
export function checkPause(from, to, ticks, heldMs, assert) {
  const pauseMs = to.startMs - from.startMs;
  const least = (ticks - 1) * kTickMs - 1000, most = ticks * kTickMs + heldMs + 2 * kTickMs;
  assert.ok(pauseMs >= least && pauseMs <= most,
            `a pause of ${pauseMs.toFixed(1)} ms, not ${least.toFixed(1)} to ${most.toFixed(1)} (${ticks} ticks, the clock held ${heldMs.toFixed(1)} ms)`);
  return pauseMs;
}
