// Starts the program in the page. It is a file of the site, not a script in
// the page, so that the page's policy can refuse every inline script.
"use strict";

// The page works from its own files alone: once a browser has loaded it,
// the service worker keeps every file, so it opens again without a network.
if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("service-worker.js").catch(function (e) {
    console.warn("tavlo: no offline copy: " + e);
  });
}

// The program's code is compiled while the browser is still reading
// tavlo.js: this script runs first, and the two no longer follow each other
// before the first frame. A server that sends tavlo.wasm under another type
// than application/wasm rules out compiling it as it arrives; it is then
// compiled once all of it is in.
const compiled = WebAssembly.compileStreaming(fetch("tavlo.wasm", {credentials: "same-origin"})).catch(function (e) {
  console.warn("tavlo: tavlo.wasm compiled once complete: " + e);
  return fetch("tavlo.wasm", {credentials: "same-origin"}).then(function (response) {
    if (!response.ok) {
      throw new Error("tavlo.wasm: " + response.status + " " + response.statusText);
    }
    return response.arrayBuffer();
  }).then(function (bytes) { return WebAssembly.compile(bytes); });
});

// tavlo.js comes after this script and has run once the page is parsed.
document.addEventListener("DOMContentLoaded", function () {
  createTavlo({
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    instantiateWasm: function (imports, received) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { received(instance, module); });
      }).catch(function (e) {
        console.error("tavlo: the program could not start: " + e);
      });
      return {};
    },
  });
});
