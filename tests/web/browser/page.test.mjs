// The browser build in headless Chromium on a phone's screen: the test page loads cleanly, a driver session
// through cashvanDrive gets through consent into level 0, and an SDL2 window gets a WebGL2 context.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { serve } from '../../../scripts/web/server.mjs';
import { PHONE, launchBrowser, phonePage } from '../support/browser.mjs';
import { driveFolder } from '../support/paths.mjs';
import { sessionCommands } from '../support/sessions.mjs';

let server, base, chromium;

before(async () => {
  ({ server, url: base } = await serve(driveFolder()));
  chromium = await launchBrowser();
});

after(async () => {
  await chromium?.close();
  server?.close();
});

test('the test page loads with no console error and a driver session reaches level 0', async () => {
  const { page, problems } = await phonePage(chromium.browser);
  await page.goto(base, { waitUntil: 'load' });
  await page.waitForFunction(() => window.cashvanDriveReady === true, { timeout: 60_000 });

  const screen = await page.evaluate(() => ({
    w: window.innerWidth,
    h: window.innerHeight,
    dpr: window.devicePixelRatio,
    touch: navigator.maxTouchPoints > 0 && 'ontouchstart' in window,
  }));
  assert.deepEqual(screen, { w: PHONE.width, h: PHONE.height, dpr: PHONE.deviceScaleFactor, touch: true });

  // The page's own console takes a command by hand: a touch on its line, a command, Enter.
  assert.equal(await page.$eval('#status', (e) => e.textContent), 'Engine ready: type a command.');
  await page.tap('input[name=cmd]');
  await page.keyboard.type('prefs');
  await page.keyboard.press('Enter');
  assert.deepEqual(
    await page.$$eval('#log div', (ds) => ds.map((d) => d.textContent)),
    ['> prefs', '{"ok":true,"value":{}}'],
  );

  const lines = sessionCommands('launch-to-level0.txt');
  const answers = await page.evaluate((ls) => ls.map((l) => window.cashvanDrive(l)), lines);
  const parsed = answers.map((a) => JSON.parse(a));
  parsed.forEach((a, i) => assert.equal(a.ok, true, `${lines[i]} -> ${answers[i]}`));
  const at = (cmd) => parsed[lines.indexOf(cmd)].value;
  assert.deepEqual(at('pref isUserConsent'), { int: 1 }, 'the consent answer is stored');
  assert.equal(at('until Scene.index == 3 15').met, true);
  assert.equal(at('get LevelSelection.Level_Index'), 0);
  assert.equal(at('get GamePlay.level_index'), 0);
  assert.equal(await page.evaluate(() => window.cashvanDriveReady), false, 'quit ends the session');

  assert.deepEqual(problems, []);
  await page.close();
});

test('an SDL2 window in the page gets a WebGL2 context that draws', async () => {
  const { page, problems } = await phonePage(chromium.browser);
  await page.goto(new URL('probe/', base).href, { waitUntil: 'load' });
  await page.waitForFunction(() => window.webglProbe !== undefined, { timeout: 60_000 });
  const probe = await page.evaluate(() => window.webglProbe);
  assert.equal(probe.ok, true, probe.error);
  assert.match(probe.version, /^OpenGL ES 3\.0 \(WebGL 2\.0/);
  // The clear colour (0.2, 0.6, 0.4) read back from the drawing buffer.
  const expected = [51, 153, 102];
  probe.pixel.forEach((c, i) => assert.ok(Math.abs(c - expected[i]) <= 1, `pixel ${probe.pixel}`));
  assert.ok(probe.drawable[0] > 0 && probe.drawable[1] > 0, `drawable ${probe.drawable}`);
  assert.deepEqual(problems, []);
  await page.close();
});
