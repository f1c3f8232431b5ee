// Protocol details that the wasm build must keep exactly: blank and comment lines, errors that change
// nothing, 64-bit numbers, shortest float text, the virtual clock.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadDriver } from '../support/load-driver.mjs';

const drive = await loadDriver(['--fps', '30', '--seed', '7']);
const answer = (line) => JSON.parse(drive(line));

test('blank and comment lines get no answer', () => {
  for (const line of ['', '   ', '# a comment', '  # indented comment']) assert.equal(drive(line), '', JSON.stringify(line));
});

test('bad commands answer one clear error and leave the state as it was', () => {
  assert.equal(answer('start').ok, true);
  const before = answer('frames 3').value;
  const cases = [
    ['frames -1', /must not be negative/],
    ['frames 1.5', /whole number/],
    ['load 99', /no scene with index 99/],
    ['load 4294967296', /no scene with index 4294967296/],
    ['get Nope.field', /Nope/],
    ['until Time.time >< 1', /unknown operator/],
    ['setpref steer int 99999999999', /does not fit a 32-bit int/],
    ['setpref music float 1e300', /1e\+300/],
    ['seconds 1e300', /at most [0-9.]+ seconds .*, not 1e\+300/],
    ['bogus', /unknown command 'bogus'/],
  ];
  for (const [line, pattern] of cases) {
    const a = answer(line);
    assert.equal(a.ok, false, line);
    assert.match(a.error, pattern, line);
  }
  assert.deepEqual(answer('prefs').value.steer, undefined);
  const after = answer('frames 0').value;
  assert.deepEqual(after, before, 'no error moved the clock or the scene');
});

test('the virtual clock follows --fps and saved floats read back exactly', () => {
  const a = answer('frames 30').value;
  assert.equal(a.frame, 33);
  assert.ok(Math.abs(a.realtime - 33 / 30) < 1e-9, JSON.stringify(a));
  for (const [v, text] of [['0.1', '0.1'], ['1e-7', '1e-07'], ['3.4e38', '3.4e+38']]) {
    assert.equal(answer(`setpref probe float ${v}`).ok, true);
    assert.match(drive('pref probe'), new RegExp(`"float":${text.replace(/[.+]/g, '\\$&')}\\}`), v);
  }
});
