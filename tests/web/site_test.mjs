// The site as a learner uses it, in headless Chromium with real key presses
// and clicks: a file holding every kind of line break and odd bytes opened
// and saved again byte for byte; a program typed into the editor and run
// step by step through the run dialog, a `get` answered in the input dialog,
// with every step's values and outputs equal to what tavlo-trace prints on
// Linux for the same program and answers.
//
//   node site_test.mjs SITE TAVLO_TRACE [SCREENSHOT_DIR]
//
// The file pickers are replaced by files on the page's private storage
// (navigator.storage.getDirectory()), named by the test before each pick.
import { execFileSync } from "node:child_process";
import { closeSync, cpSync, existsSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { CHROMIUM, launch as launchChromium, serve } from "./browser.mjs";
import { FIREFOX, launch as launchFirefox } from "./firefox.mjs";

// With --firefox first, the same in Firefox over WebDriver BiDi, which can
// send no input method's composition.
const firefox = process.argv[2] === "--firefox";
const [site, trace, shots] = process.argv.slice(firefox ? 3 : 2);
const TITLE = "Tavlo Type RZ-7";
const ALT = 1;
const CTRL = 2;
const SHIFT = 8;
let failures = 0;

function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) {
    failures++;
  }
}

function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  check(a === e, what + (a === e ? "" : "\n     got      " + a + "\n     expected " + e));
}

const PICKERS = `
  (function () {
    // A name may have a folder before it, "folder/name".
    async function file(name, create) {
      let dir = await navigator.storage.getDirectory();
      const parts = name.split("/");
      for (const folder of parts.slice(0, -1)) {
        dir = await dir.getDirectoryHandle(folder, {create: true});
      }
      return dir.getFileHandle(parts[parts.length - 1], {create: create});
    }
    window.showOpenFilePicker = async function () { return [await file(window.tavloOpen, false)]; };
    window.showSaveFilePicker = async function () { return file(window.tavloSave, true); };
  })();`;

// The page runs under its own strict policy; whatever the policy refuses is
// reported to the console, where the test looks for it at the end, also
// across reloads.
const VIOLATION = "tavlo-test: the policy refused ";
const WATCH_POLICY = `
  document.addEventListener("securitypolicyviolation", function (e) {
    console.log(${JSON.stringify(VIOLATION)} + e.violatedDirective + " " + e.blockedURI + " " + e.sourceFile + ":" +
                e.lineNumber);
  });`;
const watched = [];

async function newWatchedPage(browser) {
  const page = await browser.newPage();
  await page.addInitScript(WATCH_POLICY);
  watched.push(page);
  return page;
}

function violations(page) {
  return page.console.filter((line) => line.startsWith(VIOLATION));
}

async function openSite(browser, origin) {
  const page = await newWatchedPage(browser);
  await page.addInitScript(PICKERS);
  // Pictures are taken at the size of a small laptop's window.
  if (shots) {
    await page.open(origin + "/index.html", 720, 480);
  } else {
    await page.open(origin + "/index.html");
  }
  await page.waitFor("document.querySelector('.tavlo-editor') !== null && document.fonts.check('12px TavloGothic')",
                     15000, "the main window");
  return page;
}

async function writeStored(page, name, bytes) {
  await page.evaluate(`(async function () {
    const dir = await navigator.storage.getDirectory();
    const w = await (await dir.getFileHandle(${JSON.stringify(name)}, {create: true})).createWritable();
    await w.write(new Uint8Array(${JSON.stringify(Array.from(bytes))}));
    await w.close();
  })()`);
}

async function readStored(page, name) {
  return Buffer.from(await page.evaluate(`(async function () {
    const dir = await navigator.storage.getDirectory();
    const f = await (await dir.getFileHandle(${JSON.stringify(name)})).getFile();
    return Array.from(new Uint8Array(await f.arrayBuffer()));
  })()`));
}

// Waits until a file of the page's storage has the size a save gives it;
// until the save has made it, there is no such file yet.
async function storedSizeIs(page, name, size, what) {
  await page.waitFor(`(async function () {
    const dir = await navigator.storage.getDirectory();
    const f = await (await dir.getFileHandle(${JSON.stringify(name)})).getFile();
    return f.size === ${size};
  })().catch(() => false)`, 5000, what);
}

const title = (page) => page.evaluate("document.title");

// The keys that once gave other bytes in the browser than on the desktops
// give the same bytes here as there, each on a file of its own opened, the
// caret put by the arrows, and the result saved under a new name.
async function theEditorKeysGiveTheDesktopsBytes(browser, origin) {
  const page = await openSite(browser, origin);
  const cases = [
    ["Ctrl+Enter", "ab", 1, ["Enter", "Enter", 13, CTRL, "\r"], "a\r\nb"],
    ["Shift+Enter", "ab", 1, ["Enter", "Enter", 13, SHIFT, "\r"], "a\r\nb"],
    ["Ctrl+Backspace", "abc def\r\nx", 7, ["Backspace", "Backspace", 8, CTRL], "abc \r\nx"],
    ["Ctrl+Shift+Backspace", "abc def\r\nx", 7, ["Backspace", "Backspace", 8, CTRL | SHIFT], "abc \r\nx"],
    ["Ctrl+Delete at the start", "abc def\r\nx", 0, ["Delete", "Delete", 46, CTRL], "def\r\nx"],
    ["Ctrl+Shift+Delete at the start", "abc def\r\nx", 0, ["Delete", "Delete", 46, CTRL | SHIFT], "def\r\nx"],
    ["Tab", "ab", 1, ["Tab", "Tab", 9, 0], "a\tb"],
    ["Ctrl+Enter, then Ctrl+Z", "ab", 1, ["Enter", "Enter", 13, CTRL, "\r"], "ab", ["z", "KeyZ", 90, CTRL]],
  ];
  for (let i = 0; i < cases.length; ++i) {
    const [name, before, caret, key, after, then] = cases[i];
    await writeStored(page, `keys${i}-in.txt`, Buffer.from(before));
    await page.evaluate(`window.tavloOpen = 'keys${i}-in.txt'; window.tavloSave = 'keys${i}.txt'`);
    await page.key("o", "KeyO", 79, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + ` - keys${i}-in.txt`)}`, 5000, "the opened file");
    const [x, y] = await page.centreOf(".tavlo-editor");
    await page.click(x, y);
    await page.key("Home", "Home", 36, CTRL);
    for (let j = 0; j < caret; ++j) {
      await page.key("ArrowRight", "ArrowRight", 39);
    }
    await page.key(...key);
    if (then !== undefined) {
      await page.key(...then);
    }
    await page.key("s", "KeyS", 83, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + ` - keys${i}.txt`)}`, 5000, "the saved file");
    same((await readStored(page, `keys${i}.txt`)).toString("latin1"), after, name + " gives the desktops' bytes");
  }
}

async function bytesSurviveOpenAndSaveAs(page) {
  // CR LF, bare LF, a lone CR, bytes CP932 does not know, a lead byte with
  // no trail, a Japanese word, and no break after the last line.
  const bytes = Buffer.concat([
    Buffer.from("get a\r\nput a\nhalt\r; comment\r\n\r\n\n"),
    Buffer.from([0x80, 0xa0, 0xfd, 0xfe, 0xff, 0x0d, 0x0a, 0x82, 0xa0, 0x82, 0xa2, 0x0a, 0x09, 0x7f, 0x01, 0x82]),
  ]);
  await writeStored(page, "odd.txt", bytes);
  await page.evaluate("window.tavloOpen = 'odd.txt'; window.tavloSave = 'copy.txt'");
  await page.key("o", "KeyO", 79, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - odd.txt")}`, 5000, "the opened file's caption");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - copy.txt")}`, 5000, "the saved file's caption");
  same(Array.from(await readStored(page, "copy.txt")), Array.from(bytes), "Open then Save As keeps every byte");
  same(Array.from(await readStored(page, "odd.txt")), Array.from(bytes), "the opened file is unchanged");

  // An edit, then Overwrite save: the current file is replaced, with the
  // edit at the start and every other byte as it was.
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("Home", "Home", 36, 2 /* Ctrl */);
  await page.type("; x\n");
  const overwrite = await page.centreOf(".tavlo-menuitem[data-command='40005']");
  await page.click(overwrite[0], overwrite[1]);
  const edited = Buffer.concat([Buffer.from("; x\r\n"), bytes]);
  await storedSizeIs(page, "copy.txt", edited.length, "the overwritten file");
  same(Array.from(await readStored(page, "copy.txt")), Array.from(edited), "Overwrite save writes the edited bytes");
  check(await title(page) === TITLE + " - copy.txt", "Overwrite save keeps the caption");

  // The editor's own copy keeps every byte: all of it copied and pasted
  // after itself is the file twice.
  await page.key("a", "KeyA", 65, 2);
  await page.copyKey();
  await page.key("End", "End", 35, 2);
  const shownBefore = await page.evaluate("document.querySelector('.tavlo-editor').value.length");
  await page.pasteKey();
  if (page.engine === "chromium") {
    await page.click(overwrite[0], overwrite[1]);
    const twice = Buffer.concat([edited, edited]);
    await storedSizeIs(page, "copy.txt", twice.length, "the file after the paste");
    same(Array.from(await readStored(page, "copy.txt")), Array.from(twice), "a copy pasted back keeps every byte");
  } else {
    // Headless Firefox's clipboard keeps plain text alone, so the model's
    // own copy cannot come back there; the paste is undone all the same.
    await page.waitFor("document.querySelector('.tavlo-editor').value.length > " + shownBefore, 5000, "the paste");
    console.log("skip a copy pasted back keeps every byte: headless Firefox's clipboard keeps plain text alone");
  }
  await page.key("z", "KeyZ", 90, 2);

  // Undo takes the edit back, byte for byte: one step for each key.
  for (let i = 0; i < 4; ++i) {
    await page.key("z", "KeyZ", 90, 2);
  }
  await page.click(overwrite[0], overwrite[1]);
  await storedSizeIs(page, "copy.txt", bytes.length, "the file after undo");
  same(Array.from(await readStored(page, "copy.txt")), Array.from(bytes), "undo gives back the opened bytes");

  // A name may hold a line break; the save still goes to the chosen file.
  await page.evaluate("window.tavloSave = 'two\\nlines.txt'");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title !== ${JSON.stringify(TITLE + " - copy.txt")}`, 5000, "the caption after Save As");
  same([await title(page), Array.from(await readStored(page, "two\nlines.txt"))],
       [TITLE + " - two lines.txt", Array.from(bytes)], "Save As to a name with a line break writes that file");
}

// Deletes an entry of the page's storage. The browser lets go of a file a
// moment after its last write closed, so a refusal is tried again.
async function removeStored(page, name, options) {
  await page.evaluate(`(async function () {
    const dir = await navigator.storage.getDirectory();
    for (let attempt = 0; ; ++attempt) {
      try {
        await dir.removeEntry(${JSON.stringify(name)}, ${JSON.stringify(options || {})});
        return;
      } catch (e) {
        if (e.name !== "NoModificationAllowedError" || attempt === 50) {
          throw e;
        }
        await new Promise((r) => setTimeout(r, 20));
      }
    }
  })()`);
}

// The size limit and a failed save, through the browser's files.
async function theLimitAndAFailedSave(page) {
  const box = () => page.evaluate(`(function () {
    const b = document.querySelector(".tavlo-dialog[role='alertdialog']");
    return b === null ? null : [b.querySelector(".tavlo-caption-text").textContent,
                                b.querySelector(".tavlo-box-text").textContent];
  })()`);
  await writeStored(page, "exact.txt", Buffer.alloc(9998, 0x61));
  await writeStored(page, "big.txt", Buffer.alloc(9999, 0x62));
  await page.evaluate("window.tavloOpen = 'exact.txt'");
  await page.key("o", "KeyO", 79, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - exact.txt")}`, 5000, "the 9998-byte file");
  await page.evaluate("window.tavloOpen = 'big.txt'");
  await page.key("o", "KeyO", 79, ALT);
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") !== null", 5000, "the size box");
  same(await box(), ["最大サイズをオーバーしました。", "ファイルサイズが大きすぎます"], "a file of 9999 bytes is refused");
  await page.key("Enter", "Enter", 13, 0, "\r");
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") === null", 5000, "the box closing");
  check(await title(page) === TITLE + " - exact.txt" &&
        await page.evaluate("document.querySelector('.tavlo-editor').value.length") === 9998,
        "the refused file changed neither the editor nor the current file");

  // A key typed at the limit is refused: the browser's own edit of the box
  // does not stay in it. The Backspace after it shows the box at one byte
  // fewer, with no trace of the refused key.
  const [ex, ey] = await page.centreOf(".tavlo-editor");
  await page.click(ex, ey);
  await page.key("End", "End", 35, CTRL);
  await page.key("x", "KeyX", 88, 0, "x");
  await page.key("Backspace", "Backspace", 8);
  await page.waitFor(`document.querySelector('.tavlo-editor').value === ${JSON.stringify("a".repeat(9997))}`, 5000,
                     "the box without the key typed at the limit");
  await page.key("a", "KeyA", 65, 0, "a");
  await page.waitFor("document.querySelector('.tavlo-editor').value.length === 9998", 5000, "the byte typed back");

  // The current file is deleted: Overwrite save makes it again, as on the
  // desktop.
  await page.evaluate("window.tavloSave = 'gone.txt'");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - gone.txt")}`, 5000, "the saved file");
  await removeStored(page, "gone.txt");
  const overwrite = await page.centreOf(".tavlo-menuitem[data-command='40005']");
  if (page.engine === "chromium") {
    await page.click(overwrite[0], overwrite[1]);
    await page.waitFor(`navigator.storage.getDirectory().then((d) => d.getFileHandle("gone.txt"))
      .then((h) => h.getFile()).then((f) => f.size === 9998).catch(() => false)`, 5000, "the file made again");
    check(true, "Overwrite save makes a deleted current file again");
  } else {
    // Firefox has no file pickers: a handle to a file that is gone exists
    // there only in this test's stand-ins, and its storage does not make
    // the file again.
    console.log("skip Overwrite save makes a deleted current file again: Firefox has no file pickers");
  }

  // Its folder is deleted: the save fails and says which file, the caption
  // staying.
  await page.evaluate("window.tavloSave = 'class/gone.txt'");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - gone.txt")} && ` +
                     "navigator.storage.getDirectory().then((d) => d.getDirectoryHandle('class')).then(() => true, () => false)",
                     5000, "the file in a folder");
  await removeStored(page, "class", {recursive: true});
  await page.click(overwrite[0], overwrite[1]);
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") !== null", 5000, "the save box");
  // Chromium reports the missing folder as not found, or, now and then, as a
  // file it may not modify, which names no cause of its own.
  const failed = await box();
  check(failed !== null && failed[0] === "ファイルクローズエラー" &&
        ["gone.txt (2)\nファイルまたはフォルダーが見つかりません。",
         "gone.txt (2)\n読み書きの途中でエラーが発生しました。"].includes(failed[1]),
        "a failed save names the file, a second file of the same name numbered, and says why: " +
        JSON.stringify(failed));
  await page.key("Enter", "Enter", 13, 0, "\r");
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") === null", 5000, "the box closing");
  check(await title(page) === TITLE + " - gone.txt", "a failed save keeps the caption");
}

// The page's own policy, which a school's server or filter may tighten but
// need not supply: scripts, styles, fonts and the program from the site
// alone, no inline script, and the program compiled from its own file.
async function thePageCarriesAStrictPolicy(page) {
  const policy = await page.evaluate(
    "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content.split(/; */).sort()");
  same(policy, ["base-uri 'none'", "default-src 'self'", "form-action 'none'", "object-src 'none'",
                "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'"], "the page carries a strict policy");
  // An inline script is refused, and the refusal reaches the test: so the
  // absence of reports at the end means something.
  await page.evaluate(`(function () {
    const s = document.createElement("script");
    s.textContent = "window.tavloInline = true";
    document.body.appendChild(s);
    s.remove();
  })()`);
  await page.waitForConsole((line) => line.startsWith(VIOLATION + "script-src"), 5000, "the inline script's report");
  check(await page.evaluate("window.tavloInline === undefined"), "the policy refuses an inline script");
  page.console.splice(0, page.console.length, ...page.console.filter((line) => !line.startsWith(VIOLATION)));
  // Firefox also reports the refusal as an error of the page.
  page.errors.splice(0, page.errors.length, ...page.errors.filter((e) => !e.includes("Content-Security-Policy")));
}

// The run dialog's fields as shown.
async function runState(page) {
  return page.evaluate(`(function () {
    const d = document.querySelectorAll(".tavlo-dialog")[0];
    const text = (id) => d.querySelector("[data-id='" + id + "']").textContent;
    const list = (id) => {
      const rows = [...d.querySelectorAll("[data-id='" + id + "'] .tavlo-list-row")]
        .filter((r) => r.style.display !== "none").sort((a, b) => parseFloat(a.style.top) - parseFloat(b.style.top));
      return rows.map((r) => r.textContent);
    };
    const button = d.querySelector("[data-id='1000']");
    return {values: [text(1007), text(1009), text(1010), text(1011)].join(" "), current: text(1008),
            outputs: list(1001), selected: (d.querySelector("[data-id='1012'] .tavlo-selected") || {}).textContent,
            ended: button.disabled, button: button.textContent};
  })()`);
}

// tavlo-trace's lines grouped by step: each step ends with its values, or
// with `failed`; the step that reaches halt says `end` before its values.
function traceSteps(program, answers) {
  const folder = mkdtempSync(join(tmpdir(), "tavlo-site-"));
  try {
    const file = join(folder, "program.txt");
    writeFileSync(file, program);
    // The answers come from a file: a program that never asks would not read a pipe.
    const input = join(folder, "answers.txt");
    writeFileSync(input, answers.join("\n") + "\n");
    const fd = openSync(input, "r");
    let out;
    try {
      out = execFileSync(trace, [file], {stdio: [fd, "pipe", "pipe"]}).toString();
    } finally {
      closeSync(fd);
    }
    const steps = [];
    let step = {outputs: [], inputs: []};
    for (const line of out.split("\n")) {
      const [word, ...rest] = line.split(" ");
      if (word === "current") {
        step.current = rest[0];
      } else if (word === "output") {
        step.outputs.push(rest.join(" "));
      } else if (word === "input") {
        step.inputs.push(rest[0]);
      } else if (word === "values") {
        step.values = rest.join(" ");
        steps.push(step);
        step = {outputs: [], inputs: []};
      } else if (word === "end") {
        step.end = true;
      }
    }
    return steps;
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// Runs the editor's program in the run dialog, answering each `get` in the
// input dialog with the next answer, and compares every step's fields and
// outputs with tavlo-trace's run of the same bytes and answers.
async function runsAsOnLinux(page, program, answers, what, pictures) {
  const expected = traceSteps(program, answers);
  await page.key("r", "KeyR", 82, ALT);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
  const step = await page.centreOf(".tavlo-dialog [data-id='1000']");
  let answered = 0;
  let outputs = [];
  let matched = 0;
  for (const want of expected) {
    await page.click(step[0], step[1]);
    for (let i = 0; i < want.inputs.length; ++i) {
      await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 2", 5000, "the input dialog");
      if (pictures && answered === 0) {
        writeFileSync(join(shots, "web-input-dialog.png"), await page.screenshot());
      }
      await page.type(answers[answered++]);
      await page.key("Enter", "Enter", 13, 0, "\r");
      await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the input dialog closing");
    }
    await page.evaluate("new Promise((r) => setTimeout(r, 0))");
    const shown = await runState(page);
    outputs = outputs.concat(want.outputs);
    // These programs output fewer numbers than the output list has rows.
    const ok = shown.values === want.values && shown.current === want.current &&
               JSON.stringify(shown.outputs) === JSON.stringify(outputs) && shown.ended === (want.end === true);
    if (!ok) {
      same(shown, {values: want.values, current: want.current, outputs: outputs, ended: want.end === true},
           what + ", step " + (matched + 1) + " as tavlo-trace prints it");
      break;
    }
    ++matched;
    if (pictures && matched === 6) {
      writeFileSync(join(shots, "web-run-dialog.png"), await page.screenshot());
    }
  }
  check(matched === expected.length && expected.length > 0,
        what + ": " + matched + " of " + expected.length + " steps show what tavlo-trace prints");
  const last = await runState(page);
  const ended = expected.length > 0 && expected[expected.length - 1].end === true;
  check(last.ended === ended && last.button === (ended ? "正常終了しました。" : "次の処理 >>"),
        what + ": the step button says the run ended and is disabled exactly when it has");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
}

async function aProgramTypedRunsAsOnLinux(page) {
  const lines = ["get a", "stra 0009", "add 0009", "put a", "lodr 0010", "dec r", "strr 0010", "jgt 0002",
                 "halt", "0", "2"];
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.type(lines.join("\n"));
  await page.key("r", "KeyR", 82, ALT);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
  const listing = await page.evaluate(
    "[...document.querySelectorAll(\".tavlo-dialog [data-id='1012'] .tavlo-list-row\")].map((r) => r.textContent)");
  same(listing.slice(0, 3), ["0000 get a", "0001 stra 0009", "0002 add 0009"], "the listing shows the typed program");
  // What a screen reader is told, as the Qt build tells it: a value is read
  // out with what it is the value of, a list with its name.
  same(await page.evaluate(`(function () {
    const d = document.querySelector(".tavlo-dialog");
    const at = (id) => d.querySelector("[data-id='" + id + "']");
    return [d.getAttribute("role"), document.getElementById(d.getAttribute("aria-labelledby")).textContent,
            at(1007).getAttribute("aria-description"), at(1011).getAttribute("aria-description"),
            at(1012).getAttribute("aria-label"), at(1001).getAttribute("aria-label"),
            document.querySelector(".tavlo-editor").getAttribute("aria-label"),
            document.querySelector(".tavlo-gutter").getAttribute("aria-label")];
  })()`), ["dialog", "プログラム実行", "Aレジスタ", "最後の計算の結果", "プログラム", "出力BOX", "プログラム", "行番号"],
       "the run dialog's and the main window's accessible names are the Qt build's");
  // 207 x 179 dialog units in the shipped font are 362 x 291 pixels; the
  // room made for -2147483648 widens it as it widens the Qt build's.
  same(await page.evaluate(
         "(function () { const r = document.querySelector('.tavlo-dialog-client').getBoundingClientRect();" +
         "return [r.width, r.height]; })()"),
       [388, 291], "the run dialog is as large as the Qt build's");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
  // Typed Enter is CR LF, so the program's bytes are the lines joined by CR LF.
  await runsAsOnLinux(page, lines.join("\r\n"), ["21"], "the typed program", shots !== undefined);
}

// Every example, opened from a file, runs as on Linux, `get` answered with
// the widest number, a number with letters after it and a letter alone.
async function theExamplesRunAsOnLinux(page) {
  const folder = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "examples");
  for (const name of readdirSync(folder).sort()) {
    const bytes = readFileSync(join(folder, name));
    await writeStored(page, name, bytes);
    await page.evaluate("window.tavloOpen = " + JSON.stringify(name));
    await page.key("o", "KeyO", 79, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - " + name)}`, 5000, "the example " + name);
    await runsAsOnLinux(page, bytes, ["-2147483648", "12abc", "x"], name, false);
  }
}

async function aFailedStepShowsTheMessage(page) {
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("a", "KeyA", 65, 2);
  await page.type("div 0001\n0");
  await page.key("r", "KeyR", 82, ALT);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
  // The step button has the focus first, so Space presses it.
  await page.key(" ", "Space", 32, 0, " ");
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") !== null", 5000, "the error box");
  const box = await page.evaluate(`(function () {
    const b = document.querySelector(".tavlo-dialog[role='alertdialog']");
    const text = b.querySelector(".tavlo-box-text").getBoundingClientRect();
    const ok = b.querySelector("button.tavlo-button").getBoundingClientRect();
    const inside = b.getBoundingClientRect();
    return [b.querySelector(".tavlo-caption-text").textContent, b.querySelector(".tavlo-box-text").textContent,
            b.querySelectorAll("button.tavlo-button").length,
            ok.top >= text.bottom && ok.bottom <= inside.bottom && text.right <= inside.right];
  })()`);
  same(box, ["プログラムが異常です。", "エラーが発生しました。", 1, true],
       "a failed step shows the error box, its button under its text");
  await page.key("Enter", "Enter", 13, 0, "\r");
  await page.waitFor("document.querySelector(\".tavlo-dialog[role='alertdialog']\") === null", 5000, "the box closing");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
}

// The page takes the function keys it reports from the browser, and leaves
// the browser the page's zoom keys, which type nothing in the editor.
async function theBrowserKeepsItsZoomKeys(page) {
  await page.evaluate(`(function () {
    window.tavloKeysSeen = [];
    // Firefox reports the modifier's own press too, Chromium's test input not.
    window.addEventListener("keydown", function (e) {
      if (e.key !== "Control" && e.key !== "Shift" && e.key !== "Alt") {
        window.tavloKeysSeen.push(e.key + " " + e.defaultPrevented);
      }
    });
  })()`);
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  const before = await page.evaluate("document.querySelector('.tavlo-editor').value");
  await page.key("=", "Equal", 187, CTRL);
  await page.key("-", "Minus", 189, CTRL);
  await page.key("0", "Digit0", 48, CTRL);
  await page.key("F2", "F2", 113);
  same(await page.evaluate("window.tavloKeysSeen"), ["= false", "- false", "0 false", "F2 true"],
       "the zoom keys stay the browser's; F2 is the page's");
  same(await page.evaluate("document.querySelector('.tavlo-editor').value"), before,
       "the zoom keys type nothing in the editor");
}

// An input method's composition goes to the model when it is committed: a
// commit CP932 can hold goes in whole, one it cannot hold is refused whole.
async function anInputMethodCommitsWholeOrNotAtAll(page) {
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("a", "KeyA", 65, 2);
  await page.send("Input.imeSetComposition", {text: "にほんご", selectionStart: 4, selectionEnd: 4});
  await page.send("Input.insertText", {text: "日本語"});
  await page.send("Input.imeSetComposition", {text: "えもじ", selectionStart: 3, selectionEnd: 3});
  await page.send("Input.insertText", {text: "\u{1F600}"});
  await page.waitFor("document.querySelector('.tavlo-editor').value === '日本語'", 5000, "the committed text alone");
  // Typed outside a composition, text CP932 cannot hold is refused too:
  // the browser's own edit of the box does not stay beside the next key.
  await page.send("Input.insertText", {text: "\u{1F600}"});
  await page.key("x", "KeyX", 88, 0, "x");
  await page.waitFor("document.querySelector('.tavlo-editor').value === '日本語x'", 5000, "the key after a refused emoji");
  await page.key("Backspace", "Backspace", 8);
  await page.waitFor("document.querySelector('.tavlo-editor').value === '日本語'", 5000, "the key taken out again");
  await page.evaluate("window.tavloSave = 'jp.txt'");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - jp.txt")}`, 5000, "the saved file's caption");
  same(Array.from(await readStored(page, "jp.txt")), [0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea],
       "a commit is saved in CP932; an emoji's commit was refused whole");

  // A composition cancelled over a selection leaves the text and the
  // selection as they were.
  await page.key("a", "KeyA", 65, 2);
  await page.send("Input.imeSetComposition", {text: "で", selectionStart: 1, selectionEnd: 1});
  await page.send("Input.imeSetComposition", {text: "", selectionStart: 0, selectionEnd: 0});
  same(await page.evaluate("(function () { const e = document.querySelector('.tavlo-editor');" +
                           "return [e.value, e.selectionStart, e.selectionEnd]; })()"),
       ["日本語", 0, 3], "a cancelled composition keeps the selected text and the selection");

  // The undo key while composing is the input method's: the commit goes
  // where the composition is, and nothing is undone.
  await page.key("End", "End", 35, 2);
  await page.send("Input.imeSetComposition", {text: "ご", selectionStart: 1, selectionEnd: 1});
  await page.key("z", "KeyZ", 90, 2);
  await page.send("Input.insertText", {text: "語"});
  same(await page.evaluate("document.querySelector('.tavlo-editor').value"), "日本語語",
       "Ctrl+Z while composing neither undoes nor moves the commit");
}

// The text box shows exactly what the model holds after every kind of edit:
// the box is changed by the browser's own editing, by the part of a line
// that changed, so a slip there would show text the model does not hold.
async function theEditorShowsEveryEditExactly(page) {
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("a", "KeyA", 65, 2);
  const steps = [
    ["typing over everything", () => page.type("abc\ndef"), "abc\ndef"],
    ["Backspace", () => page.key("Backspace", "Backspace", 8), "abc\nde"],
    ["Backspace at a line's start", async () => {
      await page.key("Home", "Home", 36);
      await page.key("Backspace", "Backspace", 8);
    }, "abcde"],
    ["Delete", () => page.key("Delete", "Delete", 46), "abce"],
    ["a letter typed where the same letter follows", () => page.type("e"), "abcee"],
    ["Enter in a line", () => page.type("\n"), "abce\ne"],
    ["a selection typed over", async () => {
      await page.key("Home", "Home", 36, 2);
      await page.key("ArrowRight", "ArrowRight", 39, 8);
      await page.key("ArrowRight", "ArrowRight", 39, 8);
      await page.type("c");
    }, "cce\ne"],
    ["undo", () => page.key("z", "KeyZ", 90, 2), "abce\ne"],
    ["redo", () => page.key("y", "KeyY", 89, 2), "cce\ne"],
    ["Ctrl+Backspace at the end", async () => {
      await page.key("End", "End", 35, 2);
      await page.type(" put a");
      await page.key("Backspace", "Backspace", 8, 2);
    }, "cce\ne put "],
    ["Ctrl+Delete at the start", async () => {
      await page.key("Home", "Home", 36, 2);
      await page.key("Delete", "Delete", 46, 2);
    }, "\ne put "],
  ];
  const shown = [];
  for (const [what, act, expected] of steps) {
    await act();
    await page.waitFor("document.querySelector('.tavlo-editor').value === " + JSON.stringify(expected), 5000, what)
      .catch(() => {});
    shown.push([what, await page.evaluate("document.querySelector('.tavlo-editor').value")]);
  }
  same(shown, steps.map(([what, , expected]) => [what, expected]), "the text box shows each edit as the model made it");
  // What the model saves is what the box shows, breaks as CR LF.
  await page.evaluate("window.tavloSave = 'shown.txt'");
  await page.key("s", "KeyS", 83, ALT);
  await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - shown.txt")}`, 5000, "the saved file's caption");
  same((await readStored(page, "shown.txt")).toString("latin1"), "\r\ne put ", "the model holds what the box shows");
}

// A selection dragged within the editor moves where it is dropped, as one
// undo step.
async function aDragWithinTheEditorMovesTheText(page) {
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("a", "KeyA", 65, 2);
  await page.type("abc def\nxyz");
  await page.key("Home", "Home", 36, 2);
  for (let i = 0; i < 3; ++i) {
    await page.key("ArrowRight", "ArrowRight", 39, 8);
  }
  const [left, top] = await page.evaluate(
    "(function () { const r = document.querySelector('.tavlo-editor').getBoundingClientRect(); return [r.left, r.top]; })()");
  const lh = await page.evaluate("parseFloat(getComputedStyle(document.querySelector('.tavlo-editor')).lineHeight)");
  // What the drag carries, as the page is given it once the editor has filled it.
  await page.evaluate(`document.addEventListener("dragstart", function (e) {
    window.tavloDragged = Array.from(e.dataTransfer.types);
  }, {once: true})`);
  await page.drag([left + 10, top + lh / 2], [left + 60, top + lh * 1.5]);
  check((await page.evaluate("window.tavloDragged || []")).includes("application/x-tavlo-cp932"),
        "a drag from the editor carries the model's own copy");
  if (page.engine === "firefox") {
    // A drag that WebDriver starts in headless Firefox never drops: the
    // mouse let go ends nothing. Escape ends the drag.
    await page.key("Escape", "Escape", 27);
    console.log("skip a dragged selection moves where it is dropped: headless Firefox's drag never drops");
    return;
  }
  await page.waitFor("document.querySelector('.tavlo-editor').value === ' def\\nxyzabc'", 5000, "the moved text");
  await page.key("z", "KeyZ", 90, 2);
  await page.waitFor("document.querySelector('.tavlo-editor').value === 'abc def\\nxyz'", 5000, "the move undone");
  check(true, "a dragged selection moves where it is dropped, and one undo takes it back");
}

// The page's scroll events of a frame come before its animation callbacks.
const nextFrame = (page) => page.evaluate("new Promise((r) => requestAnimationFrame(() => r()))");

// A turn of the wheel over an element, once the element has scrolled: what
// follows a scroll is looked at only after there was one.
async function scrolledBy(page, selector, x, y, deltaY) {
  const scrollTop = `document.querySelector(${JSON.stringify(selector)}).scrollTop`;
  const before = await page.evaluate(scrollTop);
  await page.wheel(x, y, deltaY);
  await page.waitFor(`${scrollTop} !== ${before}`, 5000, "a scroll of " + selector);
}

// The gutter numbers the rows the editor shows, after every scroll.
async function theGutterFollowsEveryScroll(page) {
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("a", "KeyA", 65, 2);
  const lines = [];
  for (let i = 0; i < 80; ++i) {
    lines.push("put a");
  }
  await page.type(lines.join("\n"));
  const shown = "(function () { const e = document.querySelector('.tavlo-editor');" +
    "const first = document.querySelector('.tavlo-gutter-rows').textContent.split('\\n')[0];" +
    "const lh = parseFloat(getComputedStyle(e).lineHeight);" +
    "const rows = document.querySelector('.tavlo-gutter-rows').getBoundingClientRect().top;" +
    "const text = e.getBoundingClientRect().top + e.clientTop + parseFloat(getComputedStyle(e).paddingTop);" +
    "return [first, String(Math.floor(e.scrollTop / lh)).padStart(4, '0'), e.scrollTop > 0," +
    "Math.abs(rows - (text - e.scrollTop % lh)) < 0.5]; })()";
  for (const [deltaY, what] of [[0, "typing to the end"], [-230, "the wheel upwards"], [-10000, "the wheel to the top"],
                                [370, "the wheel downwards"]]) {
    if (deltaY !== 0) {
      await scrolledBy(page, ".tavlo-editor", x, y, deltaY);
    }
    await nextFrame(page);
    const [first, expected, scrolled, level] = await page.evaluate(shown);
    same(first, expected, "after " + what + " the gutter starts at the first row shown");
    check(level, "after " + what + " the gutter's rows stand beside the editor's");
    if (deltaY === 0) {
      check(scrolled, "typing on the last row keeps the caret in view");
    }
  }

  // Arrow keys that scroll the editor: every frame drawn shows the gutter
  // numbering the rows beside it. Each frame's state is read once it is
  // drawn (a message posted from its animation callback), and left out
  // where a key arrived between the callback and the message.
  await page.key("Home", "Home", 36, 2);
  await page.evaluate(`(function () {
    const e = document.querySelector(".tavlo-editor");
    const rows = document.querySelector(".tavlo-gutter-rows");
    const lh = parseFloat(getComputedStyle(e).lineHeight);
    window.tavloFrames = {drawn: 0, wrong: [], keys: 0, on: true};
    document.addEventListener("keydown", function () { ++window.tavloFrames.keys; }, true);
    requestAnimationFrame(function frame() {
      const f = window.tavloFrames;
      const keys = f.keys;
      const drawn = new MessageChannel();
      drawn.port1.onmessage = function () {
        if (f.keys === keys) {
          ++f.drawn;
          const shown = [String(Math.floor(e.scrollTop / lh)).padStart(4, "0"), rows.textContent.split("\\n")[0]];
          if (shown[0] !== shown[1]) {
            f.wrong.push(shown.join(" beside "));
          }
        }
      };
      drawn.port2.postMessage(0);
      if (f.on) {
        requestAnimationFrame(frame);
      }
    });
  })()`);
  const viewRows = await page.evaluate("Math.floor(document.querySelector('.tavlo-editor').clientHeight / " +
                                       "parseFloat(getComputedStyle(document.querySelector('.tavlo-editor')).lineHeight))");
  for (let i = 0; i < viewRows + 5; ++i) {
    await page.key("ArrowDown", "ArrowDown", 40);
    await nextFrame(page);
    await nextFrame(page);
  }
  // Backspace at the end of the text scrolled to its end: each line break it
  // takes out makes the box scroll back by a row, in the frame of the key.
  await page.key("End", "End", 35, 2);
  const lastTop = await page.evaluate("document.querySelector('.tavlo-editor').scrollTop");
  for (let i = 0; i < 2 * "put a\n".length; ++i) {
    await page.key("Backspace", "Backspace", 8);
    await nextFrame(page);
    await nextFrame(page);
  }
  const frames = await page.evaluate("window.tavloFrames.on = false; window.tavloFrames");
  same([frames.wrong, frames.drawn > viewRows,
        await page.evaluate(`document.querySelector('.tavlo-editor').scrollTop < ${lastTop}`)],
       [[], true, true], "while arrow keys scroll the editor and Backspace takes lines off its end, every frame's " +
                         "gutter numbers the rows beside it");

  // The listing draws the rows a scroll brings into view.
  await page.key("r", "KeyR", 82, ALT);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
  const [lx, ly] = await page.centreOf(".tavlo-dialog [data-id='1012']");
  await scrolledBy(page, ".tavlo-dialog [data-id='1012']", lx, ly, 400);
  await nextFrame(page);
  const rows = await page.evaluate(`(function () {
    const list = document.querySelector(".tavlo-dialog [data-id='1012']");
    const view = list.getBoundingClientRect();
    const shown = [...list.querySelectorAll(".tavlo-list-row")].filter((r) => {
      const b = r.getBoundingClientRect();
      return r.style.display !== "none" && b.bottom > view.top + list.clientTop &&
             b.top < view.top + list.clientTop + list.clientHeight;
    });
    const lh = parseFloat(getComputedStyle(document.documentElement).getPropertyValue("--tavlo-line"));
    const first = Math.floor(list.scrollTop / lh);
    return [list.scrollTop > 0, shown.length >= Math.floor(list.clientHeight / lh),
            shown.map((r) => r.textContent)[0] === String(first).padStart(4, "0") + " put a"];
  })()`);
  same(rows, [true, true, true], "a scrolled listing shows the rows in its view");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
}

const focused = (page) => page.evaluate(`(function () {
  const e = document.activeElement;
  return e === null ? "" : e.dataset.id !== undefined ? e.dataset.id : e.className;
})()`);

// What the accessibility tree shows a screen reader: the names of the
// windows, the menu bar, the editor and the gutter that are not hidden.
// Firefox's remote protocol has no such tree: there what may be shown is
// what is neither hidden nor inert.
async function exposed(page) {
  if (page.engine !== "chromium") {
    return page.evaluate(`[...document.querySelectorAll("[role=dialog], [role=alertdialog], [role=menubar], " +
                                                      "textarea, input[type=text], [role=note]")]
      .filter((e) => e.closest("[inert]") === null && getComputedStyle(e).visibility === "visible")
      .map((e) => (e.getAttribute("role") || "textbox").replace("alertdialog", "dialog") + " " +
                  (e.getAttribute("aria-label") ||
                   (e.getAttribute("aria-labelledby") ? document.getElementById(e.getAttribute("aria-labelledby")).textContent
                                                      : "")))
      .sort()`);
  }
  const {nodes} = await page.send("Accessibility.getFullAXTree");
  const shown = [];
  for (const n of nodes) {
    const role = n.role && n.role.value;
    if (!n.ignored && ["dialog", "menubar", "textbox", "note"].includes(role)) {
      shown.push(role + " " + ((n.name && n.name.value) || ""));
    }
  }
  return shown.sort();
}

// The menu bar by keyboard, the focus coming back after a command, the Tab
// order of both dialogs, Escape in the input dialog, and the smallest size.
async function theKeyboardReachesEverything(browser, origin) {
  const page = await openSite(browser, origin);
  const editorValue = () => page.evaluate("document.querySelector('.tavlo-editor').value");
  const runFromTheMenuBar = async function () {
    await page.key("Alt", "AltLeft", 18, ALT);
    same(await page.evaluate("document.activeElement.textContent"), "開く(O)", "Alt alone moves into the menu bar");
    for (let i = 0; i < 3; ++i) {
      await page.key("ArrowRight", "ArrowRight", 39);
    }
    same(await page.evaluate("document.activeElement.textContent"), "実行(R)", "arrows move along the menu bar");
    await page.key("Enter", "Enter", 13, 0, "\r");
    await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
  };
  const mainWindow = ["menubar ", "note 行番号", "textbox プログラム"];
  same(await exposed(page), mainWindow, "a screen reader is shown the main window");
  // Nothing has the focus but the client area at the start.
  await runFromTheMenuBar();
  same(await focused(page), "1000", "the run dialog's focus starts on the step button");
  same(await exposed(page), ["dialog プログラム実行"], "with the run dialog open a screen reader is shown it alone");
  const order = [];
  for (let i = 0; i < 3; ++i) {
    await page.key("Tab", "Tab", 9);
    order.push(await focused(page));
  }
  await page.key("Tab", "Tab", 9, 8 /* Shift */);
  order.push(await focused(page));
  same(order, ["1001", "1012", "1000", "1012"], "Tab and Shift+Tab go through the tab stops in order");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
  await page.type("x");
  same(await editorValue(), "", "after the command typing does not reach the editor that never had the focus");

  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.type("get a");
  await runFromTheMenuBar();
  await page.key(" ", "Space", 32, 0, " ");
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 2", 5000, "the input dialog");
  same(await focused(page), "1013", "the input dialog's focus starts in its edit box");
  const inputDialog = await exposed(page);
  check(inputDialog.length === 2 && inputDialog.every((n) => !n.includes("プログラム実行") && !mainWindow.includes(n)),
        "with the input dialog over the run dialog a screen reader is shown the input dialog alone: " + inputDialog);
  await page.key("Tab", "Tab", 9);
  same(await focused(page), "1", "Tab goes on to OK");
  await page.key("Escape", "Escape", 27);
  check(await page.evaluate("document.querySelectorAll('.tavlo-dialog').length") === 2 &&
        await page.evaluate("document.querySelectorAll('.tavlo-dialog')[1].querySelector('.tavlo-close') === null"),
        "the input dialog has no close box and Escape leaves it open");
  await page.key("Tab", "Tab", 9);
  if (page.engine === "chromium") {
    await page.send("Input.imeSetComposition", {text: "８", selectionStart: 1, selectionEnd: 1});
    await page.key("Enter", "Enter", 13, 0, "\r");
    check(await page.evaluate("document.querySelectorAll('.tavlo-dialog').length") === 2,
          "the Enter that ends a composition in the input dialog is not OK");
    await page.send("Input.imeSetComposition", {text: "", selectionStart: 0, selectionEnd: 0});
  }
  await page.type("7");
  await page.key("Enter", "Enter", 13, 0, "\r");
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the input dialog closing");
  same(await page.evaluate("document.querySelector(\".tavlo-dialog [data-id='1007']\").textContent"), "7",
       "Enter takes the number typed");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
  same(await exposed(page), mainWindow, "once the dialogs are closed a screen reader is shown the main window again");
  await page.type("!");
  same(await editorValue(), "get a!", "after the command typing goes on in the editor");
  await page.key("Tab", "Tab", 9);
  same(await editorValue(), "get a!\t", "Tab in the editor types a tab");

  // A run to its end by keyboard: Space steps and Enter does not; the focus
  // leaves the disabled step button for the output list, Tab reaches the
  // listing, whose keys leave the current line's highlight, and Escape closes.
  await page.key("a", "KeyA", 65, CTRL);
  await page.type("inc a\nhalt");
  await page.waitFor("document.querySelector('.tavlo-editor').value === 'inc a\\nhalt'", 5000, "the new program");
  await runFromTheMenuBar();
  const step = "document.querySelector(\".tavlo-dialog [data-id='1000']\")";
  const selectedLine = "(document.querySelector(\"[data-id='1012'] .tavlo-selected\") || {}).textContent";
  await page.key("Enter", "Enter", 13, 0, "\r");
  await page.key(" ", "Space", 32, 0, " ");
  await page.waitFor(selectedLine + " === '0000 inc a'", 5000, "the first step");
  same(await page.evaluate("document.querySelector(\".tavlo-dialog [data-id='1007']\").textContent"), "1",
       "Enter on the step button does not step");
  await page.key(" ", "Space", 32, 0, " ");
  await page.waitFor(step + ".disabled", 5000, "the run's end");
  same(await focused(page), "1001", "the focus leaves the disabled step button for the output list");
  await page.key("Tab", "Tab", 9);
  same(await focused(page), "1012", "Tab goes on to the listing after the end");
  await page.key("ArrowDown", "ArrowDown", 40);
  await page.key("ArrowDown", "ArrowDown", 40);
  same(await page.evaluate(selectedLine), "0001 halt", "the listing's keys leave the current line's highlight");
  await page.key("Escape", "Escape", 27);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");

  await page.setViewport(300, 200);
  const size = await page.evaluate(
    "(function () { const r = document.querySelector('.tavlo-main').getBoundingClientRect(); return [r.width, r.height]; })()");
  check(size[0] >= 400 && size[1] >= 300, "the window is never smaller than 400 x 300 (" + size.join(" x ") + ")");
  check(page.errors.length === 0, "no error in the page" + (page.errors.length ? ": " + page.errors.join(" | ") : ""));
}

// The browser's own zoom at 200% and 300%, as it lays the page out: a
// viewport of a half and a third as many CSS pixels, each drawn with two and
// three device pixels. The menu bar keeps its items on one row, the gutter
// keeps level with the editor's rows and holds its numbers, and in the run
// dialog every text fits its control and no control runs into another.
async function itStaysRightUnderTheBrowsersZoom(browser, origin) {
  const page = await openSite(browser, origin);
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  const lines = [];
  for (let i = 0; i < 40; ++i) {
    lines.push("put a");
  }
  await page.type(lines.join("\n"));
  for (const zoom of [2, 3]) {
    await page.send("Emulation.setDeviceMetricsOverride", {width: Math.floor(1366 / zoom),
                                                           height: Math.floor(768 / zoom),
                                                           deviceScaleFactor: zoom, mobile: false});
    await nextFrame(page);
    await nextFrame(page);
    const main = await page.evaluate(`(function () {
      const e = document.querySelector(".tavlo-editor");
      const gutter = document.querySelector(".tavlo-gutter");
      const rows = document.querySelector(".tavlo-gutter-rows");
      const lh = parseFloat(getComputedStyle(e).lineHeight);
      const text = e.getBoundingClientRect().top + e.clientTop + parseFloat(getComputedStyle(e).paddingTop);
      const items = [...document.querySelectorAll(".tavlo-menuitem")].map((i) => i.getBoundingClientRect());
      return [items.every((r) => Math.abs(r.top - items[0].top) < 1),
              Math.abs(rows.getBoundingClientRect().top - (text - e.scrollTop % lh)) < 0.5,
              rows.scrollWidth <= gutter.clientWidth,
              gutter.getBoundingClientRect().right <= e.getBoundingClientRect().left];
    })()`);
    same(main, [true, true, true, true],
         "at " + zoom * 100 + "% the menu bar is one row, the gutter is level with the editor and holds its numbers");
    await page.key("r", "KeyR", 82, ALT);
    await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog");
    const dialog = await page.evaluate(`(function () {
      const d = document.querySelector(".tavlo-dialog");
      const controls = [...d.querySelectorAll("[data-id]")];
      const problems = [];
      for (const c of controls) {
        if (c.scrollWidth > c.clientWidth + 1 && !c.classList.contains("tavlo-list")) {
          problems.push(c.dataset.id + " cut off");
        }
      }
      const boxes = controls.filter((c) => !c.classList.contains("tavlo-group"))
                            .map((c) => [c.dataset.id, c.getBoundingClientRect()]);
      for (let i = 0; i < boxes.length; ++i) {
        for (let j = i + 1; j < boxes.length; ++j) {
          const [a, b] = [boxes[i][1], boxes[j][1]];
          if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
            problems.push(boxes[i][0] + " overlaps " + boxes[j][0]);
          }
        }
      }
      return problems;
    })()`);
    same(dialog, [], "at " + zoom * 100 + "% the run dialog's texts fit and no control runs into another");
    await page.key("Escape", "Escape", 27);
    await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 0", 5000, "the run dialog closing");
  }
  check(page.errors.length === 0, "no error in the page" + (page.errors.length ? ": " + page.errors.join(" | ") : ""));
}

// Where the browser has no file pickers, Open takes the file from the
// browser's file input and Save As becomes a download under a name the user
// gives; the bytes stay exact both ways.
async function withoutPickersFilesAreUploadsAndDownloads(browser, origin) {
  const folder = mkdtempSync(join(tmpdir(), "tavlo-fallback-"));
  try {
    const bytes = Buffer.from([0x68, 0x61, 0x6c, 0x74, 0x0d, 0x0a, 0x0a, 0x0d, 0x80, 0x82, 0xa0, 0xff]);
    const upload = join(folder, "upload.txt");
    writeFileSync(upload, bytes);
    const downloads = await browser.downloadFolder();
    const page = await newWatchedPage(browser);
    await page.addInitScript("delete window.showOpenFilePicker; delete window.showSaveFilePicker; " +
                             "delete Window.prototype.showOpenFilePicker; delete Window.prototype.showSaveFilePicker;");
    if (page.engine === "firefox") {
      // Headless Firefox fires `cancel` at a file input also when the test
      // has set its files, at times before `change`; since every chooser
      // here is answered with a file, the page is not told of a cancel.
      await page.addInitScript(`const add = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          if (type === "cancel" && this instanceof HTMLInputElement && this.type === "file") {
            return undefined;
          }
          return add.call(this, type, listener, options);
        };`);
    }
    await page.answerFileChoosers([upload]);
    // Each prompt takes the next name.
    const names = [];
    const prompts = [];
    await page.answerPrompts(function (message) {
      prompts.push(message);
      return names.length > 0 ? names.shift() : null;
    });
    // A download has ended once its file has all the bytes.
    const downloadEnded = async function (name) {
      const file = join(downloads, name);
      for (const until = Date.now() + 5000; Date.now() < until;) {
        try {
          if (readFileSync(file).length === bytes.length) {
            return "completed";
          }
        } catch (e) {
          // Not there yet.
        }
        await new Promise((r) => setTimeout(r, 20));
      }
      return "not downloaded";
    };
    await page.open(origin + "/index.html");
    await page.waitFor("document.querySelector('.tavlo-editor') !== null", 15000, "the main window");
    check(await page.evaluate("typeof window.showOpenFilePicker") === "undefined", "the page has no file pickers");
    await page.key("o", "KeyO", 79, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - upload.txt")}`, 5000, "the uploaded file");
    names.push("saved.txt");
    await page.key("s", "KeyS", 83, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - saved.txt")}`, 5000, "the download's caption");
    await downloadEnded("saved.txt");
    same(Array.from(readFileSync(join(downloads, "saved.txt"))), Array.from(bytes),
         "without pickers an uploaded file downloads again byte for byte");

    // A name longer than a download can carry is asked for again; the
    // longest that is taken downloads under that name.
    const longest = "a".repeat(234) + ".txt";
    names.push("b".repeat(241) + ".txt", longest);
    await page.key("s", "KeyS", 83, ALT);
    await page.waitFor(`document.title === ${JSON.stringify(TITLE + " - " + longest)}`, 5000, "the long name's caption");
    same([prompts.length, prompts[prompts.length - 1].includes("名前が長すぎます"), await downloadEnded(longest),
          Array.from(readFileSync(join(downloads, longest)))], [3, true, "completed", Array.from(bytes)],
         "a name of 245 bytes is asked for again, saying why, and one of 238 bytes is downloaded");
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// F1 opens the guide's first page in a new tab, from the editor, and
// neither types anything nor changes the menu bar; the browser's own help
// does not come up in its place.
async function f1OpensTheGuideInANewTab(browser, page, origin) {
  const wanted = origin + "/guide/index.html";
  let opened = null;
  if (firefox) {
    // BiDi here tells of no new tab, so the page's call that opens it is
    // heard instead: the address it asks for, the tab left unopened.
    await page.evaluate(`(function () {
      window.open = function (address) { window.tavloOpened = String(address); return null; };
    })()`);
  } else {
    browser.on(function (message) {
      const info = message.params && message.params.targetInfo;
      if ((message.method === "Target.targetCreated" || message.method === "Target.targetInfoChanged") &&
          info.type === "page" && info.url === wanted) {
        opened = info.url;
      }
    });
    await browser.send("Target.setDiscoverTargets", {discover: true});
  }
  const menuBefore = await page.evaluate("Array.from(document.querySelectorAll('.tavlo-menuitem'), (m) => m.textContent)");
  const textBefore = await page.evaluate("document.querySelector('.tavlo-editor').value");
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.key("F1", "F1", 112);
  if (firefox) {
    opened = await page.waitFor("window.tavloOpened", 10000, "the page opening the guide");
  }
  for (const until = Date.now() + 10000; opened === null && Date.now() < until;) {
    await new Promise((r) => setTimeout(r, 20));
  }
  same(opened, wanted, "F1 opens the guide in a new tab");
  same(await page.evaluate("Array.from(document.querySelectorAll('.tavlo-menuitem'), (m) => m.textContent)"),
       menuBefore, "F1 leaves the menu bar as it was");
  same(await page.evaluate("document.querySelector('.tavlo-editor').value"), textBefore, "F1 types nothing");
}

// Every file of the site by its path on the server, the worker's own left
// out (the browser keeps that itself), with the folder's address "/" that
// serves index.html.
function siteFiles(folder = site, prefix = "/") {
  const files = prefix === "/" ? ["/"] : [];
  for (const entry of readdirSync(folder, {withFileTypes: true})) {
    if (entry.isDirectory()) {
      files.push(...siteFiles(join(folder, entry.name), prefix + entry.name + "/"));
    } else if (prefix + entry.name !== "/service-worker.js") {
      files.push(prefix + entry.name);
    }
  }
  return files.sort();
}

// The version a built site's worker keeps it under (its cache's name).
function versionOf(folder) {
  return /^const VERSION = "([0-9a-f]+)";$/m.exec(readFileSync(join(folder, "service-worker.js"), "utf8"))[1];
}

// What the worker's copy holds, in a page it serves: the addresses kept under
// each of the site's caches, by the cache's name.
const KEPT = `(async function () {
  const kept = {};
  for (const name of await caches.keys()) {
    if (name.startsWith("tavlo-site-")) {
      const cache = await caches.open(name);
      kept[name] = (await cache.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search).sort();
    }
  }
  return kept;
})()`;

// The same site built again with one guide page changed, as a teacher puts
// an updated site on the server: the build's own step names its version.
function anUpdatedSite() {
  const folder = mkdtempSync(join(tmpdir(), "tavlo-site-updated-"));
  cpSync(site, folder, {recursive: true});
  const page = join(folder, "guide", "index.html");
  writeFileSync(page, readFileSync(page, "utf8") + "\n<!-- " + UPDATED + " -->\n");
  const stamp = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "web", "stamp_service_worker.py");
  const worker = join(folder, "service-worker.js");
  execFileSync("python3", [stamp, worker, folder, worker]);
  return folder;
}
const UPDATED = "tavlo-test: the updated guide";

// Once loaded, the page opens again with the server gone: the service
// worker answers from its copy of every file, the guide's among them. A site
// updated on the server replaces the copy whole, so that without a network
// a learner gets the new files, never the old ones or a mixture.
async function itOpensAgainWithoutTheServer(browser, page, server, roots, origin) {
  const files = siteFiles();
  check(files.includes("/guide/index.html") && files.some((f) => f.startsWith("/guide/images/")),
        "the site holds the guide with its pictures");
  const before = "tavlo-site-" + versionOf(site);
  await page.waitFor(`navigator.serviceWorker.ready.then(async function () {
    const cache = await caches.open(${JSON.stringify(before)});
    return (await cache.keys()).length >= ${files.length};
  })`, 10000, "the service worker's copy of the site");
  // The copy holds the site's files and nothing else: not a file asked for
  // with a query, nor another page of the same server.
  const controlled = await openSite(browser, origin);
  await controlled.waitFor("navigator.serviceWorker.controller !== null", 10000, "a page the worker serves");
  const kept = await controlled.evaluate(`(async function () {
    await fetch("index.html?x=1");
    await fetch("tavlo.css?v=2");
    await fetch("not-the-site.txt");
    // A worker that kept a copy after it has answered would show it within
    // milliseconds, so a copy it should not keep is looked for a while.
    const cache = await caches.open(${JSON.stringify(before)});
    const kept = async () => (await cache.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search).sort();
    for (const until = Date.now() + 1000; Date.now() < until;) {
      if ((await kept()).length > ${files.length}) {
        break;
      }
      await new Promise((r) => setTimeout(r, 20));
    }
    return kept();
  })()`);
  same(kept, files, "the offline copy keeps the site's own files only, every one of them");

  const updated = anUpdatedSite();
  const after = "tavlo-site-" + versionOf(updated);
  check(after !== before, "a site with a guide page changed is a new version (" + before + ", " + after + ")");
  // Half copied onto the server: the new worker beside the old files. The
  // new worker is refused, and the old one keeps serving its copy.
  const halfCopied = mkdtempSync(join(tmpdir(), "tavlo-site-half-"));
  cpSync(site, halfCopied, {recursive: true});
  cpSync(join(updated, "service-worker.js"), join(halfCopied, "service-worker.js"));
  roots[0] = halfCopied;
  try {
    await controlled.evaluate("navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => null)");
    await controlled.waitFor("navigator.serviceWorker.getRegistration().then((r) => " +
                             "r.installing === null && r.waiting === null && r.active !== null)", 20000,
                             "the worker of the half-copied site given up");
    same(Object.keys(await controlled.evaluate(KEPT)), [before],
         "a site half copied onto the server leaves the copy of the earlier version as it was");
  } finally {
    rmSync(halfCopied, {recursive: true, force: true});
  }
  roots[0] = updated;
  try {
    // The browser looks for a new worker at every load; the test asks at once.
    const found = await controlled.evaluate(`navigator.serviceWorker.getRegistration().then(async function (r) {
      await r.update();
      return r.installing !== null || r.waiting !== null || r.active.state !== "activated";
    })`);
    check(found, "the updated site brings a new service worker");
    if (found) {
      await controlled.waitFor(`navigator.serviceWorker.getRegistration().then(async function (r) {
        return r.installing === null && r.waiting === null && r.active.state === "activated" &&
               (await caches.keys()).filter((n) => n.startsWith("tavlo-site-")).join() === ${JSON.stringify(after)};
      })`, 20000, "the new worker in place of the old one, with its copy alone");
    }
    const copies = await controlled.evaluate(KEPT);
    same(Object.keys(copies), [after], "the copy of the earlier version is gone");
    same(copies[after], files, "the new copy keeps every file of the site");
    check((await controlled.evaluate(`caches.open(${JSON.stringify(after)})
      .then((c) => c.match("guide/index.html")).then((r) => r.text())`)).includes(UPDATED),
          "the new copy holds the updated guide page");
  } finally {
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    rmSync(updated, {recursive: true, force: true});
  }
  await page.evaluate("window.tavloOldPage = true");
  await page.reload();
  await page.waitFor("window.tavloOldPage === undefined && document.querySelector('.tavlo-editor') !== null && " +
                     "document.fonts.check('12px TavloGothic')", 10000, "the main window without the server");
  const [x, y] = await page.centreOf(".tavlo-editor");
  await page.click(x, y);
  await page.type("halt");
  await page.key("r", "KeyR", 82, ALT);
  await page.waitFor("document.querySelectorAll('.tavlo-dialog').length === 1", 5000, "the run dialog offline");
  check(true, "without the server the page opens again and runs a program");
  const guide = await browser.newPage();
  await guide.open(origin + "/guide/index.html");
  await guide.waitFor("document.readyState === 'complete' && document.querySelector('h1') !== null && " +
                      "Array.from(document.images).every((i) => i.complete && i.naturalWidth > 0)", 10000,
                      "the guide without the server");
  check(true, "without the server the guide opens with its pictures");
  check((await guide.evaluate("fetch('index.html').then((r) => r.text())")).includes(UPDATED),
        "without the server the guide is the updated one");
}

// A browser that is not installed is a skip (CTest's SKIP_RETURN_CODE), said
// plainly, never a wait.
const executable = firefox ? FIREFOX : CHROMIUM;
if (!existsSync(executable)) {
  console.log("SKIP the site test: no browser at " + executable + " (scripts/setup installs it)");
  process.exit(77);
}
// The folder served can change under the same address (a site updated).
const roots = [site];
const {server, origin} = await serve(roots);
const browser = await (firefox ? launchFirefox() : launchChromium());
try {
  const started = Date.now();
  const page = await openSite(browser, origin);
  check(await title(page) === TITLE, "the page's title is the caption");
  await thePageCarriesAStrictPolicy(page);
  await bytesSurviveOpenAndSaveAs(page);
  await theLimitAndAFailedSave(page);
  const running = await openSite(browser, origin);
  await aProgramTypedRunsAsOnLinux(running);
  await theExamplesRunAsOnLinux(running);
  if (shots) {
    writeFileSync(join(shots, "web-main-window.png"), await running.screenshot());
  }
  await aFailedStepShowsTheMessage(running);
  await theBrowserKeepsItsZoomKeys(running);
  if (!firefox) {
    await anInputMethodCommitsWholeOrNotAtAll(running);
  }
  await aDragWithinTheEditorMovesTheText(running);
  await theEditorShowsEveryEditExactly(running);
  await theGutterFollowsEveryScroll(running);
  await f1OpensTheGuideInANewTab(browser, running, origin);
  for (const p of [page, running]) {
    check(p.errors.length === 0, "no error in the page" + (p.errors.length ? ": " + p.errors.join(" | ") : ""));
  }
  await theKeyboardReachesEverything(browser, origin);
  await theEditorKeysGiveTheDesktopsBytes(browser, origin);
  await withoutPickersFilesAreUploadsAndDownloads(browser, origin);
  if (firefox) {
    console.log("skip the page stays right under the browser's zoom: WebDriver BiDi sets no device scale factor here");
  } else {
    await itStaysRightUnderTheBrowsersZoom(browser, origin);
  }
  // Last: it stops the server.
  await itOpensAgainWithoutTheServer(browser, page, server, roots, origin);
  same(watched.flatMap(violations), [], "the policy refused nothing the site does, in any of its pages");
  console.log("site test: " + (Date.now() - started) + " ms");
} catch (e) {
  console.log("FAIL " + (e && e.stack ? e.stack : e));
  failures++;
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
