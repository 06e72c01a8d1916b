// Navigation to the first frame, first visit: the page against a one-canvas Emscripten page
// (bench/minimal_page), loaded in turn in fresh browser contexts so both see the same machine.
// Also where each page's time goes: its script and its wasm received, the wasm instantiated,
// main called, and the frame drawn.
// Usage: node bench/page_first_frame.mjs SITE_DIR MINIMAL_DIR [LOADS]
//        (bench/page_first_frame.sh builds both and runs this)
import path from 'node:path';
import { serveSite, launch, until } from '../tests/browser/harness.mjs';

const site = path.resolve(process.argv[2]);
const minimal = path.resolve(process.argv[3]);
const kLoads = Number(process.argv[4] || 15);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// What a first visit took, from the navigation's start: the document, the script and the wasm
// received, and the frame painted.
async function visit(browser, url, firstFrame) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  // When the wasm was compiled and instantiated, and when the runtime was ready to call main.
  await page.evaluateOnNewDocument(() => {
    window.benchMarks = {};
    for (const name of ['instantiateStreaming', 'instantiate']) {
      const original = WebAssembly[name];
      WebAssembly[name] = (...args) => original.apply(WebAssembly, args).then((result) => {
        window.benchMarks.instantiated = performance.now();
        return result;
      });
    }
    window.Module = { preRun: [() => { window.benchMarks.main = performance.now(); }] };
  });
  await page.goto(url);
  const frame = await until(page, firstFrame);
  const ends = await page.evaluate(() => {
    const end = (suffix) => {
      const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith(suffix));
      return entry ? entry.responseEnd : NaN;
    };
    return {
      document: performance.getEntriesByType('navigation')[0].responseEnd, js: end('.js'), wasm: end('.wasm'),
      instantiated: window.benchMarks.instantiated, main: window.benchMarks.main,
    };
  });
  await context.close();
  return { frame, ...ends };
}

const real = await serveSite(site);
const floor = await serveSite(minimal);
const { browser } = await launch();
const runs = { page: [], floor: [] };
try {
  for (let i = 0; i < kLoads; i++) {
    // Alternated, the one that goes first changing each time.
    const order = i % 2 === 0 ? ['page', 'floor'] : ['floor', 'page'];
    for (const which of order) {
      runs[which].push(which === 'page'
        ? await visit(browser, real.url, () => Module.ptrevokPage.firstFrameMs)
        : await visit(browser, floor.url, () => window.firstFrameMs));
    }
  }
} finally {
  await browser.close();
  real.server.close();
  floor.server.close();
}
const describe = (name, list) => {
  const m = (key) => median(list.map((r) => r[key])).toFixed(1);
  console.log(`${name}: first frame median ${m('frame')} ms of ${list.length} (document ${m('document')}, ` +
              `script ${m('js')}, wasm ${m('wasm')} ms received, instantiated ${m('instantiated')}, main ${m('main')}); all: ${list.map((r) => r.frame.toFixed(0)).join(' ')}`);
};
describe('the page', runs.page);
describe('one-canvas Emscripten page', runs.floor);
const ratio = median(runs.page.map((r) => r.frame)) / median(runs.floor.map((r) => r.frame));
console.log(`ratio: ${ratio.toFixed(2)}x (goal: at most 1.3x)`);
