// Runs one test executable of the browser build in headless Chromium and
// passes its output and exit code on: node run-gtest.mjs TESTS SITE NAME.
import { launch, serve } from "./browser.mjs";

const [tests, site, name] = process.argv.slice(2);
const TIMEOUT_MS = 150000;
const {server, origin} = await serve([tests, site]);
const browser = await launch();
let code = 1;
try {
  const page = await browser.newPage();
  // The contract tests' drivers ask for keys, typed text, clicks, input
  // method compositions, drags and drops through this binding; they come as
  // the browser's own input events, keys, text and compositions to whatever
  // has the focus, and the page hears when they have been delivered. The
  // editor's user puts another program's text on the clipboard, which the
  // page may then write.
  await page.send("Runtime.addBinding", {name: "tavloTestInput"});
  await page.send("Browser.grantPermissions", {permissions: ["clipboardReadWrite", "clipboardSanitizedWrite"],
                                               origin: origin});
  page.onEvent(async function (message) {
    if (message.sessionId !== page.sessionId || message.method !== "Runtime.bindingCalled" ||
        message.params.name !== "tavloTestInput") {
      return;
    }
    try {
      const r = JSON.parse(message.params.payload);
      if (r.click !== undefined) {
        await page.click(r.click[0], r.click[1]);
      } else if (r.ime === "compose") {
        // The caret at the end of the text being composed.
        await page.send("Input.imeSetComposition", {text: r.text, selectionStart: r.text.length,
                                                    selectionEnd: r.text.length});
      } else if (r.ime === "commit") {
        await page.send("Input.insertText", {text: r.text});
      } else if (r.ime === "cancel") {
        await page.send("Input.imeSetComposition", {text: "", selectionStart: 0, selectionEnd: 0});
      } else if (r.drag !== undefined) {
        await page.drag(r.drag[0], r.drag[1], r.modifiers);
      } else if (r.drop !== undefined) {
        // Another program's text, dragged over the page and let go.
        const data = {items: [{mimeType: "text/plain", data: r.text}], dragOperationsMask: 1 | 16};
        for (const type of ["dragEnter", "dragOver", "drop"]) {
          await page.send("Input.dispatchDragEvent", {type: type, x: r.drop[0], y: r.drop[1], data: data});
        }
      } else if (r.insert !== "") {
        for (const ch of r.insert) {
          await page.send("Input.insertText", {text: ch});
        }
      } else {
        await page.key(r.key, r.code, r.keyCode, r.modifiers, r.text !== "" ? r.text : undefined);
      }
    } catch (e) {
      // The test then fails on what it finds, instead of waiting forever.
      console.log("run-gtest: a key for the page failed: " + e);
    }
    await page.evaluate("window.tavloTestInputDone()").catch(function (e) {
      console.log("run-gtest: the page did not hear that its key was delivered: " + e);
    });
  });
  let printed = 0;
  const flush = function () {
    while (printed < page.console.length) {
      console.log(page.console[printed++]);
    }
  };
  const timer = setInterval(flush, 200);
  await page.open(origin + "/gtest.html?test=" + encodeURIComponent(name));
  try {
    const end = await page.waitForConsole(function (line) { return line.startsWith("TAVLO-EXIT "); }, TIMEOUT_MS,
                                          "the end of " + name);
    code = /^TAVLO-EXIT \d+$/.test(end) ? Number(end.slice(11)) : 1;
  } finally {
    clearInterval(timer);
    flush();
    // An error thrown in the page (a DOM handler of ui.js, say) fails the
    // run, whatever the tests found: the program never hears of it.
    for (const e of page.errors) {
      console.log("page error: " + e);
      code = code === 0 ? 1 : code;
    }
  }
} catch (e) {
  console.log(String(e));
  code = 1;
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
