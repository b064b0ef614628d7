// Keeps a copy of every file of the site, the guide's included, so that the
// page and the guide open and work without a network once a browser has
// loaded the page. Each load asks the network first; without a network the
// copy answers.
"use strict";

// The site's version: a hash of every file below, made when the site is
// built (stamp_service_worker.py). A site changed in any file is a new
// worker to the browser, which keeps the new files under a name of their
// own, takes over from the old worker at once and then drops the old copy,
// so that a learner without a network never gets the files of an earlier
// version, nor a mixture of two.
const VERSION = "@TAVLO_SITE_VERSION@";
const PREFIX = "tavlo-site-";
const CACHE = PREFIX + VERSION;
// The list is made from the site's list in web/CMakeLists.txt when the site
// is built.
const FILES = [
@TAVLO_SITE_OFFLINE_FILES@
  // The guide's files, filled in by the build (fill_service_worker.py).
  // @TAVLO_GUIDE_FILES@
];

// The version as the build hashes it: SHA-256 over each file's name, its
// length and its bytes, in the list's order, the first 16 hexadecimal digits.
async function versionOf(bodies) {
  const encoder = new TextEncoder();
  const parts = [];
  bodies.forEach(function (body, i) {
    parts.push(encoder.encode(FILES[i] + "\0" + body.byteLength + "\0"), new Uint8Array(body));
  });
  const all = new Uint8Array(parts.reduce(function (n, p) { return n + p.length; }, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", all));
  return Array.from(digest.slice(0, 8), function (b) { return b.toString(16).padStart(2, "0"); }).join("");
}

// Every file is asked of the server itself, past the browser's own cache,
// and kept only if together they are the version this worker was built for:
// a site being copied onto the server file by file fails here, and the
// browser tries again at a later load, keeping the old worker and its copy
// meanwhile. Each file is read whole as it comes: a response left unread
// holds its connection, and a browser that allows a few at a time to the
// server would wait for ever for the rest.
async function keepSite() {
  const kept = await Promise.all(FILES.map(async function (file) {
    const response = await fetch(file, {cache: "no-cache"});
    if (!response.ok) {
      throw new Error(file + ": " + response.status);
    }
    // The copy keeps the type (a module is compiled as it arrives only when
    // it is application/wasm), not what described the transfer: the body
    // read is already decoded.
    const type = response.headers.get("Content-Type");
    return {body: await response.arrayBuffer(), headers: type === null ? {} : {"Content-Type": type}};
  }));
  const found = await versionOf(kept.map(function (k) { return k.body; }));
  if (found !== VERSION) {
    throw new Error("the server holds version " + found + " of the site, not " + VERSION);
  }
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.map(function (file, i) {
    return cache.put(file, new Response(kept[i].body, {headers: kept[i].headers}));
  }));
}

self.addEventListener("install", function (event) {
  event.waitUntil(keepSite().then(function () { return self.skipWaiting(); }));
});

// Only this site's earlier copies are dropped: another site on the same
// server keeps its own.
self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith(PREFIX) && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }));
});

// The site's own files by their full address. Only they are answered here:
// any other request, another site's or another page's under the same folder,
// goes to the network as if there were no worker.
const SITE = new Set(FILES.map(function (file) { return new URL(file, self.location.href).href; }));

self.addEventListener("fetch", function (event) {
  const url = new URL(event.request.url);
  const file = url.origin + url.pathname;
  if (event.request.method !== "GET" || !SITE.has(file)) {
    return;
  }
  // The copy is never changed after the install: a file that differs on the
  // server belongs to another version, which a new worker brings whole.
  event.respondWith(fetch(event.request).catch(function () {
    return caches.open(CACHE).then(function (cache) { return cache.match(file); }).then(function (copy) {
      return copy || Response.error();
    });
  }));
});
