// How long a typed key takes from the key to the frame that shows it, with a
// long program in the editor, against a bare text box holding the same text
// in the same run: `x` typed at the end of a 9997-byte program (which makes
// it 9998 bytes, the editor's limit) and Backspace taking it out again, each
// the median of many keys. A measurement to read, not a test:
//
//   node bench/web/keystroke.mjs build-web/site [KEYS] [chromium|firefox]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { clickOn, median, openEngine, openProgram, press } from "./engines.mjs";

const [site, keysArg, engineName] = process.argv.slice(2);
const rounds = Number(keysArg || 40);

// Program lines as a learner writes them, to 9997 bytes with CR LF breaks.
const lines = [];
let size = 0;
for (let i = 0; size < 9997 - 30; ++i) {
  const line = ["lodr 0010", "add 0009 ; next", "stra 0011", "jgt 0002"][i % 4];
  lines.push(line);
  size += line.length + 2;
}
lines.push("x".repeat(9997 - size));
const program = lines.join("\r\n");

// The bare reference: a text box alone on a page, in the same font and size
// as the editor, holding the text as the editor shows it.
const bare = mkdtempSync(join(tmpdir(), "tavlo-bare-"));
writeFileSync(join(bare, "bare.html"), `<!DOCTYPE html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="bare.css"></head><body><textarea class="tavlo-editor" wrap="off" spellcheck="false"></textarea>
<script src="bare.js"></script></body></html>`);
writeFileSync(join(bare, "bare.css"), `@font-face { font-family: TavloGothic; src: url(fonts/ipagp.ttf); }
html, body { margin: 0; height: 100%; font: 12px TavloGothic; }
textarea { position: absolute; left: 40px; top: 22px; width: calc(100% - 48px); height: calc(100% - 30px);
           font: inherit; line-height: 14px; white-space: pre; resize: none; }`);
writeFileSync(join(bare, "bare.js"), `document.fonts.load("12px TavloGothic").then(function () {
  const e = document.querySelector("textarea");
  e.value = ${JSON.stringify(program.replaceAll("\r\n", "\n"))};
  window.tavloReady = true;
});`);

// Keeps, for each key, the time from its keydown to the end of the first
// frame that shows the changed text: the frame's animation callback sees the
// change, and a message posted from it runs once that frame is drawn.
const TIMER = `(function () {
  const e = document.querySelector(".tavlo-editor");
  window.tavloTimes = [];
  document.addEventListener("keydown", function () {
    const start = performance.now();
    const before = e.value;
    const frame = function () {
      if (e.value === before) {
        requestAnimationFrame(frame);
        return;
      }
      const drawn = new MessageChannel();
      drawn.port1.onmessage = function () { window.tavloTimes.push(performance.now() - start); };
      drawn.port2.postMessage(0);
    };
    requestAnimationFrame(frame);
  }, true);
})()`;

async function prepare(page) {
  await page.evaluate(TIMER);
  await clickOn(page, ".tavlo-editor");
  await press(page, "End", true);
}

// One `x` and one Backspace on the page, each key's time added to `times`.
async function pair(page, times) {
  for (const key of ["x", "Backspace"]) {
    const count = await page.evaluate("window.tavloTimes.length");
    await press(page, key);
    await page.waitFor("window.tavloTimes.length > " + count, 10000, "the frame after " + key);
    times[key].push(await page.evaluate("window.tavloTimes[window.tavloTimes.length - 1]"));
  }
}

// The two pages' keys are taken in turns, a few at a time, so that a machine
// busy with something else slows both alike. The first pair after the
// browser has switched to a page is left out: that page draws its first
// frame again.
const BLOCK = 5;
async function measureInTurns(pages) {
  const times = pages.map(() => ({x: [], Backspace: []}));
  for (let done = 0; done < rounds; done += BLOCK) {
    for (let i = 0; i < pages.length; ++i) {
      await pages[i].bringToFront();
      await pair(pages[i], {x: [], Backspace: []});
      for (let k = 0; k < Math.min(BLOCK, rounds - done); ++k) {
        await pair(pages[i], times[i]);
      }
    }
  }
  return Promise.all(pages.map(async (page, i) => ({
    x: median(times[i].x), Backspace: median(times[i].Backspace),
    bytes: await page.evaluate("document.querySelector('.tavlo-editor').value.length"),
  })));
}

const engine = await openEngine(engineName || "chromium", [site, bare]);
try {
  const reference = await engine.newPage();
  await reference.open(engine.origin + "/bare.html");
  await reference.waitFor("window.tavloReady === true", 15000, "the bare page");
  await prepare(reference);

  const page = await engine.newPage();
  await page.open(engine.origin + "/index.html");
  await page.waitFor("document.querySelector('.tavlo-editor') !== null", 15000, "the main window");
  await openProgram(page, program);
  await prepare(page);
  const [bareTimes, siteTimes] = await measureInTurns([reference, page]);

  console.log(engine.name + ": median ms from a key to its frame, " + siteTimes.bytes + " characters after each " +
              "Backspace (" + bareTimes.bytes + " in the bare box)");
  for (const key of ["x", "Backspace"]) {
    console.log("  " + key.padEnd(9) + " editor " + siteTimes[key].toFixed(1) + ", bare text box " +
                bareTimes[key].toFixed(1) + ", ratio " + (siteTimes[key] / bareTimes[key]).toFixed(2));
  }
} finally {
  await engine.close();
  rmSync(bare, {recursive: true, force: true});
}
