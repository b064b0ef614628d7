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
createTavlo({
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
});
