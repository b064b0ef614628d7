#!/usr/bin/env python3
"""Checks the built guide against the program it describes:

    check_guide.py GUIDE_DIR TAVLO_TRACE SOURCE_ROOT TAVLO_CHECK

1. Every link and picture resolves: each href and src of each page names a
   file of the page set (and, after '#', an id on that page), each url() of
   the style sheet a file, and each picture is a whole PNG.
2. Every program the pages show (<pre class="program" data-program=NAME>)
   is written out as the editor would save it (CP932, CR LF between lines)
   and run with TAVLO_TRACE, pressing the step button once more for each
   press a table or a sentence shows; every value the pages give for it is
   compared with the real run:
     <table class="run" data-run=NAME>   each row: the screen after that press,
         columns by their header's data-col: press, code (the line executed),
         line (実行中の行番号), a, r, u, result (最後の計算の結果), output and
         input (what that press put out or took in), box (正常終了しました。
         or エラーが発生しました。 or nothing), text:N (line N of the listing)
     <span data-run=NAME data-check=...> the run up to its end or its first
         error: outputs (all, joined by 、), a, r, u, result, line (the last
         実行中の行番号), presses (how many), box (the message at the end)
     <pre class="trace" data-run=NAME data-exit=N data-options=...>
         tavlo-trace's output and exit code, exactly
   A program with data-file must be that file of SOURCE_ROOT, byte for byte.
   data-input gives the numbers typed into the input dialog, in order.
3. Every class check the pages show is run with TAVLO_CHECK:
     <pre data-exercise=FILE>  an exercise file, saved as FILE (UTF-8, LF)
     <pre data-tavlo-check="ARGUMENTS" data-submissions="PATH=NAME ..."
          data-exit=N>         tavlo-check's output and exit code, exactly
   The check runs in a fresh folder holding every exercise of the pages and
   each submission PATH, the guide's program NAME saved as the editor saves
   it; ARGUMENTS follow tavlo-check on its command line. The folders of the
   submissions must hold nothing more after the run than before.

Prints every problem and exits 1 if there was any.
"""

import html
import html.parser
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

problems = []


def problem(message):
    problems.append(message)


class Page(html.parser.HTMLParser):
    """Collects ids, links, and the marked-up programs and runs of a page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []
        self.programs = {}
        self.tables = []
        self.checks = []
        self.traces = []
        self.exercises = {}
        self.class_checks = []
        self._capture = None  # (kind, attributes, pieces)
        self._table = None
        self._row = None
        self._cell = None

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        for key in ("href", "src"):
            if key in attributes:
                self.links.append(attributes[key])
        if tag == "pre" and "data-program" in attributes:
            self._capture = ("program", attributes, [])
        elif tag == "pre" and "data-exercise" in attributes:
            self._capture = ("exercise", attributes, [])
        elif tag == "pre" and "data-tavlo-check" in attributes:
            self._capture = ("class check", attributes, [])
        elif tag == "pre" and "data-run" in attributes:
            self._capture = ("trace", attributes, [])
        elif tag == "span" and "data-check" in attributes:
            self._capture = ("check", attributes, [])
        elif tag == "table" and "data-run" in attributes:
            self._table = {"run": attributes["data-run"], "columns": [], "rows": []}
        elif self._table is not None and tag == "tr":
            self._row = []
        elif self._table is not None and tag in ("td", "th"):
            self._cell = {"col": attributes.get("data-col"), "text": [], "header": tag == "th"}

    def handle_endtag(self, tag):
        if self._capture and tag == ("span" if self._capture[0] == "check" else "pre"):
            kind, attributes, pieces = self._capture
            text = "".join(pieces)
            {"program": lambda: self._program(attributes, text),
             "trace": lambda: self.traces.append((attributes, text)),
             "exercise": lambda: self.exercises.__setitem__(attributes["data-exercise"], text),
             "class check": lambda: self.class_checks.append((attributes, text)),
             "check": lambda: self.checks.append((attributes, text))}[kind]()
            self._capture = None
        elif self._cell is not None and tag in ("td", "th"):
            self._row.append(self._cell)
            self._cell = None
        elif self._row is not None and tag == "tr":
            if self._row and all(cell["header"] for cell in self._row):
                self._table["columns"] = [cell["col"] for cell in self._row]
            elif self._row:
                self._table["rows"].append(["".join(cell["text"]) for cell in self._row])
            self._row = None
        elif self._table is not None and tag == "table":
            self.tables.append(self._table)
            self._table = None

    def handle_data(self, data):
        if self._capture:
            self._capture[2].append(data)
        if self._cell is not None:
            self._cell["text"].append(data)

    def _program(self, attributes, text):
        name = attributes["data-program"]
        if name in self.programs:
            problem(f"two programs are called {name}")
        self.programs[name] = (attributes, text)


# ---------------------------------------------------------------------------
# Links and pictures.

def check_png(path, relative):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        problem(f"{relative}: not a PNG")
        return
    # Every chunk whole, with its checksum, up to IEND.
    position = 8
    while position + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        crc = data[position + 8 + length:position + 12 + length]
        if len(body) != length or len(crc) != 4 or zlib.crc32(kind + body) != struct.unpack(">I", crc)[0]:
            problem(f"{relative}: damaged at byte {position}")
            return
        if kind == b"IEND":
            return
        position += 12 + length
    problem(f"{relative}: ends before its IEND chunk")


def check_links(guide, pages):
    for name, page in pages.items():
        for link in page.links:
            if re.match(r"[a-z]+:", link):
                problem(f"{name}: links outside the page set: {link}")
                continue
            target, _, anchor = link.partition("#")
            target = target or name
            path = os.path.normpath(os.path.join(guide, os.path.dirname(name), target))
            if not os.path.isfile(path):
                problem(f"{name}: {link} does not resolve")
                continue
            if anchor:
                ids = pages[target].ids if target in pages else set()
                if anchor not in ids:
                    problem(f"{name}: {link}: {target} has no id {anchor}")
            if target.endswith(".png"):
                check_png(path, target)
    with open(os.path.join(guide, "guide.css"), encoding="utf-8") as f:
        style = f.read()
    for url in re.findall(r"url\(\"?([^\")]+)\"?\)", style):
        if not os.path.isfile(os.path.normpath(os.path.join(guide, url))):
            problem(f"guide.css: url({url}) does not resolve")


# ---------------------------------------------------------------------------
# Runs.

def program_bytes(attributes, text):
    lines = text.split("\n")
    # The line break right after <pre> is not part of the text in HTML.
    if lines and lines[0] == "" and text.startswith("\n"):
        lines = lines[1:]
    data = "\r\n".join(lines)
    if "data-break-at-end" in attributes:
        data += "\r\n"
    return data.encode("cp932")


class Run:
    """A program run by tavlo-trace, press by press."""

    def __init__(self, trace, name, data, inputs):
        self.trace = trace
        self.name = name
        self.inputs = inputs
        self.folder = tempfile.mkdtemp(prefix="guide-")
        self.file = os.path.join(self.folder, name + ".txt")
        with open(self.file, "wb") as f:
            f.write(data)
        self.listing = [line.decode("cp932") for line in data.split(b"\n")]
        self.listing = [line[:-1] if line.endswith("\r") else line for line in self.listing]
        self.presses = {}

    def execute(self, options, steps=None):
        command = [self.trace] + options
        if steps is not None:
            command += ["--keep-going", "--max-steps", str(steps)]
        command.append(self.file)
        answers = "".join(value + "\n" for value in self.inputs)
        result = subprocess.run(command, input=answers.encode(), capture_output=True)
        return result.stdout.decode("cp932"), result.returncode

    def screen(self, press):
        """What the dialog shows after `press` presses, and what that press did."""
        if press not in self.presses:
            before, _ = self.execute(["--show-listing"], press - 1) if press > 1 else ("", 0)
            after, _ = self.execute(["--show-listing"], press)
            if not after.startswith(before):
                problem(f"{self.name}: the run after {press} presses does not continue the one before")
            state = {"line": "0", "a": "0", "r": "0", "u": "0", "result": "0", "code": ""}
            listing = list(self.listing)
            outputs = []
            mine = {"output": [], "input": [], "box": ""}
            for chunk, current in ((before, False), (after[len(before):], True)):
                lines = chunk.split("\n")
                i = 0
                while i < len(lines):
                    line = lines[i]
                    words = line.split(" ")
                    if words[0] == "current":
                        state["line"] = words[1]
                        state["code"] = listing[int(words[1])]
                    elif words[0] == "values":
                        state["a"], state["r"], state["u"], state["result"] = words[1:5]
                    elif words[0] == "output":
                        outputs.append(words[1])
                        if current:
                            mine["output"].append(words[1])
                    elif words[0] == "input" and current:
                        mine["input"].append(words[1])
                    elif words[0] == "listing":
                        count = int(words[1])
                        listing = [item[7:] for item in lines[i + 1:i + 1 + count]]
                        i += count
                    elif line == "end" and current:
                        mine["box"] = "正常終了しました。"
                    elif line == "failed" and current:
                        mine["box"] = "エラーが発生しました。"
                    i += 1
            self.presses[press] = (state, listing, outputs, mine)
        return self.presses[press]

    def to_end(self):
        """The presses up to the run's end or its first error."""
        press = 1
        while press <= 10000:
            _, _, _, mine = self.screen(press)
            if mine["box"]:
                return press
            press += 1
        problem(f"{self.name}: neither ends nor fails in 10000 presses")
        return press


def normal(text):
    return re.sub(r"\s+", " ", text).strip()


def cell_value(run, press, column):
    state, listing, outputs, mine = run.screen(press)
    if column in ("line", "a", "r", "u", "result", "code"):
        return state[column]
    if column in ("output", "input"):
        return "、".join(mine[column])
    if column == "box":
        return mine["box"]
    if column.startswith("text:"):
        number = int(column[5:])
        return listing[number] if number < len(listing) else "(no such line)"
    raise ValueError(column)


def check_runs(pages, trace, source_root):
    programs = {}
    for page in pages.values():
        for name, program in page.programs.items():
            if name in programs:
                problem(f"two programs are called {name}")
            programs[name] = program
    runs = {}

    def run_of(name, where):
        if name not in programs:
            problem(f"{where} names no program of the guide: {name}")
            return None
        if name not in runs:
            attributes, text = programs[name]
            runs[name] = Run(trace, name, program_bytes(attributes, text), attributes.get("data-input", "").split())
        return runs[name]

    for name, (attributes, text) in programs.items():
        if "data-file" in attributes:
            with open(os.path.join(source_root, attributes["data-file"]), "rb") as f:
                if f.read() != program_bytes(attributes, text):
                    problem(f"program {name}: differs from {attributes['data-file']}")
        run_of(name, "a program")

    for page_name, page in pages.items():
        for table in page.tables:
            run = run_of(table["run"], f"{page_name}: a table")
            if run is None:
                continue
            columns = table["columns"]
            if not columns or columns[0] != "press" or None in columns:
                problem(f"{page_name}: the table of {table['run']} needs data-col on every header, press first")
                continue
            for row in table["rows"]:
                press = int(row[0])
                for column, shown in zip(columns[1:], row[1:]):
                    actual = cell_value(run, press, column)
                    if normal(shown) != normal(actual):
                        problem(f"{page_name}: {table['run']}, press {press}, {column}: the guide shows "
                                f"{shown!r}, the run {actual!r}")
        for attributes, shown in page.checks:
            name = attributes.get("data-run")
            run = run_of(name, f"{page_name}: a check")
            if run is None:
                continue
            check = attributes["data-check"]
            last = run.to_end()
            state, _, outputs, mine = run.screen(last)
            actual = {"outputs": "、".join(outputs), "presses": str(last), "box": mine["box"]}.get(check)
            if actual is None:
                actual = state.get(check)
            if actual is None:
                problem(f"{page_name}: {name}: no such check {check}")
            elif normal(shown) != normal(actual):
                problem(f"{page_name}: {name}, {check}: the guide shows {shown!r}, the run {actual!r}")
        for attributes, shown in page.traces:
            name = attributes["data-run"]
            run = run_of(name, f"{page_name}: a trace")
            if run is None:
                continue
            output, code = run.execute(attributes.get("data-options", "").split())
            if shown.lstrip("\n").rstrip("\n") != output.rstrip("\n"):
                problem(f"{page_name}: the trace of {name} differs from tavlo-trace's:\n{output}")
            if str(code) != attributes.get("data-exit"):
                problem(f"{page_name}: the trace of {name} ends with exit code {code}, "
                        f"the guide says {attributes.get('data-exit')}")
    for run in runs.values():
        os.remove(run.file)
        os.rmdir(run.folder)
    return programs


# ---------------------------------------------------------------------------
# Class checks.

def pre_text(text):
    """The text of a <pre>, without the line break HTML drops after <pre>."""
    return text[1:] if text.startswith("\n") else text


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def check_class_runs(where, exercises, class_checks, programs, check_tool):
    """Runs each class check of a page in a folder of its own and compares
    tavlo-check's output and exit code with what the page shows."""
    for attributes, shown in class_checks:
        arguments = attributes["data-tavlo-check"]
        with tempfile.TemporaryDirectory(prefix="guide-check-") as folder:
            for name, text in exercises.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
                    f.write(pre_text(text).rstrip("\n") + "\n")
            submission_folders = set()
            for pair in attributes.get("data-submissions", "").split():
                path, _, program = pair.partition("=")
                if program not in programs:
                    problem(f"{where}: the check {arguments} names no program of the guide: {program}")
                    continue
                os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
                submission_folders.add(os.path.join(folder, os.path.dirname(path)))
                with open(os.path.join(folder, path), "wb") as f:
                    f.write(program_bytes(*programs[program]))
            before = {sub: files_under(sub) for sub in submission_folders}
            result = subprocess.run([os.path.abspath(check_tool)] + arguments.split(), cwd=folder,
                                    capture_output=True)
            output = result.stdout.decode("utf-8", "replace")
            if pre_text(shown).rstrip("\n") != output.rstrip("\n"):
                problem(f"{where}: tavlo-check {arguments} prints otherwise:\n{output}"
                        f"{result.stderr.decode('utf-8', 'replace')}")
            if str(result.returncode) != attributes.get("data-exit"):
                problem(f"{where}: tavlo-check {arguments} ends with exit code {result.returncode}, "
                        f"the guide says {attributes.get('data-exit')}")
            for sub, files in before.items():
                if files_under(sub) != files:
                    problem(f"{where}: tavlo-check {arguments} wrote into {os.path.relpath(sub, folder)}")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    guide, trace, source_root, check_tool = sys.argv[1:]
    pages = {}
    for name in sorted(os.listdir(guide)):
        if name.endswith(".html"):
            page = Page()
            with open(os.path.join(guide, name), encoding="utf-8") as f:
                page.feed(f.read())
            page.close()
            pages[name] = page
    if "index.html" not in pages:
        problem(f"{guide} has no index.html")
    check_links(guide, pages)
    programs = check_runs(pages, trace, source_root)
    exercises = {}
    for page in pages.values():
        for name, text in page.exercises.items():
            if name in exercises:
                problem(f"two exercises are called {name}")
            exercises[name] = text
    for name, page in pages.items():
        check_class_runs(name, exercises, page.class_checks, programs, check_tool)
    examples = sorted(os.listdir(os.path.join(source_root, "examples")))
    shown = {attributes.get("data-file") for attributes, _ in programs.values()}
    for example in examples:
        if f"examples/{example}" not in shown:
            problem(f"examples/{example} is not among the guide's examples")
    for message in problems:
        print(f"check_guide: {message}", file=sys.stderr)
    if problems:
        return 1
    print(f"check_guide: {len(pages)} pages, {len(programs)} programs: as the program does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
