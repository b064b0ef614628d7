#!/usr/bin/env python3
"""Checks an installed tree, such as the /usr of the Debian package or the
prefix of `cmake --install`, for what a desktop needs to list, show and start
the application: exactly the expected files with the right modes, runnable
executables with no run path into the build, a desktop entry whose keys match
the program (window class, executable, icon name), metainfo whose id,
launchable, binaries and release match, and the icon in the hicolor theme at
every size, each a PNG of that size; and the guide's page set, byte for
byte as the build made it, in the package's documentation folder, named in
the metainfo's description.

The validators (desktop-file-validate, appstreamcli) check the formats; this
checks that the pieces fit together and fit the program, which they cannot.

Usage: check_tree.py PREFIX APP_ID VERSION WINDOW_CLASS GUIDE_DIR
Prints every problem found and exits 1 if there was any."""

import os
import shutil
import stat
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

ICON_SIZES = (16, 32, 48, 64, 128, 256)
EXECUTABLES = ("tavlo", "tavlo-trace", "tavlo-check")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# Where the guide goes, below the prefix, and the path the metainfo gives
# for it: the Debian package's, whose prefix is /usr.
GUIDE_FOLDER = "share/doc/tavlo-rz7/guide"
GUIDE_PATH = f"/usr/{GUIDE_FOLDER}/index.html"

problems = []


def problem(message):
    problems.append(message)


def guide_files(guide_dir):
    """{path below the prefix: the file the build made}."""
    files = {}
    for folder, _, names in os.walk(guide_dir):
        for name in names:
            full = os.path.join(folder, name)
            files[os.path.join(GUIDE_FOLDER, os.path.relpath(full, guide_dir))] = full
    return files


def expected_files(app_id, guide_dir):
    files = {f"bin/{name}" for name in EXECUTABLES}
    files |= set(guide_files(guide_dir))
    files.add(f"share/applications/{app_id}.desktop")
    files.add(f"share/metainfo/{app_id}.metainfo.xml")
    for size in ICON_SIZES:
        files.add(f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png")
    return files


def installed_files(prefix):
    found = set()
    for folder, _, names in os.walk(prefix):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), prefix))
    return found


def check_file_list(prefix, app_id, guide_dir):
    expected = expected_files(app_id, guide_dir)
    found = installed_files(prefix)
    for path in sorted(expected - found):
        problem(f"missing: {path}")
    # Anything else is a file that nobody meant to ship (a library, a test,
    # a stray build product); a file added on purpose belongs in the list above.
    for path in sorted(found - expected):
        problem(f"not expected to be installed: {path}")
    for path in sorted(expected & found):
        full = os.path.join(prefix, path)
        if os.path.islink(full) or not os.path.isfile(full):
            problem(f"{path}: not a regular file")
            continue
        mode = stat.S_IMODE(os.stat(full).st_mode)
        want = 0o755 if path.startswith("bin/") else 0o644
        if mode != want:
            problem(f"{path}: mode {mode:o}, expected {want:o}")
    for path, built in guide_files(guide_dir).items():
        installed = os.path.join(prefix, path)
        if os.path.isfile(installed):
            with open(installed, "rb") as a, open(built, "rb") as b:
                if a.read() != b.read():
                    problem(f"{path}: differs from the guide the build made ({built})")
    if not guide_files(guide_dir):
        problem(f"the build made no guide in {guide_dir}")


def check_executables(prefix):
    readelf = shutil.which("readelf")
    if readelf is None:
        problem("readelf (binutils) is not installed")
    for name in EXECUTABLES:
        path = os.path.join(prefix, "bin", name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            if f.read(4) != b"\x7fELF":
                problem(f"bin/{name}: not an ELF executable")
                continue
        if readelf is None:
            continue
        # A run path left from the build would make the installed program
        # load libraries from the build folder, or fail where there is none.
        dynamic = subprocess.run([readelf, "-d", path], capture_output=True, text=True, check=True).stdout
        for line in dynamic.splitlines():
            if "(RPATH)" in line or "(RUNPATH)" in line:
                problem(f"bin/{name}: has a run path: {line.strip()}")


def read_desktop_entry(path):
    """The [Desktop Entry] group as a dict, keys exactly as written."""
    entries = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
                continue
            key, sep, value = line.partition("=")
            if not sep:
                problem(f"{path}:{number}: not a key=value line")
                continue
            if group == "Desktop Entry":
                entries[key.strip()] = value.strip()
    return entries


def check_desktop_entry(prefix, app_id, wm_class):
    path = os.path.join(prefix, "share/applications", f"{app_id}.desktop")
    if not os.path.isfile(path):
        return {}
    entry = read_desktop_entry(path)
    want = {
        "Type": "Application",
        "Name": "Tavlo Type RZ-7",
        "Name[ja]": "Tavlo Type RZ-7",
        # No %f or %u: the application takes no arguments, so it must not be
        # offered as a handler for files.
        "Exec": "tavlo",
        # Looked up in the icon theme by this name; a path or another name
        # would miss the hicolor files.
        "Icon": app_id,
        "Terminal": "false",
    }
    if wm_class is not None:
        # Desktops group the running window with its entry by this.
        want["StartupWMClass"] = wm_class
    for key, value in want.items():
        if entry.get(key) != value:
            problem(f"desktop entry: {key}={entry.get(key)!r}, expected {value!r}")
    for key in ("Comment", "Comment[ja]", "Keywords"):
        if not entry.get(key):
            problem(f"desktop entry: {key} is missing or empty")
    categories = entry.get("Categories", "").split(";")
    for category in ("Education", "ComputerScience"):
        if category not in categories:
            problem(f"desktop entry: Categories lacks {category}")
    program = entry.get("Exec", "").split(" ")[0]
    if program and not os.path.isfile(os.path.join(prefix, "bin", program)):
        problem(f"desktop entry: Exec names {program}, which is not installed in bin")
    return entry


def texts(parent, tag):
    """{language: text} of the child elements with this tag; '' is the untranslated one."""
    return {element.get(XML_LANG, ""): (element.text or "").strip() for element in parent.findall(tag)}


def check_metainfo(prefix, app_id, version, entry):
    path = os.path.join(prefix, "share/metainfo", f"{app_id}.metainfo.xml")
    if not os.path.isfile(path):
        return
    root = ET.parse(path).getroot()
    if root.tag != "component" or root.get("type") != "desktop-application":
        problem("metainfo: not a desktop-application component")
    if root.findtext("id", "").strip() != app_id:
        problem(f"metainfo: id {root.findtext('id')!r}, expected {app_id!r}")
    launchables = [(l.get("type"), (l.text or "").strip()) for l in root.findall("launchable")]
    if ("desktop-id", f"{app_id}.desktop") not in launchables:
        problem(f"metainfo: no desktop-id launchable {app_id}.desktop (found {launchables})")
    binaries = [(b.text or "").strip() for b in root.findall("provides/binary")]
    if "tavlo" not in binaries:
        problem("metainfo: does not provide the binary tavlo")
    for binary in binaries:
        if not os.path.isfile(os.path.join(prefix, "bin", binary)):
            problem(f"metainfo: provides binary {binary}, which is not installed in bin")
    if not root.findtext("project_license", "").strip():
        problem("metainfo: project_license is missing")
    descriptions = {paragraph.get(XML_LANG, ""): "".join(paragraph.itertext())
                    for paragraph in root.findall("description/p") if GUIDE_PATH in "".join(paragraph.itertext())}
    for language in ("", "ja"):
        if language not in descriptions:
            problem(f"metainfo: no description paragraph for language {language or 'untranslated'!r} names the guide "
                    f"{GUIDE_PATH}")
    if not os.path.isfile(os.path.join(prefix, GUIDE_FOLDER, "index.html")):
        problem(f"metainfo: names the guide {GUIDE_PATH}, which is not installed")
    names = texts(root, "name")
    summaries = texts(root, "summary")
    for language in ("", "ja"):
        if not summaries.get(language):
            problem(f"metainfo: no summary for language {language or 'untranslated'!r}")
    # The menu and the software centre should not call it two things.
    for language, key in (("", "Name"), ("ja", "Name[ja]")):
        if names.get(language) != entry.get(key):
            problem(f"metainfo: name {names.get(language)!r} differs from the desktop entry's {key} {entry.get(key)!r}")
    releases = root.findall("releases/release")
    if not releases:
        problem("metainfo: no releases")
    elif releases[0].get("version") != version:
        # Software centres show the first release as the installed version.
        problem(f"metainfo: the newest release is {releases[0].get('version')}, "
                f"the project is {version}: add a release entry")


def check_icons(prefix, app_id):
    for size in ICON_SIZES:
        relative = f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png"
        path = os.path.join(prefix, relative)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            head = f.read(33)
        if len(head) < 33 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
            problem(f"{relative}: not a PNG")
            continue
        length, = struct.unpack(">I", head[8:12])
        width, height = struct.unpack(">II", head[16:24])
        crc, = struct.unpack(">I", head[29:33])
        if length != 13 or zlib.crc32(head[12:29]) != crc:
            problem(f"{relative}: damaged PNG header")
        if (width, height) != (size, size):
            problem(f"{relative}: {width}x{height}, expected {size}x{size}")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    prefix, app_id, version, wm_class, guide_dir = sys.argv[1:]
    check_file_list(prefix, app_id, guide_dir)
    check_executables(prefix)
    entry = check_desktop_entry(prefix, app_id, wm_class)
    check_metainfo(prefix, app_id, version, entry)
    check_icons(prefix, app_id)
    for message in problems:
        print(f"check_tree: {message}", file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f"check_tree: {prefix}: {len(expected_files(app_id, guide_dir))} files as expected")


if __name__ == "__main__":
    main()
