// The player's page around the game's canvas: loading, saves kept in IndexedDB, the phone's manners (first
// tap: audio, full screen, landscape lock, motion permission; portrait covers and pauses; a hidden tab
// pauses; Back is the game's Back), the offline cache.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var portrait = document.getElementById('portrait');
  var notice = document.getElementById('notice');
  var started = false;

  function showNotice(text, seconds) {
    notice.textContent = text;
    notice.classList.add('shown');
    setTimeout(function () { notice.classList.remove('shown'); }, (seconds || 6) * 1000);
  }

  // Saves: the game writes to its data folder in memory; a moment after each committed write the folder is
  // copied to IndexedDB. One copy at a time; a write during a copy asks for one more.
  var syncing = false, again = false, syncTimer = 0;
  function persist() {
    if (syncTimer) return;
    syncTimer = setTimeout(function () {
      syncTimer = 0;
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.warn('cashvan: the saved games could not be stored: ' + err);
        else console.log('cashvan: saves stored');
        if (again) { again = false; persist(); }
      });
    }, 50);
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    // The game's log: information as plain lines, warnings and errors as warnings.
    printErr: function (text) { if (/\] \[(info|debug)\] /.test(text)) console.log(text); else console.warn(text); },
    setStatus: function (text) { if (text) progress.textContent = text.replace(/\(.*\)/, '').trim() || 'Loading…'; },
    cashvanPersist: persist,
    // The saves' folder on IndexedDB, read back before the game starts.
    preRun: [function () {
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      addRunDependency('saves');
      FS.syncfs(true, function (err) {
        if (err) console.warn('cashvan: the saved games could not be read back: ' + err);
        Module.cashvanPersistReady = !err;
        removeRunDependency('saves');
      });
    }],
    postRun: [function () {
      started = true;
      loading.classList.remove('shown');
      checkOrientation();
      askPersistentStorage();
    }],
  };

  // The tab going behind others: stored at once, since a closed tab gets no later chance. SDL pauses the
  // game on the same event.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden' && started) persist();
  });
  window.addEventListener('pagehide', function () { if (started) persist(); });

  // Portrait: a notice over the game, which pauses as a minimised window does.
  var covered = false;
  function checkOrientation() {
    var upright = window.innerHeight > window.innerWidth;
    portrait.classList.toggle('shown', upright);
    if (!started || upright === covered) return;
    covered = upright;
    Module._cashvan_web_cover(upright ? 1 : 0);
  }
  window.addEventListener('resize', checkOrientation);
  window.addEventListener('orientationchange', checkOrientation);
  checkOrientation();

  // Back: an entry of our own in the history, put back each time the gesture takes it.
  history.replaceState({ cashvan: 'base' }, '');
  history.pushState({ cashvan: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ cashvan: 'game' }, '');
    if (started) Module._cashvan_web_back();
  });

  // Tilt: the orientation angles as the gravity an accelerometer would read, in the device's own axes.
  var tiltSeen = false;
  function onOrientation(e) {
    if (e.beta === null || e.gamma === null || !started) return;
    tiltSeen = true;
    var b = e.beta * Math.PI / 180, g = e.gamma * Math.PI / 180;
    Module._cashvan_web_tilt(-Math.sin(g) * Math.cos(b), Math.sin(b), Math.cos(b) * Math.cos(g));
  }
  function listenTilt() {
    window.addEventListener('deviceorientation', onOrientation);
    setTimeout(function () {
      if (!tiltSeen && started) showNotice('No motion sensor here: tilt steering needs a phone or tablet.');
    }, 3000);
  }

  // The first touch or click: what a browser only allows on a gesture.
  var firstDone = false;
  function firstGesture() {
    if (firstDone) return;
    firstDone = true;
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
    var el = document.documentElement;
    var isPhone = matchMedia('(pointer: coarse)').matches;
    if (isPhone && el.requestFullscreen && !document.fullscreenElement) {
      el.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
    if (window.DeviceOrientationEvent && typeof DeviceOrientationEvent.requestPermission === 'function') {
      DeviceOrientationEvent.requestPermission().then(function (state) {
        if (state === 'granted') listenTilt();
        else showNotice('Motion access refused: tilt steering is off.');
      }).catch(function () {});
    } else if (window.DeviceOrientationEvent) {
      listenTilt();
    }
  }
  window.addEventListener('touchstart', firstGesture, { passive: true });
  window.addEventListener('pointerdown', firstGesture);
  window.addEventListener('keydown', firstGesture);
  // SDL's audio starts later than the first gesture may come: resumed on every touch until it runs.
  window.addEventListener('touchend', function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
  }, { passive: true });

  // Saves that the browser may clear (private mode, storage refused): said once.
  function askPersistentStorage() {
    if (!Module.cashvanPersistReady) {
      showNotice('Saving is not available in this browser window: progress lasts until the tab is closed.', 8);
      return;
    }
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      if (granted || localStorage.getItem('cashvan-storage-told')) return;
      localStorage.setItem('cashvan-storage-told', '1');
      showNotice('This browser may clear saved progress when it runs short of space.', 8);
    }).catch(function () {});
  }

  // Offline once loaded.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('cashvan: no offline cache: ' + e);
    });
  }
})();
