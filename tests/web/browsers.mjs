// Debian's headless Chromium and Firefox ESR, driven by puppeteer-core: Chromium over the
// DevTools protocol, Firefox over WebDriver BiDi. Each gets a fresh profile and a downloads
// folder of its own.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';

const chromiumFlags = [
  '--no-sandbox', // the tests run as root
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-features=Translate,OptimizationHints,MediaRouter',
];

// Resolves to {browser, downloads, close()}; firefoxPrefs adds preferences to Firefox's profile.
export async function launch(kind, { firefoxPrefs = {} } = {}) {
  const profile = mkdtempSync(join(tmpdir(), `quillmark-${kind}-`));
  const downloads = join(profile, 'downloads');
  let browser;
  if (kind === 'chromium') {
    browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      userDataDir: join(profile, 'profile'),
      args: chromiumFlags,
    });
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  } else {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: '/usr/bin/firefox-esr',
      headless: true,
      userDataDir: join(profile, 'profile'),
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'browser.download.alwaysOpenPanel': false,
        ...firefoxPrefs,
      },
    });
  }
  return {
    browser,
    downloads,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
