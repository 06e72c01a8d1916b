// Takes the page's pictures in headless Chromium: docs/browser.png, the page at its main menu,
// and docs/tablet.png, a tablet lying down (touch emulated) at an Addition problem, reached by
// tapping the on-screen keys.
// Usage: node docs/browser_screenshot.mjs SITE_DIR OUTPUT_DIR (after scripts/web_build.sh)
import fs from 'node:fs';
import path from 'node:path';
import { serveSite, launch, waitForScreen } from '../tests/browser/harness.mjs';

const [site, output] = process.argv.slice(2);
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

  const tablet = await (await browser.createBrowserContext()).newPage();
  await tablet.emulate({
    userAgent: await browser.userAgent(),
    viewport: { width: 1024, height: 768, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
  });
  await tablet.goto(url);
  const tap = async (label) => (await tablet.$(`#keys [aria-label="${label}"]`)).tap();
  await waitForScreen(tablet, 'WOULD YOU LIKE INSTRUCTIONS');
  await tap('N');
  await tap('Enter');
  await waitForScreen(tablet, 'Toggle Sound');
  await tap('Enter');
  await waitForScreen(tablet, 'HOW MANY PROBLEMS');
  await tap('5');
  await tap('Enter');
  await waitForScreen(tablet, 'What is');
  await tablet.screenshot({ path: path.join(output, 'tablet.png') });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
