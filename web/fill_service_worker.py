#!/usr/bin/env python3
"""Writes the site's service worker with the guide's files in its list:

    fill_service_worker.py TEMPLATE GUIDE_LIST FOLDER OUTPUT

GUIDE_LIST holds the guide's files, one path a line relative to the
guide's folder FOLDER (relative to the site); each takes the place of the
line of TEMPLATE that holds @TAVLO_GUIDE_FILES@, as an entry of the list.
"""

import json
import sys


def main():
    template, guide_list, folder, output = sys.argv[1:]
    with open(template, encoding="utf-8") as f:
        lines = f.read().split("\n")
    with open(guide_list, encoding="utf-8") as f:
        files = [line for line in f.read().split("\n") if line]
    marked = [i for i, line in enumerate(lines) if "@TAVLO_GUIDE_FILES@" in line]
    if len(marked) != 1 or not files:
        sys.exit("fill_service_worker: the template needs one @TAVLO_GUIDE_FILES@ line and the guide a file")
    entries = ["  %s," % json.dumps(folder + "/" + name) for name in files]
    lines[marked[0]:marked[0] + 1] = entries
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
