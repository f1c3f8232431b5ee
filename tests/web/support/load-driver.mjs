// Loads the wasm driver module into this Node process, as a page's <script> tag would, and resolves once
// cashvanDrive takes commands.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { driverModulePath } from './paths.mjs';

export function loadDriver(args = [], { modulePath = driverModulePath(), output = () => {} } = {}) {
  const dir = dirname(modulePath);
  const code = readFileSync(modulePath, 'utf8');
  return new Promise((resolve, reject) => {
    const Module = {
      arguments: args,
      // The wasm and the content's data file sit beside the module, wherever the process runs.
      locateFile: (file) => join(dir, file),
      print: output,
      printErr: output,
      onAbort: (what) => reject(new Error(`the driver module aborted: ${what}`)),
      postRun: [
        () =>
          globalThis.cashvanDriveReady
            ? resolve(globalThis.cashvanDrive)
            : reject(new Error('the engine did not start (see its output)')),
      ],
    };
    // The module is a classic script that reads a global Module; here its globals are parameters.
    const run = new Function('Module', 'require', '__dirname', '__filename', code);
    run(Module, createRequire(modulePath), dir, modulePath);
  });
}
