// A small client of WebDriver BiDi for the tests: it starts Debian's
// Firefox ESR headless with its remote agent on a port of localhost, talks
// to it over a WebSocket of our own (websocket.mjs), and gives a page the
// same calls as the DevTools client's pages (browser.mjs), as far as BiDi
// has them: it sends no input method's composition, and has no
// accessibility tree to read.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pollUntil } from "./poll.mjs";
import { connect } from "./websocket.mjs";

export const FIREFOX = process.env.TAVLO_FIREFOX || "/usr/bin/firefox-esr";

export function available() {
  return existsSync(FIREFOX);
}

// Preferences for a browser that a test drives: no first-run pages, no
// updates or reports, downloads straight into the given folder, and the
// page's clock as fine as the system's.
function preferences(downloads) {
  const prefs = {
    "browser.shell.checkDefaultBrowser": false,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": false,
    "datareporting.policy.dataSubmissionEnabled": false,
    "toolkit.telemetry.reportingpolicy.firstRun": false,
    "app.update.disabledForTesting": true,
    "app.normandy.enabled": false,
    "browser.safebrowsing.malware.enabled": false,
    "browser.safebrowsing.phishing.enabled": false,
    "network.captive-portal-service.enabled": false,
    "extensions.update.enabled": false,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.download.folderList": 2,
    "browser.download.dir": downloads,
    "browser.download.useDownloadDir": true,
    "browser.download.always_ask_before_handling_new_types": false,
    "browser.download.start_downloads_in_tmp_dir": false,
    "browser.download.panel.shown": true,
    "browser.download.alwaysOpenPanel": false,
    // The benchmarks time in fractions of a millisecond, as in Chromium.
    "privacy.reduceTimerPrecision": false,
  };
  return Object.entries(prefs).map(([k, v]) => "user_pref(" + JSON.stringify(k) + ", " + JSON.stringify(v) + ");")
    .join("\n") + "\n";
}

// The WebDriver key values of the keys the tests press by name.
const KEY_VALUES = {
  Enter: "\uE007", Escape: "\uE00C", Tab: "\uE004", Backspace: "\uE003", Delete: "\uE017", Home: "\uE011",
  End: "\uE010", ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
  PageUp: "\uE00E", PageDown: "\uE00F", Alt: "\uE00A", Control: "\uE009", Shift: "\uE008", Insert: "\uE016",
};
// F1 to F12 follow each other from U+E031.
for (let n = 1; n <= 12; ++n) {
  KEY_VALUES["F" + n] = String.fromCharCode(0xE030 + n);
}
const ALT = 1;
const CTRL = 2;
const SHIFT = 8;

// A remote value as BiDi serialises it, back into a plain value.
function plain(v) {
  switch (v.type) {
  case "undefined": return undefined;
  case "null": return null;
  case "string": case "boolean": return v.value;
  case "number": return typeof v.value === "number" ? v.value : Number(v.value);
  case "array": return v.value === undefined ? [] : v.value.map(plain);
  case "object": return v.value === undefined ? {} : Object.fromEntries(v.value.map(([k, x]) => [k, plain(x)]));
  default: return v.value === undefined ? {} : v.value;
  }
}

export async function launch() {
  if (!available()) {
    throw new Error("firefox: " + FIREFOX + " is not installed");
  }
  const profile = mkdtempSync(join(tmpdir(), "tavlo-firefox-"));
  const downloads = join(profile, "downloads");
  mkdirSync(downloads);
  writeFileSync(join(profile, "user.js"), preferences(downloads));
  const child = spawn(FIREFOX, ["--headless", "--no-remote", "--profile", profile, "--remote-debugging-port=0",
                                "--width=1024", "--height=768", "about:blank"],
                      {stdio: ["ignore", "ignore", "pipe"], env: {...process.env, MOZ_CRASHREPORTER_DISABLE: "1"}});
  let stderr = "";
  const exited = new Promise(function (resolve) { child.on("exit", resolve); });
  const address = await new Promise(function (resolve, reject) {
    const timer = setTimeout(function () {
      reject(new Error("firefox: no remote agent after 30 s: " + stderr.slice(-2000)));
    }, 30000);
    child.stderr.on("data", function (d) {
      stderr += d;
      const m = /WebDriver BiDi listening on (ws:\/\/[^\s]+)/.exec(stderr);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", function (code) {
      clearTimeout(timer);
      reject(new Error("firefox: ended (" + code + ") before its remote agent listened: " + stderr.slice(-2000)));
    });
  });
  const socket = await connect(address.replace(/\/$/, "") + "/session");
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  socket.onMessage(function (text) {
    const message = JSON.parse(text);
    if (message.id !== undefined && pending.has(message.id)) {
      const {resolve, reject, method} = pending.get(message.id);
      pending.delete(message.id);
      if (message.type === "error") {
        reject(new Error(method + ": " + message.error + ": " + message.message));
      } else {
        resolve(message.result);
      }
    } else if (message.type === "event") {
      for (const listener of listeners) {
        listener(message);
      }
    }
  });
  function send(method, params = {}) {
    const id = nextId++;
    return new Promise(function (resolve, reject) {
      pending.set(id, {resolve: resolve, reject: reject, method: method});
      socket.send(JSON.stringify({id: id, method: method, params: params}));
    });
  }
  // Prompts stay open until a test answers them.
  await send("session.new", {capabilities: {alwaysMatch: {unhandledPromptBehavior: {default: "ignore"}}}});
  await send("session.subscribe", {events: ["log.entryAdded", "browsingContext.userPromptOpened"]});
  // An older Firefox does not tell of file choosers; a test that needs them
  // then waits in vain and says for what.
  await send("session.subscribe", {events: ["input.fileDialogOpened"]}).catch(function (e) {
    console.log("firefox: " + e.message);
  });
  const browser = {
    engine: "firefox",
    send: send,
    on: function (listener) { listeners.push(listener); },
    stderr: function () { return stderr; },
    async downloadFolder() { return downloads; },
    // A page of its own user context when `fresh`: no cache, storage or
    // service worker from an earlier page.
    async newPage({fresh = false} = {}) {
      const user = fresh ? {userContext: (await send("browser.createUserContext")).userContext} : {};
      const {context} = await send("browsingContext.create", {type: "tab", ...user});
      return makePage(browser, context);
    },
    async close() {
      send("browser.close").catch(function () {});
      const timer = setTimeout(function () { child.kill("SIGKILL"); }, 5000);
      await exited;
      clearTimeout(timer);
      try {
        rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
      } catch (e) {
        console.log("firefox: the profile " + profile + " stays: " + e.message);
      }
    },
  };
  return browser;
}

function makePage(browser, context) {
  const consoleLines = [];
  const errors = [];
  const waiters = [];
  let fileAnswer = null;
  let promptAnswer = null;
  browser.on(function (message) {
    const p = message.params;
    if (message.method === "log.entryAdded" && p.source && p.source.context === context) {
      if (p.type === "console") {
        const text = p.args ? p.args.map((a) => { const v = plain(a); return typeof v === "string" ? v : JSON.stringify(v); })
          .join(" ") : p.text;
        consoleLines.push(text);
        for (const w of waiters.slice()) {
          w(text);
        }
      } else if (p.type === "javascript") {
        errors.push(p.text);
      }
    } else if (message.method === "browsingContext.userPromptOpened" && p.context === context) {
      const answer = promptAnswer === null ? null : promptAnswer(p.message);
      browser.send("browsingContext.handleUserPrompt",
                   answer === null ? {context: context, accept: false} : {context: context, accept: true, userText: answer});
    } else if (message.method === "input.fileDialogOpened" && p.context === context && fileAnswer !== null) {
      browser.send("input.setFiles", {context: context, element: p.element, files: fileAnswer});
    }
  });
  const perform = (actions) => browser.send("input.performActions", {context: context, actions: actions});
  const keyActions = function (value, modifiers) {
    const held = [];
    if (modifiers & CTRL) {
      held.push(KEY_VALUES.Control);
    }
    if (modifiers & ALT) {
      held.push(KEY_VALUES.Alt);
    }
    if (modifiers & SHIFT) {
      held.push(KEY_VALUES.Shift);
    }
    return [...held.map((k) => ({type: "keyDown", value: k})), {type: "keyDown", value: value},
            {type: "keyUp", value: value}, ...held.reverse().map((k) => ({type: "keyUp", value: k}))];
  };
  const page = {
    engine: "firefox",
    context: context,
    console: consoleLines,
    errors: errors,
    async addInitScript(source) {
      await browser.send("script.addPreloadScript", {functionDeclaration: "() => {" + source + "\n}",
                                                     contexts: [context]});
    },
    async open(url, width = 1024, height = 768) {
      await page.setViewport(width, height);
      await browser.send("browsingContext.navigate", {context: context, url: url, wait: "none"});
    },
    async reload() {
      await browser.send("browsingContext.reload", {context: context, wait: "none"});
    },
    // Makes the page the browser's shown tab: a hidden one draws rarely.
    async bringToFront() {
      await browser.send("browsingContext.activate", {context: context});
    },
    async setViewport(width, height) {
      await browser.send("browsingContext.setViewport", {context: context, viewport: {width: width, height: height}});
    },
    async evaluate(expression) {
      const r = await browser.send("script.evaluate", {expression: expression, target: {context: context},
                                                       awaitPromise: true, resultOwnership: "none",
                                                       serializationOptions: {maxObjectDepth: 20}});
      if (r.type === "exception") {
        throw new Error("in the page: " + r.exceptionDetails.text);
      }
      return plain(r.result);
    },
    waitForConsole(test, timeoutMs, what) {
      return new Promise(function (resolve, reject) {
        const seen = consoleLines.find(test);
        if (seen !== undefined) {
          resolve(seen);
          return;
        }
        const timer = setTimeout(function () {
          reject(new Error("timed out after " + timeoutMs + " ms waiting for " + what + "; errors: " + errors.join(" | ")));
        }, timeoutMs);
        const w = function (line) {
          if (test(line)) {
            clearTimeout(timer);
            waiters.splice(waiters.indexOf(w), 1);
            resolve(line);
          }
        };
        waiters.push(w);
      });
    },
    // A page being replaced by its next one has no document for a moment.
    waitFor(expression, timeoutMs, what) {
      return pollUntil(page.evaluate, expression, timeoutMs, what, errors, /no such frame|navigat|discarded|destroyed/i);
    },
    // The same arguments as the DevTools client's key; only the key's name
    // and the modifiers matter here.
    async key(key, code, keyCode, modifiers = 0) {
      const value = KEY_VALUES[key] !== undefined ? KEY_VALUES[key] : key;
      const held = modifiers & ~(key === "Alt" ? ALT : 0);
      await perform([{type: "key", id: "keyboard", actions: keyActions(value, held)}]);
    },
    async type(text) {
      for (const ch of text) {
        await page.key(ch === "\n" ? "Enter" : ch);
      }
    },
    async copyKey() { await page.key("c", "KeyC", 67, CTRL); },
    async pasteKey() { await page.key("v", "KeyV", 86, CTRL); },
    async click(x, y) {
      await perform([{type: "pointer", id: "mouse", parameters: {pointerType: "mouse"},
                      actions: [{type: "pointerMove", x: Math.round(x), y: Math.round(y)},
                                {type: "pointerDown", button: 0}, {type: "pointerUp", button: 0}]}]);
    },
    async drag(from, to) {
      await perform([{type: "pointer", id: "mouse", parameters: {pointerType: "mouse"},
                      actions: [{type: "pointerMove", x: Math.round(from[0]), y: Math.round(from[1])},
                                {type: "pointerDown", button: 0},
                                {type: "pointerMove", x: Math.round(from[0] + 20), y: Math.round(from[1] + 10), duration: 50},
                                {type: "pointerMove", x: Math.round(to[0]), y: Math.round(to[1]), duration: 50},
                                {type: "pointerMove", x: Math.round(to[0]) + 1, y: Math.round(to[1]), duration: 50},
                                {type: "pause", duration: 100},
                                {type: "pointerUp", button: 0}]}]);
    },
    async wheel(x, y, deltaY) {
      await perform([{type: "wheel", id: "wheel", actions: [{type: "scroll", x: Math.round(x), y: Math.round(y),
                                                             deltaX: 0, deltaY: deltaY}]}]);
    },
    async centreOf(selector) {
      return page.evaluate("(function(){const r=document.querySelector(" + JSON.stringify(selector) +
                           ").getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()");
    },
    // Every file chooser the page opens is answered with these files.
    async answerFileChoosers(files) { fileAnswer = files; },
    // Every prompt is answered with what `answer(message)` returns; null
    // cancels it.
    async answerPrompts(answer) { promptAnswer = answer; },
  };
  return page;
}
