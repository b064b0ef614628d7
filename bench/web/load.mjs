// How long the page takes from navigation to the first frame drawn with the
// menu bar and the editor, against a bare page with a menu bar and a text
// box in the same run: cold (a fresh browser context: nothing cached, no
// service worker) and warm (reloaded once the service worker keeps the
// site), each the median of many loads, with where the time went: the
// program's files and the font arriving, the program started, the window
// made. A measurement to read, not a test:
//
//   node bench/web/load.mjs build-web/site [LOADS] [chromium|firefox]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { median, openEngine } from "./engines.mjs";

const [site, loadsArg, engineName] = process.argv.slice(2);
const loads = Number(loadsArg || 10);

const bare = mkdtempSync(join(tmpdir(), "tavlo-bare-"));
writeFileSync(join(bare, "bare.html"), `<!DOCTYPE html><html lang="ja"><head><meta charset="utf-8">
<link rel="stylesheet" href="bare.css"></head><body><div class="tavlo-menubar"><span>開く(O)</span><span>保存(S)</span>
<span>上書保存</span><span>実行(R)</span></div><textarea class="tavlo-editor" wrap="off"></textarea></body></html>`);
writeFileSync(join(bare, "bare.css"), `html, body { margin: 0; height: 100%; font: 12px sans-serif; }
.tavlo-menubar { display: flex; gap: 16px; background: #f0f0f0; line-height: 20px; }
textarea { position: absolute; left: 60px; top: 32px; width: calc(100% - 70px); height: calc(100% - 42px); }`);

// Runs before the page's own scripts: notes the first frame that has drawn
// the menu bar and the editor (its animation callback finds them; a message
// posted from it runs once the frame is drawn), in ms since navigation.
const WATCH = `(function () {
  const frame = function () {
    if (document.querySelector(".tavlo-menubar") !== null && document.querySelector(".tavlo-editor") !== null) {
      const drawn = new MessageChannel();
      drawn.port1.onmessage = function () { window.tavloShownAt = performance.now(); };
      drawn.port2.postMessage(0);
    } else {
      requestAnimationFrame(frame);
    }
  };
  requestAnimationFrame(frame);
})();`;

// When each of the site's files had arrived, in ms since navigation.
const ARRIVED = `Object.fromEntries(performance.getEntriesByType("resource")
  .map((r) => [r.name.replace(/^.*\\//, ""), r.responseEnd]))`;

// One load of `path`: in a fresh browser context when cold; when warm, a
// reload of `state.page`, which was opened once and (the site) has its
// service worker.
async function loadOnce(engine, path, warm, state) {
  if (!warm || state.page === undefined) {
    state.page = await engine.newPage({fresh: true});
    await state.page.addInitScript(WATCH);
    await state.page.open(engine.origin + path);
    if (warm) {
      await state.page.waitFor("window.tavloShownAt !== undefined", 20000, "the page");
      if (path === "/index.html") {
        await state.page.waitFor("navigator.serviceWorker.ready.then(() => true)", 20000, "the service worker");
      }
    }
  }
  if (warm) {
    // The page before the reload answers until the new one is there.
    await state.page.bringToFront();
    await state.page.evaluate("window.tavloOldPage = true");
    await state.page.reload();
  }
  await state.page.waitFor("window.tavloOldPage === undefined && window.tavloShownAt !== undefined", 20000,
                           "the page drawn");
  return {shown: await state.page.evaluate("window.tavloShownAt"), parts: await state.page.evaluate(ARRIVED)};
}

// The site's and the bare page's loads taken in turns, so that a machine
// busy with something else slows both alike.
async function compare(engine, warm) {
  const site = [];
  const reference = [];
  const siteState = {};
  const referenceState = {};
  for (let i = 0; i < loads; ++i) {
    reference.push(await loadOnce(engine, "/bare.html", warm, referenceState));
    site.push(await loadOnce(engine, "/index.html", warm, siteState));
  }
  const part = (name) => median(site.map((l) => l.parts[name]).filter((t) => t !== undefined));
  return {site: median(site.map((l) => l.shown)), reference: median(reference.map((l) => l.shown)),
          js: part("tavlo.js"), wasm: part("tavlo.wasm"), font: part("ipagp.ttf")};
}

const engine = await openEngine(engineName || "chromium", [site, bare]);
try {
  const f = (t) => (t === undefined || Number.isNaN(t) ? "-" : t.toFixed(0));
  for (const warm of [false, true]) {
    const r = await compare(engine, warm);
    console.log(engine.name + (warm ? " warm" : " cold") + ": median ms from navigation to the frame with the menu bar " +
                "and the editor: site " + f(r.site) + ", bare page " + f(r.reference) + ", ratio " +
                (r.site / r.reference).toFixed(2) + " (site: tavlo.js in at " + f(r.js) + ", tavlo.wasm " + f(r.wasm) +
                ", the font " + f(r.font) + ")");
  }
} finally {
  await engine.close();
  rmSync(bare, {recursive: true, force: true});
}
