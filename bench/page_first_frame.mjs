// Navigation to the first frame, first visit: the page against a one-canvas Emscripten page
// (bench/minimal_page), loaded in turn in fresh browser contexts so both see the same machine.
// Also where each page's time goes: its script and its wasm received, the wasm instantiated,
// main called, and the frame drawn.
// Usage: node bench/page_first_frame.mjs LOADS MINIMAL_DIR SITE_DIR [SITE_DIR...]
//        (bench/page_first_frame.sh builds both and runs this; more sites, such as an earlier
//        build of the page, are measured in the same rounds)
import path from 'node:path';
import { serveSite, launch, until } from '../tests/browser/harness.mjs';

const kLoads = Number(process.argv[2]);
const minimal = path.resolve(process.argv[3]);
const sites = process.argv.slice(4).map((site) => path.resolve(site));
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

const floor = await serveSite(minimal);
const pages = [];
for (const site of sites) pages.push({ site, ...(await serveSite(site)), runs: [] });
const floorRuns = [];
const { browser } = await launch();
try {
  for (let i = 0; i < kLoads; i++) {
    // Taken in turn, the one that goes first changing each round.
    const round = [() => visit(browser, floor.url, () => window.firstFrameMs).then((r) => floorRuns.push(r))];
    for (const page of pages) {
      round.push(() => visit(browser, page.url, () => Module.ptrevokPage.firstFrameMs).then((r) => page.runs.push(r)));
    }
    for (let k = 0; k < round.length; k++) await round[(i + k) % round.length]();
  }
} finally {
  await browser.close();
  floor.server.close();
  for (const page of pages) page.server.close();
}
const describe = (name, list) => {
  const m = (key) => median(list.map((r) => r[key])).toFixed(1);
  console.log(`${name}: first frame median ${m('frame')} ms of ${list.length} (document ${m('document')}, ` +
              `script ${m('js')}, wasm ${m('wasm')} ms received, instantiated ${m('instantiated')}, ` +
              `main ${m('main')}); all: ${list.map((r) => r.frame.toFixed(0)).join(' ')}`);
};
describe('one-canvas Emscripten page', floorRuns);
const floorMedian = median(floorRuns.map((r) => r.frame));
for (const page of pages) {
  describe(page.site, page.runs);
  const ratio = median(page.runs.map((r) => r.frame)) / floorMedian;
  console.log(`  ${ratio.toFixed(2)}x the one-canvas page (goal: at most 1.3x)`);
}
