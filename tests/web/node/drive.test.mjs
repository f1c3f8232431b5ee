// The wasm driver under Node: the same protocol as `cashvan drive`, through the page's entry point.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadDriver } from '../support/load-driver.mjs';
import { sessionCommands } from '../support/sessions.mjs';

const drive = await loadDriver();
const answer = (line) => JSON.parse(drive(line));
const value = (line) => {
  const a = answer(line);
  assert.equal(a.ok, true, `${line} -> ${JSON.stringify(a)}`);
  return a.value;
};

test('a session from launch through consent, the menu and level selection reaches level 0', () => {
  const answers = sessionCommands('launch-to-level0.txt').map((line) => [line, answer(line)]);
  for (const [line, a] of answers) assert.equal(a.ok, true, `${line} -> ${JSON.stringify(a)}`);
  const of = (cmd) => answers.filter(([line]) => line === cmd).map(([, a]) => a.value);
  assert.deepEqual(of('until Scene.index == 3 15')[0].met, true);
  assert.equal(of('get LevelSelection.Level_Index')[0], 0);
  assert.equal(of('get GamePlay.level_index')[0], 0);
  assert.equal(of('get Time.timeScale')[0], 0, 'the objective dialog holds the level');
  const van = of('get GamePlay.Van.position')[0];
  assert.ok(Array.isArray(van) && van.length === 3 && van.every(Number.isFinite), JSON.stringify(van));
  assert.equal(globalThis.cashvanDriveReady, false, 'the session ends with quit');
});

test('after quit the entry point refuses lines instead of running a dead engine', () => {
  const a = JSON.parse(globalThis.cashvanDrive('frames 1'));
  assert.equal(a.ok, false);
  assert.match(a.error, /not ready/);
});
