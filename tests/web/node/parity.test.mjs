// The desktop's driver sessions against the wasm build: every answer line must be the desktop's, byte for byte.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import { nativeBinary } from '../support/paths.mjs';
import { sessionFiles, sessionsDir } from '../support/sessions.mjs';

const cli = fileURLToPath(new URL('../support/drive-cli.mjs', import.meta.url));
const native = nativeBinary();

function run(command, args, input) {
  const r = spawnSync(command, args, { input, encoding: 'utf8', timeout: 120_000, maxBuffer: 64 << 20 });
  assert.equal(r.status, 0, `${command} exited ${r.status}: ${r.stderr}`);
  return r.stdout.split('\n').filter((l) => l !== '');
}

for (const name of sessionFiles()) {
  test(`session ${name} answers as on the desktop`, { skip: native ? false : 'no desktop build of cashvan (build/*/cashvan or $CASHVAN_BINARY)' }, () => {
    const input = readFileSync(join(sessionsDir, name), 'utf8');
    const expected = run(native, ['drive'], input);
    const actual = run(process.execPath, ['--no-experimental-fetch', cli], input);
    assert.ok(expected.length > 0, 'the session has answers');
    assert.equal(actual.length, expected.length, 'one answer per command');
    const commands = input.split('\n').filter((l) => l.trim() !== '' && !l.trim().startsWith('#'));
    for (let i = 0; i < expected.length; ++i) assert.equal(actual[i], expected[i], `answer to: ${commands[i]}`);
  });
}
