// Offline play: every file of the folder is kept once fetched. The network is asked first so that a new
// build reaches the player at once; without it, the kept copy answers.
'use strict';
var CACHE = 'cashvan-v1';
var FILES = ['./', 'index.html', 'page.js', 'cashvan.js', 'cashvan.wasm', 'cashvan.data', 'manifest.webmanifest',
  'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(fetch(e.request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function (c) { c.put(e.request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(e.request, { ignoreSearch: true }).then(function (hit) {
      return hit || Response.error();
    });
  }));
});
