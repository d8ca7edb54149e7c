// Photographs the page once it is ready, in headless Chromium: node screenshot.mjs ADDRESS PNG
// (./run web's picture on a machine without a display).
import { launch } from './browsers.mjs';

const [address, picture] = process.argv.slice(2);
const { browser, close } = await launch('chromium');
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 480 });
  await page.goto(address);
  await page.waitForSelector('html[data-ready]', { timeout: 60_000 });
  await page.screenshot({ path: picture });
} finally {
  await close();
}
