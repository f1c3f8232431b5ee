// Debian's Chromium, headless with WebGL2 on SwiftShader, kept off the network, with a phone's screen.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CASHVAN_CHROMIUM || '/usr/bin/chromium';

// A landscape phone: 844 x 390 CSS pixels at 3 device pixels each, touch, mobile.
export const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

export function chromiumArgs(userDataDir) {
  const args = [
    '--headless=new',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    // Off the network: no background fetches, updates, sync, first-run pages or QUIC.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-quic',
    '--no-default-browser-check',
    `--user-data-dir=${userDataDir}`,
  ];
  // Chromium's sandbox refuses to run as root; only there is it turned off.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// A fresh browser with a fresh profile; close() also removes the profile.
export async function launchBrowser() {
  const userDataDir = mkdtempSync(join(tmpdir(), 'cashvan-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: false, // the mode is chosen by --headless=new above
    args: chromiumArgs(userDataDir),
    ignoreDefaultArgs: ['--user-data-dir'],
    defaultViewport: PHONE,
  });
  return {
    browser,
    async close() {
      await browser.close().catch(() => {});
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// A page on the phone's screen that records console errors, page errors and failed requests.
export async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: PHONE,
    userAgent:
      'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 Mobile Safari/537.36',
  });
  const problems = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  return { page, problems };
}
