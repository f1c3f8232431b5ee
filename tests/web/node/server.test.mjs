// The static server of scripts/web.sh and the tests: it serves the folder and nothing outside it.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileFor, serve } from '../../../scripts/web/server.mjs';

const top = mkdtempSync(join(tmpdir(), 'cashvan-serve-'));
const root = join(top, 'site');
mkdirSync(join(root, 'probe'), { recursive: true });
writeFileSync(join(root, 'index.html'), '<p>home</p>');
writeFileSync(join(root, 'probe', 'index.html'), '<p>probe</p>');
writeFileSync(join(root, 'game.wasm'), Buffer.from([0, 97, 115, 109]));
writeFileSync(join(top, 'secret.txt'), 'outside');
after(() => rmSync(top, { recursive: true, force: true }));

// The tests run without Node's fetch (the wasm module needs it off), so requests go through node:http.
function fetchRaw(url, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request(url, { method }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end(method === 'POST' ? 'x' : undefined);
  });
}

test('request paths map to files inside the folder only', () => {
  const cases = [
    ['/', join(root, 'index.html')],
    ['/probe/', join(root, 'probe', 'index.html')],
    ['/probe', join(root, 'probe', 'index.html')],
    ['/game.wasm?v=2#x', join(root, 'game.wasm')],
    ['/../secret.txt', null],
    ['/%2e%2e/secret.txt', null],
    ['/probe/../../secret.txt', null],
    ['/%00index.html', null],
    ['/%E0%A4%A', null],
    ['/missing.js', null],
  ];
  for (const [path, file] of cases) assert.equal(fileFor(root, path), file, path);
});

test('files are served with their types, and the rest is refused', async () => {
  const { server, url } = await serve(root);
  try {
    assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    const wasm = await fetchRaw(new URL('game.wasm', url));
    assert.equal(wasm.status, 200);
    assert.equal(wasm.type, 'application/wasm');
    assert.deepEqual([...wasm.body], [0, 97, 115, 109]);
    assert.equal((await fetchRaw(url)).body.toString(), '<p>home</p>');
    assert.equal((await fetchRaw(new URL('missing.js', url))).status, 404);
    assert.equal((await fetchRaw(url, 'POST')).status, 405);
  } finally {
    server.close();
  }
});
