// The two engines the browser benchmarks run in: Chromium over the DevTools
// protocol (tests/web/browser.mjs) and Firefox over WebDriver BiDi
// (tests/web/firefox.mjs), whose pages answer the same calls. Each serves
// the given folders on a port of localhost.
import { launch as launchChromium, serve } from "../../tests/web/browser.mjs";
import { launch as launchFirefox } from "../../tests/web/firefox.mjs";

// The keys the benchmarks press, as the DevTools protocol names them.
const KEYS = {
  x: ["KeyX", 88, "x"],
  o: ["KeyO", 79, "o"],
  Backspace: ["Backspace", 8],
  End: ["End", 35],
};

export async function openEngine(name, roots) {
  const {server, origin} = await serve(roots);
  const browser = await (name === "firefox" ? launchFirefox() : launchChromium());
  return {
    name: name === "firefox" ? "Firefox" : "Chromium",
    origin: origin,
    newPage: (options) => browser.newPage(options),
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A key by its name, with Ctrl held if asked.
export function press(page, name, ctrl = false) {
  const [code, keyCode, text] = KEYS[name];
  return page.key(name, code, keyCode, ctrl ? 2 : 0, ctrl ? undefined : text);
}

export async function clickOn(page, selector) {
  const [x, y] = await page.centreOf(selector);
  await page.click(x, y);
}

// Opens a program in the editor as a learner opens a file, in either
// engine: the file picker answers with a file of the page's storage.
export async function openProgram(page, text) {
  await page.evaluate(`(async function () {
    const dir = await navigator.storage.getDirectory();
    const w = await (await dir.getFileHandle("program.txt", {create: true})).createWritable();
    await w.write(${JSON.stringify(text)});
    await w.close();
    window.showOpenFilePicker = async () => [await dir.getFileHandle("program.txt")];
  })()`);
  await page.key("o", "KeyO", 79, 1);
  await page.waitFor("document.title.endsWith('program.txt')", 10000, "the program");
}

export const median = (values) => values.slice().sort((p, q) => p - q)[Math.floor(values.length / 2)];
