// Navigation to the first frame, first visit: the page against a one-canvas Emscripten page
// (bench/minimal_page), loaded in turn in fresh browser contexts so both see the same machine.
// Also where each page's time goes: its script and its wasm received, the wasm instantiated,
// main called, and the frame drawn. With --disk, in the same rounds, the page as one file
// (ptrevok.html) opened from disk against the one-canvas page built as one file, from disk too.
// Usage: node bench/page_first_frame.mjs LOADS MINIMAL_DIR SITE_DIR [SITE_DIR...]
//          [--disk MINIMAL_HTML ONE_FILE [ONE_FILE...]]
//        (bench/page_first_frame.sh builds them all and runs this; more sites or files, such as
//        an earlier build of the page, are measured in the same rounds)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveSite, launch, until } from '../tests/browser/harness.mjs';

const kLoads = Number(process.argv[2]);
const minimal = path.resolve(process.argv[3]);
const rest = process.argv.slice(4);
const disk = rest.includes('--disk') ? rest.splice(rest.indexOf('--disk')).slice(1).map((file) => path.resolve(file)) : [];
const sites = rest.map((site) => path.resolve(site));
const fileUrl = (file) => new URL('file://' + file).href;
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
// From disk: the floor built as one file, then the one files.
const [diskFloor, ...oneFiles] = disk.map((file) => ({ site: file, url: fileUrl(file), runs: [] }));
const { browser } = await launch();
try {
  for (let i = 0; i < kLoads; i++) {
    // Taken in turn, the one that goes first changing each round.
    const round = [() => visit(browser, floor.url, () => window.firstFrameMs).then((r) => floorRuns.push(r))];
    for (const page of pages) {
      round.push(() => visit(browser, page.url, () => Module.ptrevokPage.firstFrameMs).then((r) => page.runs.push(r)));
    }
    if (diskFloor) round.push(() => visit(browser, diskFloor.url, () => window.firstFrameMs).then((r) => diskFloor.runs.push(r)));
    for (const page of oneFiles) {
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
  // (A mark the page could not give, such as a file's script received, reads n/a.)
  const m = (key) => {
    const values = list.map((r) => r[key]).filter((value) => typeof value === 'number' && !Number.isNaN(value));
    return values.length === list.length ? median(values).toFixed(1) : 'n/a';
  };
  console.log(`${name}: first frame median ${m('frame')} ms of ${list.length} (document ${m('document')}, ` +
              `script ${m('js')}, wasm ${m('wasm')} ms received, instantiated ${m('instantiated')}, ` +
              `main ${m('main')}); all: ${list.map((r) => r.frame.toFixed(0)).join(' ')}`);
};
const compare = (floorName, floorList, list) => {
  describe(floorName, floorList);
  const floorMedian = median(floorList.map((r) => r.frame));
  for (const page of list) {
    describe(page.site, page.runs);
    const ratio = median(page.runs.map((r) => r.frame)) / floorMedian;
    console.log(`  ${ratio.toFixed(2)}x the one-canvas page (goal: at most 1.3x)`);
  }
};
// What each is to fetch or to copy, compressed as a server or an archive would.
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';
for (const { site } of pages) {
  const files = fs.readdirSync(site).map((name) => path.join(site, name)).filter((file) => fs.statSync(file).isFile());
  console.log(`${site}: ${files.length} files, gzip -9 ${kb(files.reduce((sum, file) => sum + gzipped(file), 0))} (goal < 80 KB)`);
}
for (const { site } of oneFiles) {
  console.log(`${site}: ${kb(fs.statSync(site).size)}, gzip -9 ${kb(gzipped(site))} (goal < 100 KB)`);
}
compare('one-canvas Emscripten page, served', floorRuns, pages);
if (diskFloor) compare('one-canvas Emscripten page as one file, from disk', diskFloor.runs, oneFiles);
