// Drives the page as a pupil would, for the benches: the menu's light bar, the sound's setting,
// and Multiplication problems answered right (a product's digits are typed from the right, and
// a third digit ends the answer without Enter).
import { spawn } from 'node:child_process';
import { until, waitForScreen } from '../tests/browser/harness.mjs';

// Runs `script` once more in a process of its own for one engine, with `childVariable` set so it
// measures instead of spawning: a browser, profile and sound server that nothing before shares.
// Its exit code and the last line it printed.
export async function inChild(script, args, engine, childVariable) {
  const child = spawn(process.execPath, [script, ...args], {
    env: { ...process.env, PTREVOK_ENGINE: engine, [childVariable]: '1' }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  const code = await new Promise((resolve) => child.on('close', resolve));
  return { code, line: output.trim().split('\n').pop() };
}

// The number at the end of the problem's columns on screen row `row` (1-based).
export function operand(text, row) {
  return Number(text.split('\n')[row - 1].slice(30, 44).trim().split(/\s+/).pop());
}

export function drive(page) {
  let entry = 1;  // the menu's entry under the light bar
  const d = {
    // Moves the light bar to entry `to` and takes it.
    async choose(to) {
      for (; entry !== to; entry += Math.sign(to - entry)) {
        const generation = await page.evaluate(() => Module.ptrevokPage.shown.generation);
        await page.keyboard.press(to > entry ? 'ArrowDown' : 'ArrowUp');
        await until(page, (g) => Module.ptrevokPage.shown.generation !== g && Module.ptrevokPage.shown.settled, [generation]);
      }
      await page.keyboard.press('Enter');
    },
    // From the title, past the question about instructions, to the menu.
    async toMenu() {
      await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
      await page.keyboard.type('n');
      await page.keyboard.press('Enter');
    },
    // From the menu, back to it.
    async setSound(on) {
      await waitForScreen(page, 'Toggle Sound');
      await d.choose(5);
      await waitForScreen(page, 'Choose One');
      await page.keyboard.type(on ? '1' : '2');
      await page.keyboard.press('Enter');
      await waitForScreen(page, 'Toggle Sound');
    },
    // From the menu to the first of `problems` Multiplication problems.
    async startMultiplication(problems) {
      await waitForScreen(page, 'Toggle Sound');
      await d.choose(3);
      await waitForScreen(page, 'HOW MANY PROBLEMS');
      await page.keyboard.type(String(problems));
      await page.keyboard.press('Enter');
    },
    // The keys that answer problem number `problem` right, once it is shown.
    async rightAnswer(problem) {
      const shown = await waitForScreen(page, `PROBLEM # ${problem}`, 'What is');
      const digits = String(operand(shown.text, 10) * operand(shown.text, 11));
      return [...[...digits].reverse(), ...(digits.length < 3 ? ['Enter'] : [])];
    },
    async answer(problem) {
      for (const key of await d.rightAnswer(problem)) await page.keyboard.press(key);
      await waitForScreen(page, 'Correct');
    },
    // From the results, back to the menu.
    async practiceAgain() {
      await waitForScreen(page, 'PRACTICE AGAIN');
      await page.keyboard.type('y');
      await page.keyboard.press('Enter');
      await waitForScreen(page, 'Toggle Sound');
    },
  };
  return d;
}
