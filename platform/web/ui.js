// The page side of the web backend: the elements behind the main window,
// the dialogs and the message boxes, and the queue every DOM event goes
// into. Nothing here decides anything: a handler only turns what the user
// did into an event record for the program's one event pump (event_pump.cpp)
// and, if the program is waiting for events, wakes it. No handler ever calls
// into the program, which may be suspended in the middle of a step.
Module["tavloUi"] = (function () {
  "use strict";

  const FONT = "TavloGothic";
  const FONT_URL = "fonts/ipagp.ttf";
  // The template font's 9 points at the 96 pixels per inch of a page.
  const FONT_PX = 12;
  // Widths and heights are measured this many times larger and scaled down,
  // so that they do not depend on how a browser rounds a small size.
  const MEASURE_SCALE = 100;

  const EVENT_COMMAND = 1;
  const EVENT_SIZE = 2;
  const EVENT_EDITOR_VIEW = 3;
  const EVENT_DISMISS = 4;
  const EVENT_EDIT = 5;
  const EVENT_KEY = 6;
  const EVENT_DIALOG_KEY = 7;
  // The keys a dialog hears as EVENT_DIALOG_KEY, by their codes (event_pump.h).
  const DIALOG_KEYS = {Enter: 0, Escape: 1};
  const LIST_KEYS = {ArrowUp: 2, ArrowDown: 3, PageUp: 4, PageDown: 5, Home: 6, End: 7};

  const ui = {
    queue: [],
    wake: null,
    windows: new Map(),
    lineHeight: 15,
  };

  // Puts an event in the queue and wakes the pump if it is waiting.
  function post(record) {
    ui.queue.push(record);
    if (ui.wake !== null) {
      const wake = ui.wake;
      ui.wake = null;
      wake();
    }
  }
  ui.post = post;

  // Resolves once an event is queued, or after `timeout` ms when it is not negative.
  ui.waitForEvent = function (timeout) {
    return new Promise(function (resolve) {
      if (ui.queue.length > 0) {
        resolve();
        return;
      }
      ui.wake = resolve;
      if (timeout >= 0) {
        setTimeout(function () {
          if (ui.wake === resolve) {
            ui.wake = null;
            resolve();
          }
        }, timeout);
      }
    });
  };

  // The current event's text, as UTF-16 in the module's memory.
  ui.currentText = function (units) {
    const text = ui.current.text === undefined ? "" : ui.current.text;
    const at = _malloc(text.length * 2 + 2);
    stringToUTF16(text, at, text.length * 2 + 2);
    HEAP32[units >> 2] = text.length;
    return at;
  };

  ui.take = function () {
    ui.current = ui.queue.shift();
    return ui.current === undefined ? 0 : ui.current.k;
  };

  let canvas = null;
  function context(px) {
    if (canvas === null) {
      canvas = document.createElement("canvas").getContext("2d");
    }
    canvas.font = px + "px " + FONT;
    return canvas;
  }

  // The width the text needs at the template font's size, rounded to whole
  // pixels as Qt rounds a text's advance.
  ui.textWidth = function (text) {
    return Math.round(context(FONT_PX * MEASURE_SCALE).measureText(text).width / MEASURE_SCALE);
  };

  ui.fontHeight = function () {
    const m = context(FONT_PX * MEASURE_SCALE).measureText("Ag");
    return Math.ceil(m.fontBoundingBoxAscent / MEASURE_SCALE) + Math.ceil(m.fontBoundingBoxDescent / MEASURE_SCALE);
  };

  // The shipped font loads while the main window is already shown: it is
  // drawn in the browser's own font at first, and again in the shipped one
  // once that is in. Waiting for it, as the page did, made the font's
  // arrival and decoding most of the page's load time. What is measured in
  // the font (dialogs) waits for it (ui.fontPending, ui.fontReady).
  let fontLoaded = null;
  let fontPending = false;

  function setLineHeight() {
    ui.lineHeight = ui.fontHeight() + 2;
    document.documentElement.style.setProperty("--tavlo-line", ui.lineHeight + "px");
  }

  // Rows of the editor are as high as the shipped font makes them, and 15
  // pixels (the style sheet's) until it is in; then the gutter numbers the
  // rows again. Measuring the browser's own font for the while would cost
  // more than the rest of the start.
  ui.start = function () {
    const face = new FontFace(FONT, "url(" + FONT_URL + ")");
    document.fonts.add(face);
    fontPending = true;
    fontLoaded = face.load().catch(function (e) {
      // Without the shipped font the page still works, measured and drawn
      // in the browser's own; only the layout may then differ.
      console.error("tavlo: the font " + FONT_URL + " did not load: " + e);
    }).then(function () {
      fontPending = false;
      setLineHeight();
      ui.windows.forEach(function (w, win) {
        if (w.kind === "main") {
          followScroll(w);
          post({k: EVENT_EDITOR_VIEW, w: win});
        }
      });
    });
  };

  ui.fontPending = function () { return fontPending; };
  ui.fontReady = function () { return fontLoaded; };

  function element(tag, className, parent) {
    const e = document.createElement(tag);
    if (className) {
      e.className = className;
    }
    if (parent) {
      parent.appendChild(e);
    }
    return e;
  }

  function place(e, x, y, w, h) {
    e.style.left = x + "px";
    e.style.top = y + "px";
    e.style.width = Math.max(0, w) + "px";
    e.style.height = Math.max(0, h) + "px";
  }

  // A text with '&' marking its access key, shown with the key underlined.
  function showAccessText(e, text) {
    let key = null;
    e.textContent = "";
    for (let i = 0; i < text.length; ++i) {
      if (text[i] === "&" && i + 1 < text.length) {
        ++i;
        if (text[i] !== "&" && key === null) {
          key = text[i].toLowerCase();
          element("u", "", e).textContent = text[i];
          continue;
        }
      }
      e.appendChild(document.createTextNode(text[i]));
    }
    return key;
  }

  // The function keys the page hears, by their number in platform/keys.h
  // (F1 is 0), and the modifier bits there. The browser keeps the keys it
  // has a meaning of its own for: F5 reloads, F11 shows the page full
  // screen, F12 opens its tools, and F10 already enters the menu bar; the
  // page's zoom keys (Ctrl with "+", "-" or "0") zoom the page, which is
  // laid out to follow.
  const FUNCTION_KEYS = new Map([["F1", 0], ["F2", 1], ["F3", 2], ["F4", 3], ["F6", 5], ["F7", 6], ["F8", 7],
                                 ["F9", 8]]);
  const KEY_SHIFT = 1;
  const KEY_CTRL = 2;
  const KEY_ALT = 4;

  function plainKey(event) {
    return !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
  }

  // ---- the main window -------------------------------------------------

  ui.createMain = function (win, title, commands, editorName, gutterName, minWidth, minHeight) {
    document.title = title;
    const root = element("div", "tavlo-main", document.body);
    root.style.minWidth = minWidth + "px";
    root.style.minHeight = minHeight + "px";
    const bar = element("div", "tavlo-menubar", root);
    bar.setAttribute("role", "menubar");
    const client = element("div", "tavlo-client", root);
    client.tabIndex = -1;
    const w = {kind: "main", root: root, client: client, bar: bar, items: [], keys: new Map(), before: null};
    for (const c of commands) {
      const item = element("span", "tavlo-menuitem", bar);
      item.setAttribute("role", "menuitem");
      item.tabIndex = -1;
      item.dataset.command = c.id;
      const key = showAccessText(item, c.text);
      item.setAttribute("aria-label", item.textContent);
      if (key !== null) {
        w.keys.set(key, c.id);
        item.setAttribute("aria-keyshortcuts", "Alt+" + key.toUpperCase());
      }
      item.addEventListener("mousedown", function (event) {
        // A click chooses without taking the focus from where it was.
        event.preventDefault();
      });
      item.addEventListener("click", function () { choose(w, win, c.id); });
      w.items.push(item);
    }
    bar.addEventListener("keydown", function (event) { menuKey(w, win, event); });
    const gutter = element("div", "tavlo-gutter", client);
    gutter.setAttribute("role", "note");
    gutter.setAttribute("aria-label", gutterName);
    const rows = element("div", "tavlo-gutter-rows", gutter);
    const editor = element("textarea", "tavlo-editor", client);
    editor.setAttribute("aria-label", editorName);
    editor.spellcheck = false;
    editor.wrap = "off";
    editor.setAttribute("autocomplete", "off");
    editor.setAttribute("autocapitalize", "off");
    w.editor = editor;
    w.gutter = gutter;
    w.rows = rows;
    watchEditor(w, win, editor);
    editor.addEventListener("scroll", function () {
      followScroll(w);
      post({k: EVENT_EDITOR_VIEW, w: win});
    });
    client.addEventListener("mousedown", function (event) {
      // A click on the grey background never takes the focus from the editor.
      if (event.target === client || event.target === gutter || event.target === rows) {
        event.preventDefault();
      }
    });
    document.addEventListener("keydown", function (event) {
      if (topModal() !== null) {
        return;
      }
      if (event.altKey && !event.ctrlKey && !event.metaKey && event.key.length === 1) {
        const id = w.keys.get(event.key.toLowerCase());
        if (id !== undefined) {
          event.preventDefault();
          post({k: EVENT_COMMAND, w: win, id: id});
        }
      } else if ((event.key === "F10" && plainKey(event)) && document.activeElement.parentNode !== bar) {
        event.preventDefault();
        enterMenu(w, 0);
      } else if (!event.altKey && !event.metaKey && !event.isComposing && FUNCTION_KEYS.has(event.key)) {
        event.preventDefault();
        post({k: EVENT_KEY, w: win, id: FUNCTION_KEYS.get(event.key),
              a: (event.shiftKey ? KEY_SHIFT : 0) | (event.ctrlKey ? KEY_CTRL : 0)});
      }
    }, true);
    document.addEventListener("keyup", function (event) {
      // Alt pressed and let go alone moves into the menu bar, as on a desktop.
      if (event.key === "Alt" && w.altAlone && topModal() === null) {
        event.preventDefault();
        if (document.activeElement.parentNode === bar) {
          leaveMenu(w);
        } else {
          enterMenu(w, 0);
        }
      }
      w.altAlone = false;
    }, true);
    document.addEventListener("keydown", function (event) {
      w.altAlone = event.key === "Alt" && !event.repeat;
    });
    new ResizeObserver(function () {
      post({k: EVENT_SIZE, w: win, a: client.clientWidth, b: client.clientHeight});
    }).observe(client);
    ui.windows.set(win, w);
    // The client area has the focus at the start; the editor gets it when
    // clicked, or by Tab. Nothing is to be scrolled to it, so the page is
    // not laid out for it before its first frame.
    client.focus({preventScroll: true});
  };

  // ---- the editor ------------------------------------------------------
  //
  // The text box is only the editor's view: the program's editor model keeps
  // the bytes. Every edit the browser would make is cancelled and sent to
  // the model through the pump instead, which then puts the change into the
  // box and sets the selection. Only an input method's composition is left
  // to the browser while it lasts; its commit goes to the model, which then
  // puts the box back to what it holds.

  const EDIT_TYPED = 1;
  const EDIT_LINE_BREAK = 2;
  const EDIT_COMMIT = 3;
  const EDIT_PASTE_TEXT = 4;
  const EDIT_PASTE_BYTES = 5;
  const EDIT_DELETE_BACKWARD = 6;
  const EDIT_DELETE_FORWARD = 7;
  const EDIT_DELETE_SELECTION = 8;
  const EDIT_UNDO = 9;
  const EDIT_REDO = 10;
  const EDIT_DROP_TEXT = 11;
  const EDIT_DROP_BYTES = 12;
  const EDIT_SELECT = 13;
  const EDIT_MOVE = 14;
  const EDIT_KEY = 15;
  // The model's own copy travels on the clipboard as this type, one
  // character per byte.
  const BYTES_TYPE = "application/x-tavlo-cp932";

  const UNITS = {
    deleteContentBackward: [EDIT_DELETE_BACKWARD, 0],
    deleteContentForward: [EDIT_DELETE_FORWARD, 0],
    deleteWordBackward: [EDIT_DELETE_BACKWARD, 1],
    deleteWordForward: [EDIT_DELETE_FORWARD, 1],
    deleteSoftLineBackward: [EDIT_DELETE_BACKWARD, 2],
    deleteHardLineBackward: [EDIT_DELETE_BACKWARD, 2],
    deleteSoftLineForward: [EDIT_DELETE_FORWARD, 2],
    deleteHardLineForward: [EDIT_DELETE_FORWARD, 2],
  };

  function watchEditor(w, win, editor) {
    w.editorKeys = new Map();
    w.stale = false;
    w.composing = false;
    w.clip = null;
    // An edit that follows one the model has not yet shown acts where the
    // model's selection is; the box's would be out of date.
    const send = function (op, text, a, b, withSelection) {
      const record = {k: EVENT_EDIT, w: win, id: op, text: text, a: a, b: b, s: -1, e: -1, back: 0};
      if (withSelection !== false && !w.stale) {
        record.s = editor.selectionStart;
        record.e = editor.selectionEnd;
        record.back = editor.selectionDirection === "backward" ? 1 : 0;
      }
      w.stale = true;
      post(record);
    };
    // Backspace and Delete alone are taken at the browser's own edit that
    // follows them (beforeinput), not at the key: Firefox draws an edit made
    // from a key's handler a frame later than one made while it edits, which
    // made these keys slower than in a bare text box. The edit is still the
    // key map's, and the browser's own is refused there. Where the browser
    // has nothing to delete it begins no edit; the key map has its say at the
    // key's release, or at the next key, whichever comes first.
    w.keyAtInput = null;
    const keyAtInputTaken = function () {
      if (w.keyAtInput !== null) {
        const key = w.keyAtInput;
        w.keyAtInput = null;
        send(EDIT_KEY, "", key, 0);
      }
    };
    editor.addEventListener("keyup", keyAtInputTaken);
    editor.addEventListener("blur", keyAtInputTaken);
    editor.addEventListener("beforeinput", function (event) {
      const type = event.inputType;
      if (type === "insertCompositionText" || w.composing || w.applying) {
        return;
      }
      event.preventDefault();
      if (w.keyAtInput !== null && type.startsWith("delete")) {
        keyAtInputTaken();
        return;
      }
      keyAtInputTaken();
      if (type === "insertText" || type === "insertReplacementText") {
        const text = event.data !== null ? event.data
                                         : event.dataTransfer !== null ? event.dataTransfer.getData("text/plain") : "";
        send(EDIT_TYPED, text, 0, 0);
      } else if (type === "insertLineBreak" || type === "insertParagraph") {
        send(EDIT_LINE_BREAK, "", 0, 0);
      } else if (type === "insertFromPaste" || type === "insertFromPasteAsQuotation") {
        // A paste the paste event below did not take: a text box's input
        // events carry plain text only.
        send(EDIT_PASTE_TEXT, event.data !== null ? event.data : "", 0, 0);
      } else if (type === "insertFromDrop" && w.dragging && w.dragDeleted) {
        // The model's selection is what is being dragged; where it goes is
        // where the box put its caret for the drop.
        send(EDIT_MOVE, "", editor.selectionStart, 0, false);
      } else if (type === "insertFromDrop") {
        // From elsewhere, or the editor's own text copied by a drag with
        // Ctrl held, which deletes nothing.
        // The box has put its caret where the text is dropped; the model
        // keeps the selection the user made, which undo gives back.
        const data = event.dataTransfer;
        const bytes = data !== null && data.types.includes(BYTES_TYPE);
        const text = data !== null ? data.getData(bytes ? BYTES_TYPE : "text/plain") : event.data !== null ? event.data : "";
        send(bytes ? EDIT_DROP_BYTES : EDIT_DROP_TEXT, text, editor.selectionStart, 0, false);
      } else if (UNITS[type] !== undefined) {
        send(UNITS[type][0], "", UNITS[type][1], 0);
      } else if (type === "deleteByDrag") {
        // A drag within the editor is one move, which the drop that comes
        // next makes; a copying drag deletes nothing.
        w.dragDeleted = w.dragging;
      } else if (type === "deleteByCut" || type === "deleteContent") {
        send(EDIT_DELETE_SELECTION, "", 0, 0);
      } else if (type === "historyUndo") {
        send(EDIT_UNDO, "", 0, 0, false);
      } else if (type === "historyRedo") {
        send(EDIT_REDO, "", 0, 0, false);
      }
    });
    editor.addEventListener("keydown", function (event) {
      // The keys the key map gives the editor are the model's, never the
      // browser's (ui.setEditorKeys); Command on a Mac counts as Ctrl. While
      // an input method composes, its keys are its own, but the undo keys
      // are still kept from the browser: the box has no history of its own,
      // and the browser's undo would act on it around the model.
      const bits = (event.shiftKey ? KEY_SHIFT : 0) | (event.ctrlKey || event.metaKey ? KEY_CTRL : 0) |
                   (event.altKey ? KEY_ALT : 0);
      const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
      const edit = w.editorKeys.get(name + "\t" + bits);
      const composing = event.isComposing || w.composing;
      keyAtInputTaken();
      if (edit === undefined || (composing && !edit.history)) {
        return;
      }
      if (!composing && bits === 0 && (name === "Backspace" || name === "Delete")) {
        w.keyAtInput = edit.key;
        return;
      }
      event.preventDefault();
      if (!composing) {
        send(EDIT_KEY, "", edit.key, bits);
      }
    });
    // The model follows the selection, so that a copy can carry the
    // selection's exact bytes; the box's own settings of it are not news.
    const selected = function () {
      const now = [editor.selectionStart, editor.selectionEnd, editor.selectionDirection];
      const last = w.lastSelection;
      if (w.stale || w.composing || (last !== undefined && last[0] === now[0] && last[1] === now[1] && last[2] === now[2])) {
        return;
      }
      w.lastSelection = now;
      send(EDIT_SELECT, "", 0, 0);
    };
    editor.addEventListener("selectionchange", selected);
    editor.addEventListener("select", selected);
    editor.addEventListener("compositionstart", function () {
      w.composing = true;
      w.composeFrom = [editor.selectionStart, editor.selectionEnd];
    });
    editor.addEventListener("compositionend", function (event) {
      w.composing = false;
      const text = event.data || "";
      // A composition cancelled over a selection gives the selected text
      // back, as in the desktop editor: the browser took it out when the
      // composition began, but the model still holds it and the selection.
      const to = text === "" ? w.composeFrom[0] : w.composeFrom[1];
      send(EDIT_COMMIT, text, w.composeFrom[0], to, false);
    });
    const fillClipboard = function (event) {
      if (w.clip === null || w.clip.s !== editor.selectionStart || w.clip.e !== editor.selectionEnd ||
          editor.selectionStart === editor.selectionEnd) {
        return false;
      }
      event.preventDefault();
      event.clipboardData.setData("text/plain", w.clip.text);
      event.clipboardData.setData(BYTES_TYPE, w.clip.bytes);
      return true;
    };
    editor.addEventListener("copy", fillClipboard);
    // The clipboard's every type is there in the paste event: the model's
    // own copy, if it is one, or plain text.
    editor.addEventListener("paste", function (event) {
      if (w.composing || event.clipboardData === null) {
        return;
      }
      event.preventDefault();
      const data = event.clipboardData;
      if (data.types.includes(BYTES_TYPE)) {
        send(EDIT_PASTE_BYTES, data.getData(BYTES_TYPE), 0, 0);
      } else {
        send(EDIT_PASTE_TEXT, data.getData("text/plain"), 0, 0);
      }
    });
    editor.addEventListener("cut", function (event) {
      if (fillClipboard(event)) {
        send(EDIT_DELETE_SELECTION, "", 0, 0);
      }
    });
    editor.addEventListener("dragstart", function (event) {
      w.dragging = true;
      w.dragDeleted = false;
      if (w.clip !== null && w.clip.s === editor.selectionStart && w.clip.e === editor.selectionEnd) {
        event.dataTransfer.setData("text/plain", w.clip.text);
        event.dataTransfer.setData(BYTES_TYPE, w.clip.bytes);
      }
    });
    editor.addEventListener("dragend", function () { w.dragging = false; });
  }

  // Puts `text` in place of the box's [from, to). The browser's own editing
  // (what a typed key does) changes only the part of the box's text that
  // changes, where setRangeText gives the box a whole new text, which then
  // costs a layout of all of it: in Chromium, a key in a long program took
  // several times as long as in a bare text box. Editing needs the box to
  // have the focus; without it, or where the browser refuses, setRangeText
  // does it. The box's own beforeinput handler lets this edit through.
  // True when the box's text has fewer lines than before.
  function replaceRange(w, text, from, to) {
    const e = w.editor;
    // The model hands over whole lines; only what differs in them is
    // put in, so that a typed key is one character's edit.
    const old = e.value.substring(from, to);
    let head = 0;
    while (head < old.length && head < text.length && old[head] === text[head]) {
      ++head;
    }
    let tail = 0;
    while (tail < old.length - head && tail < text.length - head &&
           old[old.length - 1 - tail] === text[text.length - 1 - tail]) {
      ++tail;
    }
    from += head;
    to -= tail;
    text = text.substring(head, text.length - tail);
    if (from === to && text.length === 0) {
      return false;
    }
    const fewerLines = lineBreaks(old.substring(head, old.length - tail)) > lineBreaks(text);
    if (document.activeElement === e && !w.composing) {
      // One unit taken out beside the caret is what the delete keys do
      // without a selection; anything else is selected first. Setting the
      // selection costs as much as the edit itself in a long text.
      const start = e.selectionStart;
      const collapsed = start === e.selectionEnd;
      let command = text.length > 0 ? "insertText" : "delete";
      if (text.length === 0 && collapsed && to - from === 1 && (start === to || start === from)) {
        command = start === to ? "delete" : "forwardDelete";
      } else if (start !== from || e.selectionEnd !== to) {
        e.setSelectionRange(from, to);
      }
      w.applying = true;
      let done = false;
      try {
        done = document.execCommand(command, false, text);
      } finally {
        w.applying = false;
      }
      if (done) {
        return fewerLines;
      }
    }
    e.setRangeText(text, from, to);
    return fewerLines;
  }

  function lineBreaks(text) {
    let count = 0;
    for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) {
      ++count;
    }
    return count;
  }

  // The model's change put into the box: `text` in place of the box's
  // [from, from + removed), then the model's selection, the caret's line
  // brought into view, and the selection's own copy for the clipboard.
  //
  // Where the box is scrolled and how high it is are read before the edit,
  // while the page's layout is still clean: read after it, they would make
  // the browser lay the box out at once, inside the key's handler, on top of
  // the layout of the frame. Only a text that lost lines is read again, since
  // the box may then have scrolled back; its height does not change with
  // its text (it always has its vertical scroll bar, never one across).
  ui.showEdit = function (win, whole, from, removed, text, anchor, caret, caretLine, clipText, clipBytes) {
    const w = ui.windows.get(win);
    const e = w.editor;
    let top = e.scrollTop;
    const view = e.clientHeight;
    let fewerLines = false;
    if (whole) {
      e.value = text;
      e.scrollTop = top;
      fewerLines = true;
    } else if (removed > 0 || text.length > 0) {
      fewerLines = replaceRange(w, text, from, from + removed);
    }
    if (fewerLines) {
      top = e.scrollTop;
    }
    const start = Math.min(anchor, caret);
    const end = Math.max(anchor, caret);
    const direction = caret < anchor ? "backward" : "forward";
    if (e.selectionStart !== start || e.selectionEnd !== end || (start !== end && e.selectionDirection !== direction)) {
      e.setSelectionRange(start, end, direction);
    }
    w.lastSelection = [e.selectionStart, e.selectionEnd, e.selectionDirection];
    if (caretLine >= 0) {
      const lh = ui.lineHeight;
      let wanted = top;
      if (caretLine * lh < top) {
        wanted = caretLine * lh;
      } else if ((caretLine + 1) * lh > top + view) {
        wanted = (caretLine + 1) * lh - view + (view % lh);
      }
      if (wanted !== top) {
        e.scrollTop = wanted;
        top = e.scrollTop;
      }
    }
    w.clip = start === end ? null : {s: start, e: end, text: clipText, bytes: clipBytes};
    w.stale = ui.queue.some(function (r) { return r.k === EVENT_EDIT && r.w === win; });
    followScroll(w, top);
    return viewMoved(w, top, view) ? 1 : 0;
  };

  // A short tone where the desktop editor beeps: a key, commit or paste the
  // editor refused or cut short. A page may make a sound only after the
  // user has pressed something, which a refused key always follows.
  let audio = null;
  ui.beep = function () {
    try {
      if (audio === null) {
        audio = new AudioContext();
      }
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.frequency.value = 880;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.08);
    } catch (e) {
      // No sound: the refusal stays silent.
    }
  };

  // The keys the editor carries out itself, from the program's key map
  // (platform/web/editor_keys.cpp): a line each of the browser's name of the
  // key, its modifier bits, its number to post, and "h" for undo and redo.
  ui.setEditorKeys = function (win, table) {
    const keys = ui.windows.get(win).editorKeys;
    keys.clear();
    for (const line of table.split("\n")) {
      const [name, bits, key, kind] = line.split("\t");
      if (kind !== undefined) {
        keys.set(name + "\t" + bits, {key: Number(key), history: kind === "h"});
      }
    }
  };

  ui.setEditorText = function (win, text) {
    const w = ui.windows.get(win);
    w.editor.value = text;
    w.editor.setSelectionRange(0, 0);
    w.lastSelection = [0, 0, w.editor.selectionDirection];
    w.editor.scrollTop = 0;
    w.editor.scrollLeft = 0;
    w.clip = null;
    followScroll(w);
  };

  function enterMenu(w, index) {
    if (document.activeElement === null || document.activeElement.parentNode !== w.bar) {
      w.before = document.activeElement;
    }
    w.items[index].tabIndex = 0;
    w.items[index].focus();
  }

  function leaveMenu(w) {
    for (const item of w.items) {
      item.tabIndex = -1;
    }
    const back = w.before !== null && w.before.isConnected ? w.before : w.client;
    w.before = null;
    back.focus();
  }

  // A command chosen from the menu bar first gives the focus back to where it
  // was, so that typing after the command goes where it went before.
  function choose(w, win, id) {
    if (topModal() !== null) {
      return;
    }
    if (document.activeElement !== null && document.activeElement.parentNode === w.bar) {
      leaveMenu(w);
    }
    post({k: EVENT_COMMAND, w: win, id: id});
  }

  function menuKey(w, win, event) {
    const at = w.items.indexOf(document.activeElement);
    if (at < 0) {
      return;
    }
    const move = function (to) {
      event.preventDefault();
      w.items[at].tabIndex = -1;
      enterMenu(w, (to + w.items.length) % w.items.length);
    };
    if (event.key === "ArrowRight") {
      move(at + 1);
    } else if (event.key === "ArrowLeft") {
      move(at - 1);
    } else if (event.key === "Home") {
      move(0);
    } else if (event.key === "End") {
      move(w.items.length - 1);
    } else if (event.key === "Enter" || event.key === " " || event.key === "ArrowDown") {
      event.preventDefault();
      choose(w, win, Number(w.items[at].dataset.command));
    } else if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      leaveMenu(w);
    } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
      const id = w.keys.get(event.key.toLowerCase());
      if (id !== undefined) {
        event.preventDefault();
        choose(w, win, id);
      }
    }
  }

  // The gutter's rows move with the editor's text, also by the part of a row
  // a scroll leaves over.
  function followScroll(w, top = w.editor.scrollTop) {
    const shift = "translateY(" + (-(top % ui.lineHeight)) + "px)";
    if (w.rowsShift !== shift) {
      w.rowsShift = shift;
      w.rows.style.transform = shift;
    }
  }

  ui.setTitle = function (title) { document.title = title; };

  // A new tab of the same site, which the service worker serves offline
  // too; the page opened has no hold on this one. With "noopener" the
  // browser answers null whether or not it opened the tab, so a tab its
  // pop-up blocker refused cannot be told apart: the key press that asks for
  // it is a user's gesture, which the blocker lets through.
  ui.openPage = function (address) {
    window.open(new URL(address, document.baseURI).href, "_blank", "noopener");
    return true;
  };

  // The program places the editor and the gutter again after every edit;
  // only a change of place touches the page, so that a key costs no more
  // than what it changes.
  ui.moveMainControl = function (win, which, x, y, width, height) {
    const w = ui.windows.get(win);
    const e = which === 0 ? w.editor : w.gutter;
    const at = [x, y, width, height].join(" ");
    if (e.placedAt !== at) {
      e.placedAt = at;
      place(e, x, y, width, height);
    }
  };

  ui.setGutter = function (win, rows) {
    const w = ui.windows.get(win);
    if (w.gutterRows === rows) {
      return;
    }
    w.gutterRows = rows;
    const lines = rows.split("\r\n");
    if (lines.length > 0 && lines[lines.length - 1] === "") {
      lines.pop();
    }
    w.rows.textContent = lines.join("\n");
    w.gutter.setAttribute("aria-description", lines.join("\n"));
    followScroll(w);
  };

  // The rows the editor shows, as the program last asked for them. An edit
  // tells the program of a change only when they moved (viewMoved below):
  // the gutter numbers rows, not lines of text, so a typed key that neither
  // scrolls the box nor changes its height leaves it as it is, and the key
  // costs no more than the box's own edit.
  ui.editorView = function (win) {
    const w = ui.windows.get(win);
    const e = w.editor;
    const style = getComputedStyle(e);
    const inside = e.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    const view = [Math.floor(e.scrollTop / ui.lineHeight), Math.max(0, Math.floor(inside / ui.lineHeight))];
    w.viewTold = [e.scrollTop, e.clientHeight, ui.lineHeight];
    return view;
  };

  function viewMoved(w, top, height) {
    const told = w.viewTold;
    return told === undefined || told[0] !== top || told[1] !== height || told[2] !== ui.lineHeight;
  }

  // ---- dialogs and message boxes ------------------------------------------

  // The newest window that is modal, or null.
  function topModal() {
    let top = null;
    for (const w of ui.windows.values()) {
      if (w.kind !== "main" && w.shown && (top === null || w.order > top.order)) {
        top = w;
      }
    }
    return top;
  }
  let order = 0;

  // While a modal window is shown, everything else on the page is inert:
  // neither clicks nor the focus reach it, and a screen reader is not shown
  // it (aria-modal alone leaves the main window in the accessibility tree).
  // Of dialogs over dialogs only the newest is live.
  function updateInert() {
    const top = topModal();
    for (const w of ui.windows.values()) {
      const e = w.kind === "main" ? w.root : w.overlay;
      const inert = top !== null && w !== top && (w.kind === "main" || w.shown);
      if (e.inert !== inert) {
        e.inert = inert;
      }
    }
  }

  // The client area's top-left corner of a window, in page coordinates.
  function clientOrigin(owner) {
    const w = ui.windows.get(owner);
    if (w === undefined) {
      return [0, 0];
    }
    const r = w.client.getBoundingClientRect();
    return [r.left + window.scrollX, r.top + window.scrollY];
  }

  // A window's caption bar and client area over an overlay that keeps the
  // mouse off everything under it. `onClose`, if given, is what its close
  // box does.
  function frame(win, owner, caption, onClose, width, height, role) {
    const overlay = element("div", "tavlo-overlay", document.body);
    const box = element("div", "tavlo-dialog", overlay);
    box.setAttribute("role", role);
    box.setAttribute("aria-modal", "true");
    const title = element("div", "tavlo-caption", box);
    const text = element("span", "tavlo-caption-text", title);
    text.textContent = caption;
    text.id = "tavlo-caption-" + win;
    box.setAttribute("aria-labelledby", text.id);
    const w = {kind: "dialog", overlay: overlay, box: box, caption: text, controls: new Map(), order: ++order,
               owner: owner, shown: false, focusBefore: document.activeElement, closeBox: null};
    if (onClose !== null) {
      const close = element("button", "tavlo-close", title);
      close.type = "button";
      close.tabIndex = -1;
      close.textContent = "×";
      close.setAttribute("aria-label", "閉じる");
      close.addEventListener("click", onClose);
      w.closeBox = close;
    }
    const client = element("div", "tavlo-dialog-client", box);
    client.style.width = width + "px";
    client.style.height = height + "px";
    w.client = client;
    overlay.style.visibility = "hidden";
    ui.windows.set(win, w);
    return w;
  }

  ui.createDialog = function (win, owner, caption, closeBox, width, height) {
    const close = function () { post({k: EVENT_COMMAND, w: win, id: 2}); };
    const w = frame(win, owner, caption, closeBox ? close : null, width, height, "dialog");
    w.onKey = function (event) { dialogKey(w, win, event); };
    w.box.addEventListener("keydown", w.onKey);
  };

  // Keys reach the newest modal window even when its focused control went
  // away (a button disabled under the focus leaves it on the page): they are
  // handled as if the window had the focus, which it then takes.
  document.addEventListener("keydown", function (event) {
    const top = topModal();
    if (top === null || top.box.contains(document.activeElement)) {
      return;
    }
    top.box.tabIndex = -1;
    top.box.focus();
    top.onKey(event);
    if (!event.defaultPrevented && event.key !== "Alt") {
      event.preventDefault();
    }
  }, true);

  // The control a key was pressed on: its id, or -1.
  function controlIdOf(w, target) {
    let found = -1;
    w.controls.forEach(function (c, id) {
      if (typeof id === "number" && (c.e === target || c.e.contains(target))) {
        found = id;
      }
    });
    return found;
  }

  // Enter and Escape go to the program, which says what they do (the
  // browser would click a focused button on Enter); Tab moves through the
  // tab stops in the template's order and never leaves the dialog.
  function dialogKey(w, win, event) {
    // A key an input method is composing with is the input method's: the
    // Enter that ends a composition in the edit box is not OK.
    if (event.isComposing) {
      return;
    }
    if ((event.key === "Enter" && (plainKey(event) || event.location === 3)) ||
        (event.key === "Escape" && plainKey(event))) {
      event.preventDefault();
      post({k: EVENT_DIALOG_KEY, w: win, id: controlIdOf(w, document.activeElement), a: DIALOG_KEYS[event.key]});
    } else if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      const stops = tabStops(w);
      if (stops.length === 0) {
        return;
      }
      const at = stops.indexOf(document.activeElement);
      const step = event.shiftKey ? -1 : 1;
      const next = at < 0 ? (event.shiftKey ? stops.length - 1 : 0) : (at + step + stops.length) % stops.length;
      stops[next].focus();
    }
  }

  function tabStops(w) {
    const stops = [];
    for (const c of w.controls.values()) {
      if (c.tabStop && !c.e.disabled) {
        stops.push(c.e);
      }
    }
    return stops;
  }

  const KIND_BUTTON = 0;
  const KIND_LIST = 1;
  const KIND_STATIC = 2;
  const KIND_GROUP = 3;
  const KIND_EDIT = 4;

  ui.addControl = function (win, id, kind, text, x, y, width, height, tabStop, border, name, description) {
    const w = ui.windows.get(win);
    let e;
    if (kind === KIND_BUTTON) {
      e = element("button", "tavlo-button", w.client);
      e.type = "button";
      e.textContent = text;
      e.addEventListener("click", function () { post({k: EVENT_COMMAND, w: win, id: id}); });
    } else if (kind === KIND_LIST) {
      e = element("div", "tavlo-list", w.client);
      e.setAttribute("role", "listbox");
    } else if (kind === KIND_STATIC) {
      e = element("div", "tavlo-static", w.client);
      e.textContent = text;
    } else if (kind === KIND_GROUP) {
      e = element("div", "tavlo-group", w.client);
      element("span", "tavlo-group-label", e).textContent = text;
      e.setAttribute("role", "group");
      e.setAttribute("aria-label", text);
    } else {
      e = element("input", "tavlo-edit", w.client);
      e.type = "text";
      e.value = text;
      e.spellcheck = false;
      e.setAttribute("autocomplete", "off");
      if (!border) {
        e.style.border = "none";
      }
    }
    place(e, x, y, width, height);
    if (id !== -1) {
      e.dataset.id = id;
    }
    e.tabIndex = tabStop ? 0 : -1;
    if (name) {
      e.setAttribute("aria-label", name);
    }
    if (description) {
      e.setAttribute("aria-description", description);
    }
    const control = {e: e, kind: kind, tabStop: tabStop && kind !== KIND_GROUP && kind !== KIND_STATIC};
    if (kind === KIND_LIST) {
      makeList(control, height, win, id);
    }
    // Unaddressed controls still need a key of their own.
    w.controls.set(id === -1 ? "u" + w.controls.size : id, control);
    if (kind === KIND_GROUP) {
      // A frame is drawn under the controls it surrounds.
      w.client.insertBefore(e, w.client.firstChild);
    }
  };

  // Shows the dialog with its client area's top-left corner at the owner's.
  ui.showWindow = function (win, focusId) {
    const w = ui.windows.get(win);
    const [left, top] = clientOrigin(w.owner);
    w.box.style.left = left + "px";
    w.box.style.top = top + "px";
    if (w.kind === "box") {
      // A message box stands in the middle of the page.
      const r = w.box.getBoundingClientRect();
      w.box.style.left = Math.max(0, (window.innerWidth - r.width) / 2 + window.scrollX) + "px";
      w.box.style.top = Math.max(0, (window.innerHeight - r.height) / 3 + window.scrollY) + "px";
    }
    w.overlay.style.visibility = "visible";
    w.shown = true;
    updateInert();
    for (const c of w.controls.values()) {
      if (c.kind === KIND_LIST) {
        renderList(c);
      }
    }
    const first = w.controls.get(focusId);
    if (first !== undefined) {
      first.e.focus();
    } else {
      w.box.tabIndex = -1;
      w.box.focus();
    }
  };

  ui.closeWindow = function (win) {
    const w = ui.windows.get(win);
    if (w === undefined) {
      return;
    }
    ui.windows.delete(win);
    w.overlay.remove();
    // The window under it comes alive again before it takes the focus back.
    updateInert();
    const back = w.focusBefore;
    if (back !== null && back !== undefined && back.isConnected) {
      back.focus();
    }
  };

  function control(win, id) {
    const w = ui.windows.get(win);
    return w === undefined ? undefined : w.controls.get(id);
  }

  ui.setText = function (win, id, text) {
    const c = control(win, id);
    if (c === undefined) {
      return;
    }
    if (c.kind === KIND_EDIT) {
      c.e.value = text;
    } else if (c.kind === KIND_BUTTON || c.kind === KIND_STATIC) {
      c.e.textContent = text;
    }
  };

  ui.getText = function (win, id) {
    const c = control(win, id);
    if (c === undefined) {
      return "";
    }
    if (c.kind === KIND_EDIT) {
      return c.e.value;
    }
    return c.kind === KIND_BUTTON || c.kind === KIND_STATIC ? c.e.textContent : "";
  };

  ui.enable = function (win, id, enabled) {
    const c = control(win, id);
    if (c === undefined) {
      return;
    }
    if (c.kind === KIND_BUTTON || c.kind === KIND_EDIT) {
      c.e.disabled = !enabled;
    } else {
      c.e.setAttribute("aria-disabled", enabled ? "false" : "true");
      c.e.classList.toggle("tavlo-disabled", !enabled);
    }
  };

  ui.isEnabled = function (win, id) {
    const c = control(win, id);
    return c !== undefined && !c.e.disabled && c.e.getAttribute("aria-disabled") !== "true";
  };

  // The focused control's id, -1 for the window itself or a control
  // without one, -2 when the focus is not in the window.
  ui.focusedControl = function (win) {
    const w = ui.windows.get(win);
    const active = document.activeElement;
    if (w === undefined || active === null || !w.box.contains(active)) {
      return -2;
    }
    return controlIdOf(w, active);
  };

  ui.focusControl = function (win, id) {
    const w = ui.windows.get(win);
    if (w === undefined) {
      return;
    }
    const c = w.controls.get(id);
    if (c !== undefined) {
      c.e.focus();
    } else {
      w.box.tabIndex = -1;
      w.box.focus();
    }
  };

  ui.limit = function (win, id, characters) {
    const c = control(win, id);
    if (c !== undefined && c.kind === KIND_EDIT) {
      c.e.maxLength = characters;
    }
  };

  // ---- list boxes ------------------------------------------------------
  //
  // A list keeps its items as strings and makes elements only for the rows
  // in view, so that replacing thousands of items costs a split and a few
  // rows, not thousands of elements.

  // The keys that move through a list go to the program, which says how
  // far they scroll it; the browser's own scrolling by them is held back.
  function makeList(c, height, win, id) {
    c.items = [];
    c.selected = -1;
    c.rows = [];
    c.spacer = element("div", "tavlo-list-spacer", c.e);
    c.viewHeight = height;
    c.e.addEventListener("scroll", function () { renderList(c); });
    c.e.addEventListener("keydown", function (event) {
      const key = LIST_KEYS[event.key];
      if (key !== undefined) {
        // With Ctrl or Shift held they do nothing, as on the desktop.
        event.preventDefault();
        if (plainKey(event)) {
          post({k: EVENT_DIALOG_KEY, w: win, id: id, a: key});
        }
      } else if (event.key === " " || event.key === "ArrowLeft" || event.key === "ArrowRight") {
        // Space would scroll the list by a page, the side arrows sideways.
        event.preventDefault();
      }
    });
  }

  // Writes only what differs from what the page shows: a list is drawn
  // again after every selection, and each write makes the page recompute
  // its styles.
  function renderList(c) {
    const rh = ui.lineHeight;
    const height = c.items.length * rh + "px";
    if (c.spacerHeight !== height) {
      c.spacer.style.height = height;
      c.spacerHeight = height;
    }
    const view = c.e.clientHeight > 0 ? c.e.clientHeight : c.viewHeight;
    const first = Math.max(0, Math.floor(c.e.scrollTop / rh));
    const last = Math.min(c.items.length, Math.ceil((c.e.scrollTop + view) / rh) + 1);
    const needed = Math.max(0, last - first);
    while (c.rows.length < needed) {
      const row = element("div", "tavlo-list-row", c.e);
      row.setAttribute("role", "option");
      row.shown = null;
      row.index = -1;
      c.rows.push(row);
    }
    for (let i = 0; i < c.rows.length; ++i) {
      const row = c.rows[i];
      const index = first + i;
      if (i >= needed) {
        if (row.index !== -1) {
          row.style.display = "none";
          row.index = -1;
        }
        continue;
      }
      if (row.index === -1) {
        row.style.display = "";
      }
      if (row.index !== index) {
        row.style.top = index * rh + "px";
        row.index = index;
        row.setAttribute("aria-posinset", index + 1);
      }
      if (row.shown !== c.items[index]) {
        row.textContent = c.items[index];
        row.shown = c.items[index];
      }
      const selected = index === c.selected;
      if (row.selected !== selected) {
        row.classList.toggle("tavlo-selected", selected);
        row.setAttribute("aria-selected", selected ? "true" : "false");
        row.selected = selected;
      }
    }
    for (let i = 0; i < needed; ++i) {
      if (c.rows[i].setSize !== c.items.length) {
        c.rows[i].setAttribute("aria-setsize", c.items.length);
        c.rows[i].setSize = c.items.length;
      }
    }
  }

  function list(win, id) {
    const c = control(win, id);
    return c !== undefined && c.kind === KIND_LIST ? c : undefined;
  }

  ui.listReplace = function (win, id, joined, count) {
    const c = list(win, id);
    if (c === undefined) {
      return;
    }
    c.items = count === 0 ? [] : joined.split("\n");
    c.selected = -1;
    renderList(c);
  };

  ui.listInsert = function (win, id, index, text) {
    const c = list(win, id);
    if (c === undefined) {
      return -1;
    }
    const at = index < 0 || index > c.items.length ? c.items.length : index;
    c.items.splice(at, 0, text);
    if (c.selected >= at) {
      ++c.selected;
    }
    renderList(c);
    return at;
  };

  // Only the row that shows the item, if one does, gets the new text.
  ui.listSet = function (win, id, index, text) {
    const c = list(win, id);
    if (c === undefined || index < 0 || index >= c.items.length) {
      return;
    }
    c.items[index] = text;
    for (const row of c.rows) {
      if (row.index === index && row.shown !== text) {
        row.textContent = text;
        row.shown = text;
      }
    }
  };

  ui.listDelete = function (win, id, index) {
    const c = list(win, id);
    if (c === undefined || index < 0 || index >= c.items.length) {
      return;
    }
    c.items.splice(index, 1);
    if (c.selected === index) {
      c.selected = -1;
    } else if (c.selected > index) {
      --c.selected;
    }
    renderList(c);
  };

  ui.listCount = function (win, id) {
    const c = list(win, id);
    return c === undefined ? 0 : c.items.length;
  };

  function scrollToRow(c, index) {
    const rh = ui.lineHeight;
    const view = c.e.clientHeight;
    if (index * rh < c.e.scrollTop) {
      c.e.scrollTop = index * rh;
    } else if ((index + 1) * rh > c.e.scrollTop + view) {
      c.e.scrollTop = (index + 1) * rh - view;
    }
  }

  ui.listSelect = function (win, id, index) {
    const c = list(win, id);
    if (c === undefined) {
      return;
    }
    c.selected = index >= 0 && index < c.items.length ? index : -1;
    if (c.selected >= 0) {
      scrollToRow(c, c.selected);
      c.e.setAttribute("aria-activedescendant", "");
    }
    renderList(c);
  };

  // The first item wholly in view and how many items the list shows whole.
  ui.listView = function (win, id) {
    const c = list(win, id);
    if (c === undefined) {
      return [0, 1];
    }
    const rh = ui.lineHeight;
    return [Math.ceil(c.e.scrollTop / rh - 0.01), Math.max(1, Math.floor(c.e.clientHeight / rh))];
  };

  ui.listScrollTo = function (win, id, top) {
    const c = list(win, id);
    if (c !== undefined) {
      c.e.scrollTop = top * ui.lineHeight;
      renderList(c);
    }
  };

  ui.listShow = function (win, id, index) {
    const c = list(win, id);
    if (c === undefined || index < 0 || index >= c.items.length) {
      return;
    }
    scrollToRow(c, index);
    renderList(c);
  };

  // ---- message boxes ---------------------------------------------------

  ui.createMessageBox = function (win, owner, text, caption) {
    const dismiss = function () { post({k: EVENT_DISMISS, w: win}); };
    const w = frame(win, owner, caption, dismiss, 0, 0, "alertdialog");
    w.kind = "box";
    w.client.style.width = "";
    w.client.style.height = "";
    w.client.classList.add("tavlo-box-client");
    const message = element("div", "tavlo-box-text", w.client);
    message.textContent = text;
    message.id = "tavlo-box-text-" + win;
    w.box.setAttribute("aria-describedby", message.id);
    const row = element("div", "tavlo-box-buttons", w.client);
    const ok = element("button", "tavlo-button tavlo-box-ok", row);
    ok.type = "button";
    ok.textContent = "OK";
    ok.addEventListener("click", dismiss);
    w.onKey = function (event) {
      if ((event.key === "Enter" || event.key === "Escape") && plainKey(event)) {
        event.preventDefault();
        dismiss();
      } else if (event.key === "Tab") {
        event.preventDefault();
        ok.focus();
      }
    };
    w.box.addEventListener("keydown", w.onKey);
    w.controls.set(1, {e: ok, kind: KIND_BUTTON, tabStop: true});
    w.message = message;
  };

  return ui;
})();

// Text handed to the program: a terminated UTF-8 copy in the module's memory,
// which the program frees.
Module["tavloUi"].keep = function (text) {
  const size = lengthBytesUTF8(text) + 1;
  const at = _malloc(size);
  stringToUTF8(text, at, size);
  return at;
};
