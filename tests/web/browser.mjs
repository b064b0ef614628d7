// A small client of the DevTools protocol for the tests: it starts Debian's
// Chromium headless and talks to it over a pipe (--remote-debugging-pipe:
// JSON messages ended by a zero byte on file descriptors 3 and 4), so it
// needs no package beyond node itself and downloads no browser. It also
// serves a folder on a port of localhost, which is a secure context: the
// page's file system and the File System Access API need one.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { pollUntil } from "./poll.mjs";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".ttf": "font/ttf",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
};

// Serves the files under each root, the first root that has a file winning.
export function serve(roots) {
  const server = createServer(function (request, response) {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+/, "");
    for (const root of roots) {
      let file = join(root, path === "" ? "index.html" : path);
      try {
        if (statSync(file).isDirectory()) {
          file = join(file, "index.html");
        }
        const body = readFileSync(file);
        response.writeHead(200, {"Content-Type": TYPES[extname(file)] || "application/octet-stream",
                                 "Cache-Control": "no-store"});
        response.end(body);
        return;
      } catch (e) {
        // Not in this root.
      }
    }
    response.writeHead(404);
    response.end();
  });
  return new Promise(function (resolve) {
    server.listen(0, "127.0.0.1", function () {
      resolve({server: server, origin: "http://localhost:" + server.address().port});
    });
  });
}

export const CHROMIUM = process.env.TAVLO_CHROMIUM || "/usr/bin/chromium";

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "tavlo-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
    "--window-size=1024,768",
  ];
  // Chromium's sandbox refuses to start as root; anywhere else it stays on.
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  const executable = CHROMIUM;
  const child = spawn(executable, [...args, "about:blank"], {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"]});
  let stderr = "";
  child.stderr.on("data", function (d) { stderr += d; });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
  let nextId = 1;
  const pending = new Map();
  const listeners = [];
  let buffer = Buffer.alloc(0);
  fromBrowser.on("data", function (chunk) {
    buffer = Buffer.concat([buffer, chunk]);
    let end;
    while ((end = buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
      buffer = buffer.subarray(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const {resolve, reject, method} = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) {
          reject(new Error(method + ": " + message.error.message));
        } else {
          resolve(message.result);
        }
      } else if (message.method) {
        for (const listener of listeners) {
          listener(message);
        }
      }
    }
  });
  const exited = new Promise(function (resolve) { child.on("exit", resolve); });
  function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    const message = {id: id, method: method, params: params};
    if (sessionId !== undefined) {
      message.sessionId = sessionId;
    }
    return new Promise(function (resolve, reject) {
      pending.set(id, {resolve: resolve, reject: reject, method: method});
      toBrowser.write(JSON.stringify(message) + "\0");
    });
  }
  const browser = {
    engine: "chromium",
    send: send,
    on: function (listener) { listeners.push(listener); },
    stderr: function () { return stderr; },
    // Where downloads land from now on: a folder of the profile's.
    async downloadFolder() {
      const folder = join(profile, "downloads");
      await send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: folder});
      return folder;
    },
    // A page of its own browser context when `fresh`: no cache, storage
    // or service worker from an earlier page.
    async newPage({fresh = false} = {}) {
      const context = fresh ? await send("Target.createBrowserContext") : {};
      const {targetId} = await send("Target.createTarget", {url: "about:blank", ...context});
      const {sessionId} = await send("Target.attachToTarget", {targetId: targetId, flatten: true});
      return makePage(browser, sessionId);
    },
    async close() {
      // A browser that closes itself takes its helper processes with it; one
      // that does not within a few seconds is killed.
      send("Browser.close").catch(function () {});
      const timer = setTimeout(function () { child.kill("SIGKILL"); }, 5000);
      await exited;
      clearTimeout(timer);
      // The browser's helpers may still be writing into the profile for a moment.
      try {
        rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
      } catch (e) {
        console.log("browser: the profile " + profile + " stays: " + e.message);
      }
    },
  };
  await send("Browser.getVersion");
  return browser;
}

function makePage(browser, sessionId) {
  const consoleLines = [];
  const errors = [];
  const waiters = [];
  browser.on(function (message) {
    if (message.sessionId !== sessionId) {
      return;
    }
    if (message.method === "Runtime.consoleAPICalled") {
      const text = message.params.args.map(function (a) {
        return a.value !== undefined ? String(a.value) : a.description || "";
      }).join(" ");
      consoleLines.push(text);
      for (const w of waiters.slice()) {
        w(text);
      }
    } else if (message.method === "Runtime.exceptionThrown") {
      const d = message.params.exceptionDetails;
      errors.push((d.exception && d.exception.description) || d.text);
    }
  });
  let promptAnswer = null;
  let fileAnswer = null;
  browser.on(function (message) {
    if (message.sessionId !== sessionId) {
      return;
    }
    if (message.method === "Page.javascriptDialogOpening" && promptAnswer !== null) {
      const answer = promptAnswer(message.params.message);
      page.send("Page.handleJavaScriptDialog", answer === null ? {accept: false} : {accept: true, promptText: answer});
    } else if (message.method === "Page.fileChooserOpened" && fileAnswer !== null) {
      page.send("DOM.setFileInputFiles", {files: fileAnswer, backendNodeId: message.params.backendNodeId});
    }
  });
  const page = {
    engine: "chromium",
    sessionId: sessionId,
    console: consoleLines,
    errors: errors,
    send: function (method, params) { return browser.send(method, params, sessionId); },
    // Hears every protocol event, the page's own among them.
    onEvent: function (listener) { browser.on(listener); },
    // A script that runs in every document the page loads, before the page's own.
    async addInitScript(source) {
      await page.send("Page.enable");
      await page.send("Page.addScriptToEvaluateOnNewDocument", {source: source});
    },
    async open(url, width = 1024, height = 768) {
      await page.send("Page.enable");
      await page.send("Runtime.enable");
      await page.setViewport(width, height);
      await page.send("Page.navigate", {url: url});
    },
    async reload() {
      await page.send("Page.reload", {ignoreCache: false});
    },
    // Makes the page the browser's shown tab: a hidden one draws rarely.
    async bringToFront() {
      await page.send("Page.bringToFront");
    },
    async setViewport(width, height) {
      await page.send("Emulation.setDeviceMetricsOverride", {width: width, height: height, deviceScaleFactor: 1,
                                                             mobile: false});
    },
    // Every file chooser the page opens is answered with these files.
    async answerFileChoosers(files) {
      fileAnswer = files;
      await page.send("Page.setInterceptFileChooserDialog", {enabled: true});
    },
    // Every prompt is answered with what `answer(message)` returns; null
    // cancels it.
    async answerPrompts(answer) {
      promptAnswer = answer;
      await page.send("Page.enable");
    },
    async evaluate(expression) {
      const result = await page.send("Runtime.evaluate", {expression: expression, awaitPromise: true,
                                                          returnByValue: true});
      if (result.exceptionDetails) {
        throw new Error("in the page: " + ((result.exceptionDetails.exception &&
                        result.exceptionDetails.exception.description) || result.exceptionDetails.text));
      }
      return result.result.value;
    },
    // Resolves with the first console line (past or future) that `test` accepts.
    waitForConsole(test, timeoutMs, what) {
      return new Promise(function (resolve, reject) {
        const seen = consoleLines.find(test);
        if (seen !== undefined) {
          resolve(seen);
          return;
        }
        const timer = setTimeout(function () {
          reject(new Error("timed out after " + timeoutMs + " ms waiting for " + what + "; errors: " +
                           errors.join(" | ")));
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
    // Polls an expression until it is truthy.
    waitFor(expression, timeoutMs, what) {
      return pollUntil(page.evaluate, expression, timeoutMs, what, errors);
    },
    async screenshot() {
      const {data} = await page.send("Page.captureScreenshot", {format: "png"});
      return Buffer.from(data, "base64");
    },
    // A key as the keyboard gives it: down, its character, up.
    async key(key, code, keyCode, modifiers = 0, text = undefined) {
      const base = {key: key, code: code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode,
                    modifiers: modifiers};
      await page.send("Input.dispatchKeyEvent", {...base, type: text !== undefined ? "keyDown" : "rawKeyDown",
                                                 text: text, unmodifiedText: text});
      await page.send("Input.dispatchKeyEvent", {...base, type: "keyUp"});
    },
    async type(text) {
      for (const ch of text) {
        if (ch === "\n") {
          await page.key("Enter", "Enter", 13, 0, "\r");
        } else {
          await page.send("Input.insertText", {text: ch});
        }
      }
    },
    // Ctrl+C and Ctrl+V as the keyboard gives them, with the editing
    // command the browser's key bindings attach to them.
    async copyKey() { await page.commandKey("c", "KeyC", 67, "copy"); },
    async pasteKey() { await page.commandKey("v", "KeyV", 86, "paste"); },
    async commandKey(key, code, keyCode, command) {
      const base = {key: key, code: code, windowsVirtualKeyCode: keyCode, modifiers: 2};
      await page.send("Input.dispatchKeyEvent", {...base, type: "rawKeyDown", commands: [command]});
      await page.send("Input.dispatchKeyEvent", {...base, type: "keyUp"});
    },
    // A drag with the left button from one point to another, with the
    // DevTools modifier bits held; the browser's drag is caught on its way
    // and dropped where the mouse is let go (a headless browser has no drag
    // of its own).
    async drag(from, to, modifiers = 0) {
      await page.send("Input.setInterceptDrags", {enabled: true});
      let data = null;
      browser.on(function (message) {
        if (message.sessionId === sessionId && message.method === "Input.dragIntercepted") {
          data = message.params.data;
        }
      });
      const mouse = (type, at) => page.send("Input.dispatchMouseEvent", {type: type, x: at[0], y: at[1], button: "left",
                                                                          clickCount: 1, modifiers: modifiers});
      await mouse("mousePressed", from);
      await mouse("mouseMoved", [from[0] + 20, from[1] + 10]);
      await mouse("mouseMoved", to);
      // The browser reports the drag it starts; the bound only keeps a drag
      // that never starts from hanging the test, on a machine however busy.
      for (const until = Date.now() + 30000; data === null && Date.now() < until;) {
        await new Promise((r) => setTimeout(r, 10));
      }
      if (data !== null) {
        for (const type of ["dragEnter", "dragOver", "drop"]) {
          await page.send("Input.dispatchDragEvent", {type: type, x: to[0], y: to[1], data: data, modifiers: modifiers});
        }
      }
      await mouse("mouseReleased", to);
      await page.send("Input.setInterceptDrags", {enabled: false});
    },
    async wheel(x, y, deltaY) {
      await page.send("Input.dispatchMouseEvent", {type: "mouseWheel", x: x, y: y, deltaX: 0, deltaY: deltaY});
    },
    async click(x, y) {
      for (const type of ["mousePressed", "mouseReleased"]) {
        await page.send("Input.dispatchMouseEvent", {type: type, x: x, y: y, button: "left", clickCount: 1});
      }
    },
    // The centre of the first element the selector finds, in page pixels.
    async centreOf(selector) {
      return page.evaluate("(function(){const r=document.querySelector(" + JSON.stringify(selector) +
                           ").getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()");
    },
  };
  return page;
}
