// The two engines the browser benchmarks run in, behind one small page
// interface: Chromium over the DevTools protocol (tests/web/browser.mjs) and
// Firefox over WebDriver BiDi (tests/web/firefox.mjs). Each serves the given
// folders on a port of localhost.
import { launch, serve } from "../../tests/web/browser.mjs";

// The keys the benchmarks press, as the DevTools protocol names them.
const KEYS = {
  x: {code: "KeyX", keyCode: 88, text: "x"},
  o: {code: "KeyO", keyCode: 79, text: "o"},
  Backspace: {code: "Backspace", keyCode: 8},
  End: {code: "End", keyCode: 35},
  Home: {code: "Home", keyCode: 36},
  ArrowDown: {code: "ArrowDown", keyCode: 40},
  PageDown: {code: "PageDown", keyCode: 34},
};

async function chromium(roots) {
  const {server, origin} = await serve(roots);
  const browser = await launch();
  return {
    name: "Chromium",
    origin: origin,
    async newPage() {
      const page = await browser.newPage();
      return {
        raw: page,
        open: (url) => page.open(url),
        evaluate: (expression) => page.evaluate(expression),
        waitFor: (expression, ms, what) => page.waitFor(expression, ms, what),
        async key(name, modifiers = {}) {
          const k = KEYS[name];
          const bits = (modifiers.alt ? 1 : 0) | (modifiers.ctrl ? 2 : 0) | (modifiers.shift ? 8 : 0);
          await page.key(name, k.code, k.keyCode, bits, bits & 3 ? undefined : k.text);
        },
        async clickOn(selector) {
          const [x, y] = await page.centreOf(selector);
          await page.click(x, y);
        },
      };
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}

export async function openEngine(name, roots) {
  if (name === "chromium") {
    return chromium(roots);
  }
  const {firefoxEngine} = await import("../../tests/web/firefox.mjs");
  return firefoxEngine(roots, KEYS);
}

// Puts a program into the editor as a paste would, in either engine.
export function pasteProgram(page, text) {
  return page.evaluate(`(function () {
    const e = document.querySelector(".tavlo-editor");
    e.focus();
    const data = new DataTransfer();
    data.setData("text/plain", ${JSON.stringify(text)});
    e.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
  })()`);
}
