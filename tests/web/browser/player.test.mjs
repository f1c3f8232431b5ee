// The player's page in headless Chromium on a phone's screen: it draws the game at the device's pixel ratio,
// touches take it from the consent dialog to level selection, the consent survives a reload, a hidden tab and
// portrait pause it, and the Back gesture is the game's Back. The player's build has no automation entry
// point, so what happened is read from the game's log on the console and from the pixels.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { serve } from '../../../scripts/web/server.mjs';
import { PHONE, launchBrowser, phonePage } from '../support/browser.mjs';
import { webFolder } from '../support/paths.mjs';
import { colourCount, decodePng } from '../support/png.mjs';

let server, base, chromium;

before(async () => {
  ({ server, url: base } = await serve(webFolder()));
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  server?.close();
});

// The console's lines as they come, and a wait for the first one (after `from`) that matches.
function consoleLines(page) {
  const lines = [];
  const waiters = [];
  page.on('console', (msg) => {
    lines.push(msg.text());
    for (const w of [...waiters]) w.check();
  });
  return {
    lines,
    mark: () => lines.length,
    wait(pattern, { from = 0, timeout = 60_000 } = {}) {
      return new Promise((resolve, reject) => {
        const w = {
          check() {
            const i = lines.findIndex((l, k) => k >= from && pattern.test(l));
            if (i < 0) return;
            waiters.splice(waiters.indexOf(w), 1);
            clearTimeout(w.timer);
            resolve(lines[i]);
          },
        };
        w.timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no console line matched ${pattern} in ${timeout} ms; last lines:\n${lines.slice(-15).join('\n')}`));
        }, timeout);
        waiters.push(w);
        w.check();
      });
    },
  };
}

// The game lays its UI out on a canvas 720 reference pixels high, as wide as the screen's shape makes it, origin
// bottom left; a point there in CSS pixels of the phone's landscape screen.
function cssPoint(refX, refY, fromCentre = true) {
  const k = PHONE.height / 720;
  const x = fromCentre ? PHONE.width / 2 + refX * k : refX * k;
  const y = fromCentre ? PHONE.height / 2 - refY * k : PHONE.height - refY * k;
  return { x, y };
}

async function openGame(page, log) {
  await page.goto(base, { waitUntil: 'load' });
  await log.wait(/Window: scene 0 on screen|Window: scene 1 on screen/);
}

// The colours on screen; with $CASHVAN_WEB_SHOTS set, the picture is kept there under `name`.
async function canvasColours(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (process.env.CASHVAN_WEB_SHOTS) writeFileSync(join(process.env.CASHVAN_WEB_SHOTS, `web-${name}.png`), png);
  return colourCount(decodePng(png));
}

test('the player page draws the game, and touches take it from consent to level selection and Back', async () => {
  const { page, problems } = await phonePage(chromium.browser);
  const log = consoleLines(page);
  await openGame(page, log);
  assert.equal(await page.title(), 'Cash Van');
  assert.equal(await page.evaluate(() => typeof window.cashvanDrive), 'undefined', 'no automation in the player build');

  // The canvas covers the window at the device's pixel ratio.
  const size = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
  assert.deepEqual(size, [PHONE.width * 3, PHONE.height * 3, PHONE.width, PHONE.height]);
  assert.equal(await page.$eval('#loading', (e) => getComputedStyle(e).display), 'none');

  // The consent dialog drawn: far more than a cleared canvas's one colour.
  await new Promise((r) => setTimeout(r, 1500));
  const dialogColours = await canvasColours(page, 'consent');
  assert.ok(dialogColours > 40, `the consent screen has ${dialogColours} colours`);

  // Its OK button sits 170 right of and 220 below the middle.
  let from = log.mark();
  const ok = cssPoint(170, -220);
  await page.touchscreen.tap(ok.x, ok.y);
  await log.wait(/Window: scene 1 on screen/, { from });
  await log.wait(/saves stored/, { from });

  // The menu's app-open ad, closed by its close control in the top right corner (66 in from each side).
  await log.wait(/Window: an ad covers the game/, { from });
  from = log.mark();
  const close = { x: PHONE.width - 66 * (PHONE.height / 720), y: 66 * (PHONE.height / 720) };
  await page.touchscreen.tap(close.x, close.y);
  await log.wait(/Window: the ad is closed/, { from });
  await new Promise((r) => setTimeout(r, 500));

  // Play, 25 above the middle.
  from = log.mark();
  const play = cssPoint(0, 25);
  await page.touchscreen.tap(play.x, play.y);
  await log.wait(/Window: scene 2 on screen/, { from });
  await new Promise((r) => setTimeout(r, 1000));
  assert.ok((await canvasColours(page, 'level-selection')) > 40, 'level selection is drawn');

  // The browser's Back gesture: level selection goes back to the menu, and the page stays.
  from = log.mark();
  const url = page.url();
  await page.evaluate(() => history.back());
  await log.wait(/Window: scene 1 on screen/, { from });
  assert.equal(page.url(), url);

  // The DevTools protocol's touches are never cancelable, so Chromium says so each time SDL cancels one.
  assert.deepEqual(problems.filter((p) => !/Ignored attempt to cancel a touch\w+ event with cancelable=false/.test(p)), []);
  await page.close();
});

test('the consent given survives a reload of the page', async () => {
  const { page, problems } = await phonePage(chromium.browser);
  const log = consoleLines(page);
  await openGame(page, log);
  // Whatever the earlier test left: consent is given here and stored.
  if (!log.lines.some((l) => /Window: scene 1 on screen/.test(l))) {
    await new Promise((r) => setTimeout(r, 1000));
    const from = log.mark();
    const ok = cssPoint(170, -220);
    await page.touchscreen.tap(ok.x, ok.y);
    await log.wait(/Window: scene 1 on screen/, { from });
    await log.wait(/saves stored/, { from });
  }
  await page.reload({ waitUntil: 'load' });
  const from = log.mark();
  // Straight past the consent screen to the menu, without a touch.
  await log.wait(/Window: scene 1 on screen/, { from, timeout: 30_000 });
  assert.deepEqual(problems, []);
  await page.close();
});

test('a hidden tab and a phone held upright pause the game; back in front and landscape it plays on', async () => {
  const { page, problems } = await phonePage(chromium.browser);
  const log = consoleLines(page);
  await openGame(page, log);
  await new Promise((r) => setTimeout(r, 500));

  let from = log.mark();
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await log.wait(/Window: in the background, the game is paused/, { from });
  from = log.mark();
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await log.wait(/Window: in front again/, { from });

  // Upright: the notice covers the game, which pauses.
  from = log.mark();
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: false });
  await log.wait(/Window: in the background, the game is paused/, { from });
  assert.equal(await page.$eval('#portrait', (e) => getComputedStyle(e).display), 'flex');
  from = log.mark();
  await page.setViewport(PHONE);
  await log.wait(/Window: in front again/, { from });
  assert.equal(await page.$eval('#portrait', (e) => getComputedStyle(e).display), 'none');

  assert.deepEqual(problems, []);
  await page.close();
});
