// `cashvan drive` on the wasm build under Node: command lines on standard input, one answer line each on
// standard output, through the same cashvanDrive entry point the test page has.
//   node --no-experimental-fetch tests/web/support/drive-cli.mjs [--fps N] [--seed N] [--data-dir DIR]
// CASHVAN_WEB_DRIVE names the driver module (default build/web/cashvan_drive.js).
import { createInterface } from 'node:readline';
import { loadDriver } from './load-driver.mjs';

// The module's own lines (logs) go to standard error, never among the answers.
const drive = await loadDriver(process.argv.slice(2), { output: (text) => process.stderr.write(text + '\n') }).catch(
  (e) => {
    process.stderr.write(`drive-cli: ${e.message}\n`);
    process.exit(1);
  },
);
const rl = createInterface({ input: process.stdin, crlfDelay: Infinity, terminal: false });
rl.on('line', (line) => {
  if (!globalThis.cashvanDriveReady) return; // after quit the session has ended
  const answer = drive(line);
  if (answer) process.stdout.write(answer + '\n');
  if (!globalThis.cashvanDriveReady) rl.close();
});
rl.on('close', () => process.exit(0));
