// The CPU time of headless Chromium's threads, read from /proc, for the page's benches.
import fs from 'node:fs';

// CPU time of each live thread of the processes, in nanoseconds, by thread, with its name.
export function threadTimes(pids) {
  const times = new Map();
  for (const pid of pids) {
    let tasks = [];
    try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const task of tasks) {
      try {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        times.set(task, { ns, name: fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim() });
      } catch { /* the thread has ended */ }
    }
  }
  return times;
}
// What the threads alive at the end that `which` picks used since the start (a thread started
// since counts whole).
export function usedNs(start, end, which = () => true) {
  let total = 0;
  for (const [task, { ns, name }] of end) {
    if (which(name)) total += ns - (start.has(task) ? start.get(task).ns : 0);
  }
  return total;
}
// The renderer's own thread (named as the program), and its audio threads.
export const isMain = (name) => name === 'chromium';
export const isAudio = (name) => /audio/i.test(name);
// This browser's renderers and its audio service, by their command lines.
export function chromiumProcesses(userDataDir) {
  const found = { renderer: [], audio: [] };
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let command = '';
    try { command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (!command.includes(userDataDir)) continue;
    if (command.includes('--type=renderer')) found.renderer.push(pid);
    if (command.includes('audio.mojom.AudioService')) found.audio.push(pid);
  }
  return found;
}
