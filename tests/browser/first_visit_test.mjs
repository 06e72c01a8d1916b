// A first visit to the site is sent each of its files once, the service worker's install
// included: the worker keeps what the page fetched, from the browser's cache, or asks whether it
// changed (a 304), and fetches only what the page did not. Then a visit with the server gone is
// answered from the worker, whole. In the engine PTREVOK_ENGINE names.
// Usage: node first_visit_test.mjs SITE_DIR
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { serveSite, launch, until, waitForScreen, engine, lacks } from './harness.mjs';

const site = path.resolve(process.argv[2]);
// The files the worker keeps, as its stamped list names them.
const kept = fs.readFileSync(path.join(site, 'sw.js'), 'utf8').match(/["']([^"']*index\.html[^"']*)["']\.split/)[1].split(' ');

async function firstVisit() {
  const { server, url, missing } = await serveSite(site);
  // The files sent whole, by address; a 304 (the file unchanged since the copy asked about) is
  // not sent again.
  const asked = new Map();
  server.on('request', (request, response) => response.on('finish', () => {
    if (response.statusCode === 200) asked.set(request.url, (asked.get(request.url) || 0) + 1);
  }));
  let launched;
  try {
    launched = await launch();
    const page = await (await launched.browser.createBrowserContext()).newPage();
    await page.goto(url);
    await waitForScreen(page, 'Dovrin-Sute Presents');
    // The worker has kept every file once it controls the page.
    await until(page, async (files) => {
      if (navigator.serviceWorker.controller === null) return false;
      const names = await caches.keys();
      if (names.length !== 1) return false;
      const cache = await caches.open(names[0]);
      return (await Promise.all(files.map((file) => cache.match(file)))).every(Boolean);
    }, [kept]);
    const twice = [...asked].filter(([, count]) => count > 1).map(([address, count]) => `${address} ${count} times`);
    if (lacks('http cache')) {
      console.log(`skipped in ${engine} (its driver has no http cache): the count of files sent (${twice.join(', ')})`);
    } else {
      assert.deepEqual(twice, [], `files sent more than once: ${twice.join(', ')}`);
      assert.ok(!(asked.has('/') && asked.has('/index.html')), 'the page asked for by two addresses');
    }
    for (const file of kept.filter((name) => name !== 'index.html')) assert.ok(asked.has('/' + file), `${file} never sent`);
    assert.deepEqual(missing, []);
    // What the worker kept is the page, whole: with the server gone it starts as before.
    server.close();
    server.closeAllConnections();
    await page.reload();
    await waitForScreen(page, 'Dovrin-Sute Presents');
  } finally {
    if (launched) {
      await launched.browser.close().catch(() => {});
      fs.rmSync(launched.userDataDir, { recursive: true, force: true });
    }
    server.close();
  }
}

const started = Date.now();
try {
  await firstVisit();
  console.log(`ok: a first visit, each file sent once, then a start with the server gone, in ${engine} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
} catch (error) {
  console.error(`FAILED: a first visit, each file sent once, then a start with the server gone, in ${engine}`);
  console.error(error);
  process.exit(1);
}
