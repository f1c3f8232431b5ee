// The player's page in headless Chromium on a phone's screen: it draws the game at the device's pixel ratio,
// touches take it from the consent dialog to level selection, the consent survives a reload, a hidden tab and
// portrait pause it, the Back gesture is the game's Back, a level opens and draws its 3D view with no key hint
// on a phone, and the store's addresses open as web pages in new tabs. The player's build has no automation
// entry point, so what happened is read from the game's log on the console, the pixels and window.open.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { serve } from '../../../scripts/web/server.mjs';
import { PHONE, launchBrowser, phonePage } from '../support/browser.mjs';
import { repoRoot, webFolder } from '../support/paths.mjs';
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

// The page's picture; with $CASHVAN_WEB_SHOTS set, also kept there under `name`.
async function shot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (process.env.CASHVAN_WEB_SHOTS) writeFileSync(join(process.env.CASHVAN_WEB_SHOTS, `web-${name}.png`), png);
  return png;
}

// The colours on screen; with $CASHVAN_WEB_SHOTS set, the picture is kept there under `name`.
async function canvasColours(page, name) {
  return colourCount(decodePng(await shot(page, name)));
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

// A page like a desktop's: the same screen, a mouse instead of a finger.
async function desktopPage(browser) {
  const { page, problems } = await phonePage(browser);
  await page.emulate({
    viewport: { ...PHONE, isMobile: false, hasTouch: false },
    userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/130.0 Safari/537.36',
  });
  return { page, problems };
}

// The ad that may cover the game after `from`, closed by its control in the top right corner.
async function closeAdIfShown(page, log, press, from) {
  const shown = await log.wait(/Window: an ad covers the game/, { from, timeout: 4000 }).catch(() => null);
  if (!shown) return;
  const closedFrom = log.mark();
  await press(PHONE.width - 66 * (PHONE.height / 720), 66 * (PHONE.height / 720));
  await log.wait(/Window: the ad is closed/, { from: closedFrom });
  await new Promise((r) => setTimeout(r, 500));
}

// From a fresh load to the menu, ready for presses: consent given if asked, the app-open ad closed.
async function openMenu(page, log, press) {
  const from = log.mark();
  await openGame(page, log);
  if (!log.lines.slice(from).some((l) => /Window: scene 1 on screen/.test(l))) {
    await new Promise((r) => setTimeout(r, 1000));
    const ok = cssPoint(170, -220);
    await press(ok.x, ok.y);
    await log.wait(/Window: scene 1 on screen/, { from });
  }
  await closeAdIfShown(page, log, press, from);
}

// From a fresh load to level 1's objective dialog, by presses alone (taps or clicks).
async function openLevel0(page, log, press) {
  await openMenu(page, log, press);
  let from = log.mark();
  const play = cssPoint(0, 25);
  await press(play.x, play.y);
  await log.wait(/Window: scene 2 on screen/, { from });
  await new Promise((r) => setTimeout(r, 1000));
  from = log.mark();
  const level0 = cssPoint(-440, 60);
  await press(level0.x, level0.y);
  await log.wait(/Window: scene 3 on screen/, { from, timeout: 90_000 });
  await closeAdIfShown(page, log, press, from);
  await new Promise((r) => setTimeout(r, 1500));
}

// Pixels of the help key's hint (its gold text) in the band at the bottom middle where the objective
// dialog names it.
function hintPixels(png) {
  const { width, height, pixels } = png;
  const k = (PHONE.height / 720) * 3;
  let n = 0;
  for (let y = Math.round(height - 54 * k); y < Math.round(height - 8 * k); ++y)
    for (let x = Math.round(width / 2 - 200 * k); x < Math.round(width / 2 + 200 * k); ++x) {
      const o = (y * width + x) * 4;
      const [r, g, b] = [pixels[o], pixels[o + 1], pixels[o + 2]];
      if (r > 220 && g > 160 && g < 215 && b < 90) ++n;
    }
  return n;
}

test('a level opens on the phone: its 3D view is drawn, and no hint names a key the phone lacks', async () => {
  const phone = await phonePage(chromium.browser);
  assert.equal(await phone.page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches), true);
  const phoneLog = consoleLines(phone.page);
  await openLevel0(phone.page, phoneLog, (x, y) => phone.page.touchscreen.tap(x, y));
  const withDialog = decodePng(await shot(phone.page, 'phone-objective'));
  assert.equal(hintPixels(withDialog), 0, 'the phone shows no "Press H for the keys"');

  // The objective closed by its cross (368 right of and 158 above the middle): the street in 3D, lit and
  // shaded, in the middle of the screen between the controls.
  const close = cssPoint(368, 158);
  await phone.page.touchscreen.tap(close.x, close.y);
  await new Promise((r) => setTimeout(r, 1500));
  const level = decodePng(await shot(phone.page, 'phone-level'));
  const w = level.width, h = level.height;
  const middle = new Uint8Array(((w / 2) * (h / 2) * 4) | 0);
  for (let y = h / 4, o = 0; y < (3 * h) / 4; ++y) {
    const row = level.pixels.subarray((y * w + w / 4) * 4, (y * w + (3 * w) / 4) * 4);
    middle.set(row, o);
    o += row.length;
  }
  const colours = colourCount({ pixels: middle });
  assert.ok(colours > 60, `the middle of the level's view has ${colours} colours`);

  await phone.page.close();

  // The same dialog on a desktop's page names the key: the band is where the hint would be.
  const desk = await desktopPage(chromium.browser);
  assert.equal(await desk.page.evaluate(() => matchMedia('(hover: none) and (pointer: coarse)').matches), false);
  const deskLog = consoleLines(desk.page);
  await openLevel0(desk.page, deskLog, (x, y) => desk.page.mouse.click(x, y));
  const deskShot = decodePng(await shot(desk.page, 'desktop-objective'));
  assert.ok(hintPixels(deskShot) > 50, `the desktop's page shows the hint (${hintPixels(deskShot)} gold pixels)`);

  const ignored = /Ignored attempt to cancel a touch\w+ event with cancelable=false/;
  assert.deepEqual([...phone.problems, ...desk.problems].filter((p) => !ignored.test(p)), []);
  await desk.page.close();
});

test("the menu's store and developer buttons open their web pages in new tabs", async () => {
  const { page, problems } = await phonePage(chromium.browser);
  // What the game asks the page to open, kept instead of opened (the test browser is off the network).
  await page.evaluateOnNewDocument(() => {
    window.cashvanOpened = [];
    window.open = (url, target, features) => {
      window.cashvanOpened.push([url, target, features]);
      return null;
    };
  });
  const log = consoleLines(page);
  const press = (x, y) => page.touchscreen.tap(x, y);
  await openMenu(page, log, press);

  // The round buttons along the bottom, 220 apart: rate us in the middle, the developer's apps right of it.
  for (const x of [0, 220]) {
    const at = cssPoint(x, 140 - 360);
    await press(at.x, at.y);
    await new Promise((r) => setTimeout(r, 700));
  }
  // The store's address is a market one, which a browser cannot open: its web page opens instead.
  const { links } = JSON.parse(readFileSync(join(repoRoot, 'content/settings.json'), 'utf8'));
  const app = /^market:\/\/details\?id=(.+)$/.exec(links.storePage);
  assert.ok(app, `the store page ${links.storePage} is a market address`);
  assert.deepEqual(await page.evaluate(() => window.cashvanOpened), [
    [links.storeWebAppPrefix + app[1], '_blank', 'noopener'],
    [links.developerPage, '_blank', 'noopener'],
  ]);
  const ignored = /Ignored attempt to cancel a touch\w+ event with cancelable=false/;
  assert.deepEqual(problems.filter((p) => !ignored.test(p)), []);
  await page.close();
});
