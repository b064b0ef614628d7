// Keeps a copy of every file of the site, so that the page opens and works
// without a network once a browser has loaded it. Each load asks the network
// first and refreshes the copy; without a network the copy answers.
"use strict";

const CACHE = "tavlo-site-v1";
const FILES = [
  "./",
  "index.html",
  "tavlo.css",
  "tavlo.js",
  "tavlo.wasm",
  "icon.png",
  "fonts/ipagp.ttf",
  "fonts/IPA-FONT-LICENSE.txt",
];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) { return caches.delete(n); }));
  }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(fetch(event.request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(event.request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(event.request, {ignoreSearch: true});
  }));
});
