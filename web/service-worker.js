// Keeps a copy of every file of the site, the guide's included, so that the
// page and the guide open and work without a network once a browser has
// loaded the page. Each load asks the network
// first and refreshes the copy; without a network the copy answers.
"use strict";

const CACHE = "tavlo-site-v1";
// The list is made from the site's list in web/CMakeLists.txt when the site
// is built.
const FILES = [
@TAVLO_SITE_OFFLINE_FILES@
  // The guide's files, filled in by the build (fill_service_worker.py).
  // @TAVLO_GUIDE_FILES@
];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n !== CACHE; }).map(function (n) { return caches.delete(n); }));
  }));
});

// The site's own files by their full address. Only they are answered here
// and kept: any other request, another site's or another page's under the
// same folder, goes to the network as if there were no worker.
const SITE = new Set(FILES.map(function (file) { return new URL(file, self.location.href).href; }));

self.addEventListener("fetch", function (event) {
  const url = new URL(event.request.url);
  const file = url.origin + url.pathname;
  if (event.request.method !== "GET" || !SITE.has(file)) {
    return;
  }
  event.respondWith(fetch(event.request).then(function (response) {
    // A file asked for with a query is not kept under that query: the
    // copy stays one per file.
    if (response.ok && url.search === "") {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.put(file, copy); }));
    }
    return response;
  }).catch(function () {
    return caches.match(file);
  }));
});
