// Takes the page's pictures in headless Chromium: docs/browser.png, the page at its main menu,
// and, touch emulated, at an Addition problem reached by tapping the on-screen keys:
// docs/tablet.png, a tablet lying down, docs/phone-upright.png and docs/phone-lying.png, a
// phone of 412 x 915 CSS pixels both ways, and docs/phone-small-lying.png, a small phone of
// 667 x 375 lying down; and docs/zoom-200.png, a 1280 x 800 window at 200 % zoom (640 x 400 CSS
// pixels of 2 device pixels each) at the main menu.
// Usage: node docs/browser_screenshot.mjs SITE_DIR OUTPUT_DIR (after scripts/web_build.sh)
import fs from 'node:fs';
import path from 'node:path';
import { serveSite, launch, waitForScreen } from '../tests/browser/harness.mjs';

const [site, output] = process.argv.slice(2);

// A touch screen of this size (no keyboard) at an Addition problem, reached by tapping the
// on-screen keys.
async function touchShot(browser, url, size, file) {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.emulate({
    userAgent: await browser.userAgent(),
    viewport: { ...size, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
  });
  await page.goto(url);
  const tap = async (label) => (await page.$(`#keys [aria-label="${label}"]`)).tap();
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await tap('N');
  await tap('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await tap('Enter');
  await waitForScreen(page, 'HOW MANY PROBLEMS');
  await tap('5');
  await tap('Enter');
  await waitForScreen(page, 'What is');
  await page.screenshot({ path: path.join(output, file) });
  await page.browserContext().close();
}

const { server, url } = await serveSite(fs.realpathSync(site));
const { browser, userDataDir } = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 820 });
  await page.goto(url);
  await waitForScreen(page, 'WOULD YOU LIKE INSTRUCTIONS');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'PRESS THE ENTER KEY');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'Toggle Sound');
  await page.screenshot({ path: path.join(output, 'browser.png') });

  await touchShot(browser, url, { width: 1024, height: 768 }, 'tablet.png');
  await touchShot(browser, url, { width: 412, height: 915 }, 'phone-upright.png');
  await touchShot(browser, url, { width: 915, height: 412 }, 'phone-lying.png');
  await touchShot(browser, url, { width: 667, height: 375 }, 'phone-small-lying.png');

  // Browser zoom is a smaller viewport of larger pixels.
  const zoomed = await (await browser.createBrowserContext()).newPage();
  await zoomed.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 });
  await zoomed.goto(url);
  await waitForScreen(zoomed, 'WOULD YOU LIKE INSTRUCTIONS');
  await zoomed.keyboard.press('n');
  await zoomed.keyboard.press('Enter');
  await waitForScreen(zoomed, 'Toggle Sound');
  await zoomed.screenshot({ path: path.join(output, 'zoom-200.png') });
  await zoomed.browserContext().close();
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
