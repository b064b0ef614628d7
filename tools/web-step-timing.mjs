// Measures, in headless Chromium, how long a step of the run dialog takes in
// the browser build when its listing holds 5000 lines: a `str` step, which
// replaces the stored line's item, against an `inc` and a `jmp`, which do
// not touch the listing's items.
// From the click to the changed fields, with the page's layout forced, as
// the median of many steps. A measurement to read, not a test:
//
//   node tools/web-step-timing.mjs build-web/site [STEPS]
import { launch, serve } from "../tests/web/browser.mjs";

const [site, stepsArg] = process.argv.slice(2);
const rounds = Number(stepsArg || 60);
const lines = ["inc a", "stra 4999", "jmp 0000"];
while (lines.length < 5000) {
  lines.push("");
}
const {server, origin} = await serve([site]);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", {source: `
    window.showOpenFilePicker = async function () {
      const dir = await navigator.storage.getDirectory();
      return [await dir.getFileHandle("timing.txt")];
    };`});
  await page.open(origin + "/index.html");
  await page.waitFor("document.querySelector('.tavlo-editor') !== null", 15000, "the main window");
  await page.evaluate(`(async function () {
    const dir = await navigator.storage.getDirectory();
    const w = await (await dir.getFileHandle("timing.txt", {create: true})).createWritable();
    await w.write(${JSON.stringify(lines.join("\n"))});
    await w.close();
  })()`);
  await page.key("o", "KeyO", 79, 1);
  await page.waitFor("document.title.endsWith('timing.txt')", 5000, "the program");
  await page.key("r", "KeyR", 82, 1);
  await page.waitFor("document.querySelector(\".tavlo-dialog [data-id='1000']\") !== null", 5000, "the run dialog");
  const times = await page.evaluate(`(async function () {
    const d = document.querySelector(".tavlo-dialog");
    const button = d.querySelector("[data-id='1000']");
    const current = d.querySelector("[data-id='1008']");
    const list = d.querySelector("[data-id='1012']");
    const byLine = {"0": [], "1": [], "2": []};
    for (let i = 0; i < ${rounds} * 3; ++i) {
      const changed = new Promise(function (resolve) {
        const seen = new MutationObserver(function () { seen.disconnect(); resolve(); });
        seen.observe(d, {subtree: true, childList: true, characterData: true, attributes: true});
      });
      const start = performance.now();
      button.click();
      await changed;
      void list.offsetHeight;
      const took = performance.now() - start;
      byLine[current.textContent].push(took);
      await new Promise((r) => setTimeout(r, 5));
    }
    // The page's clock counts in steps of a tenth of a millisecond, as long
    // as a step takes; the mean of many steps is finer than its median.
    const median = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
    const mean = (a) => a.reduce((x, y) => x + y, 0) / a.length;
    return {inc: median(byLine["0"]), str: median(byLine["1"]), jmp: median(byLine["2"]),
            meanInc: mean(byLine["0"]), meanStr: mean(byLine["1"]),
            items: list.querySelectorAll(".tavlo-list-row").length};
  })()`);
  console.log("median ms per step with a 5000-line listing: inc " + times.inc.toFixed(2) + ", str (one item replaced) " +
              times.str.toFixed(2) + ", jmp " + times.jmp.toFixed(2) + "; means: inc " + times.meanInc.toFixed(3) +
              ", str " + times.meanStr.toFixed(3) + " (str/inc " + (times.meanStr / times.meanInc).toFixed(2) +
              "); rows in the page: " + times.items);
} finally {
  await browser.close();
  server.close();
}
