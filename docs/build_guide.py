#!/usr/bin/env python3
"""Makes the guide's page set, which every build ships, from its source:

    build_guide.py --source docs/ja --images docs/images --output DIR
                   --version X.Y.Z [--font-url URL] [--list FILE]

Every page of the source (*.html) is written to DIR with the version filled
in (@TAVLO_VERSION@), its comments left out, its table of contents
(<nav id="toc">) made from its h2 and h3 headings and each line of each
program (<pre class="program">) made an element of its own, which the style
sheet numbers from 0000 as the editor's gutter does; the style sheet is copied
and every picture a page shows is copied from the images folder into
DIR/images. With --font-url the style sheet names that font file first, as
the site does with the font it already ships; without, the pages use the
system's Japanese fonts. With --list, FILE gets the set's files, one path
relative to DIR a line, for the site's service worker to keep.

A heading without an id, a picture that is not there, or a page that names
a file the set does not have stops the build: what ships must resolve.
"""

import argparse
import html
import os
import re
import shutil
import sys

STYLE_SHEET = "guide.css"
HEADING = re.compile(r"<h([23]) id=\"([^\"]+)\">(.*?)</h\1>", re.S)
ANY_HEADING = re.compile(r"<h[23](?:\s[^>]*)?>", re.S)
TOC = '<nav id="toc" aria-label="目次"></nav>'
COMMENT = re.compile(r"<!--.*?-->\n?", re.S)
PICTURE = re.compile(r"<img\s[^>]*\bsrc=\"images/([^\"]+)\"")
PROGRAM = re.compile(r"(<pre class=\"program\"[^>]*>)(.*?)(</pre>)", re.S)
LOCAL_LINK = re.compile(r"\b(?:href|src)=\"([^\"#:]+)(?:#[^\"]*)?\"")


class Failure(Exception):
    pass


def text_of(fragment):
    return html.unescape(re.sub(r"<[^>]+>", "", fragment)).strip()


def table_of_contents(page, name):
    """The nested list of the page's h2 and h3 headings, as links."""
    headings = HEADING.findall(page)
    if len(headings) != len(ANY_HEADING.findall(page)):
        raise Failure(f"{name}: every h2 and h3 needs an id, for the table of contents")
    lines = ["<nav id=\"toc\" aria-label=\"目次\">", "<p>目次</p>", "<ul>"]
    open_sublist = False
    for level, anchor, title in headings:
        entry = f"<a href=\"#{anchor}\">{html.escape(text_of(title), quote=False)}</a>"
        if level == "2":
            if open_sublist:
                lines.append("</ul></li>")
                open_sublist = False
            elif len(lines) > 3:
                lines[-1] += "</li>"
            lines.append(f"<li>{entry}")
        else:
            if not open_sublist:
                lines.append("<ul>")
                open_sublist = True
            lines.append(f"<li>{entry}</li>")
    lines.append("</ul></li>" if open_sublist else "</li>")
    lines += ["</ul>", "</nav>"]
    return "\n".join(lines)


def numbered_lines(match):
    """A program's lines, each a span; the text between them stays the
    program's, so that it reads and copies as it is."""
    lines = match.group(2).split("\n")
    return match.group(1) + "\n".join(f"<span class=\"line\">{line}</span>" for line in lines) + match.group(3)


def build(args):
    pages = sorted(name for name in os.listdir(args.source) if name.endswith(".html"))
    if "index.html" not in pages:
        raise Failure(f"{args.source} has no index.html")
    os.makedirs(os.path.join(args.output, "images"), exist_ok=True)
    pictures = set()
    shipped = set(pages) | {STYLE_SHEET}
    written = {}
    for name in pages:
        with open(os.path.join(args.source, name), encoding="utf-8") as f:
            page = f.read()
        page = COMMENT.sub("", page).replace("@TAVLO_VERSION@", args.version)
        if "@TAVLO_" in page:
            raise Failure(f"{name}: a placeholder is left: {re.search(r'@TAVLO_[A-Z_]*@', page).group(0)}")
        page = PROGRAM.sub(numbered_lines, page)
        if TOC in page:
            page = page.replace(TOC, table_of_contents(page, name))
        pictures.update(PICTURE.findall(page))
        written[name] = page
    shipped |= {"images/" + picture for picture in pictures}
    for name, page in written.items():
        for target in LOCAL_LINK.findall(page):
            if target not in shipped:
                raise Failure(f"{name}: links to {target}, which the page set does not have")
    for picture in sorted(pictures):
        source = os.path.join(args.images, picture)
        if not os.path.isfile(source):
            raise Failure(f"the picture {picture} is not in {args.images}")
        shutil.copyfile(source, os.path.join(args.output, "images", picture))
    # Pictures a page no longer shows do not stay behind from an earlier build.
    for stale in set(os.listdir(os.path.join(args.output, "images"))) - pictures:
        os.remove(os.path.join(args.output, "images", stale))
    with open(os.path.join(args.source, STYLE_SHEET), encoding="utf-8") as f:
        style = f.read()
    if args.font_url:
        style = ("@font-face {\n  font-family: TavloGuide;\n"
                 f"  src: local(\"IPAPGothic\"), url(\"{args.font_url}\") format(\"truetype\");\n}}\n"
                 ":root {\n  --guide-font: TavloGuide;\n}\n") + style
    with open(os.path.join(args.output, STYLE_SHEET), "w", encoding="utf-8") as f:
        f.write(style)
    if args.list:
        with open(args.list, "w", encoding="utf-8") as f:
            f.writelines(f"{name}\n" for name in sorted(shipped))
    # The pages last: they are what the build waits for.
    for name, page in written.items():
        with open(os.path.join(args.output, name), "w", encoding="utf-8") as f:
            f.write(page)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--font-url")
    parser.add_argument("--list")
    args = parser.parse_args()
    try:
        build(args)
    except (Failure, OSError) as error:
        print(f"build_guide: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
