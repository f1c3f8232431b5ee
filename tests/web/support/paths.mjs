// Where the tests find what they run: the built folder, the driver module and a native `cashvan`.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

// The player's static folder that scripts/web.sh builds.
export function webFolder() {
  return resolve(process.env.CASHVAN_WEB_FOLDER || join(repoRoot, 'build/web'));
}

// The test build's folder beside it: the automation console and the WebGL2 probe.
export function driveFolder() {
  return resolve(process.env.CASHVAN_WEB_DRIVE_FOLDER || join(repoRoot, 'build/web-drive'));
}

export function driverModulePath() {
  return resolve(process.env.CASHVAN_WEB_DRIVE || join(driveFolder(), 'cashvan_drive.js'));
}

// A desktop `cashvan` to compare answers with: $CASHVAN_BINARY, else the first of the usual builds.
export function nativeBinary() {
  if (process.env.CASHVAN_BINARY) return process.env.CASHVAN_BINARY;
  for (const preset of ['release', 'debug', 'asan']) {
    const p = join(repoRoot, 'build', preset, 'cashvan');
    if (existsSync(p)) return p;
  }
  return null;
}
