// Takes docs/browser.png: the page at its main menu in headless Chromium.
// Usage: node docs/browser_screenshot.mjs SITE_DIR OUTPUT_PNG (after scripts/web_build.sh)
import fs from 'node:fs';
import { serveSite, launch, waitForScreen } from '../tests/browser/harness.mjs';

const [site, output] = process.argv.slice(2);
const { server, url } = await serveSite(fs.realpathSync(site));
const { browser, userDataDir } = await launch();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 820 });
  await page.goto(url);
  await waitForScreen(page, 'text.includes("WOULD YOU LIKE INSTRUCTIONS")');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("PRESS THE ENTER KEY")');
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'text.includes("Toggle Sound")');
  await page.screenshot({ path: output });
} finally {
  await browser.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
