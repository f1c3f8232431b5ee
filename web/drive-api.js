// The test build's automation entry point: cashvanDrive(line) returns the answer line of one `cashvan drive`
// command; cashvanDriveReady is true while the engine takes commands (from the end of start-up until `quit`).
(function () {
  var driveLine = Module.cwrap('cashvan_drive_line', 'string', ['string']);
  var notReady = JSON.stringify({ ok: false, error: 'The engine is not ready yet.' });
  function ready() {
    return runtimeInitialized && !ABORT && Module._cashvan_drive_ready() !== 0;
  }
  Object.defineProperty(globalThis, 'cashvanDriveReady', { get: ready, configurable: true });
  globalThis.cashvanDrive = function (line) {
    return ready() ? driveLine(String(line)) : notReady;
  };
})();
