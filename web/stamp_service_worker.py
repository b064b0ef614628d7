#!/usr/bin/env python3
"""Names the version of a built site in its service worker:

    stamp_service_worker.py WORKER SITE OUTPUT

WORKER is the service worker with its list of files filled in
(fill_service_worker.py); each file of the list is read from the site's
folder SITE ("./" is the folder's index.html), and the hash of them all, as
the worker itself checks it when it keeps the site, takes the place of the
worker's VERSION. OUTPUT is written only when it changes, so that a build
with nothing changed leaves it as it was. Run again over a changed site, it
gives the site a new version, as a new build does.
"""

import hashlib
import json
import os
import re
import sys

VERSION = re.compile(r'^const VERSION = "[^"]*";$', re.MULTILINE)


def listed_files(worker):
    start = worker.index("const FILES = [\n") + len("const FILES = [\n")
    end = worker.index("\n];", start)
    files = []
    for line in worker[start:end].split("\n"):
        line = line.strip()
        if line.startswith('"'):
            files.append(json.loads(line.rstrip(",")))
    return files


# SHA-256 over each file's name, its length and its bytes, in the list's
# order; the first 16 hexadecimal digits (service-worker.js, versionOf).
def version_of(site, files):
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(site, "index.html" if name == "./" else name), "rb") as f:
            body = f.read()
        digest.update(("%s\0%d\0" % (name, len(body))).encode("utf-8"))
        digest.update(body)
    return digest.hexdigest()[:16]


def main():
    worker_path, site, output = sys.argv[1:]
    with open(worker_path, encoding="utf-8") as f:
        worker = f.read()
    if len(VERSION.findall(worker)) != 1:
        sys.exit("stamp_service_worker: the worker needs one line const VERSION = \"...\";")
    files = listed_files(worker)
    if not files:
        sys.exit("stamp_service_worker: the worker lists no files")
    stamped = VERSION.sub('const VERSION = "%s";' % version_of(site, files), worker)
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == stamped:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(stamped)


if __name__ == "__main__":
    main()
