#!/usr/bin/env python3
"""Checks the Windows packages without running them:

    check_packages.py msi MSI --icon ICO --examples DIR --guide GUIDE --version V [--app] [--objdump OBJDUMP]
    check_packages.py zip ZIP --examples DIR --guide GUIDE --version V [--app] [--objdump OBJDUMP]

The files both must hold are worked out here from the sources, not from the
folder the build staged: tavlo.exe (with --app, once the build makes it),
tavlo-trace.exe, README.txt, every example of DIR and, in guide/, every
file of the guide's page set GUIDE as the build made it, byte for byte.

msi: reads the package's tables with msiinfo and its files with msiextract:
the product's name, version and the upgrade code that must never change, a
per-machine 64-bit package, the folder under Program Files, one 64-bit
component per file, the Start-menu shortcut to tavlo.exe with the icon (and
none without the application) and the one beside it, named in Japanese,
to the guide's first page, the application's icon ICO for the shortcut
and the list of installed programs,
and the major upgrade: an older version removed before the files go in, a
newer one refusing the install.

zip: one folder tavlo-V-windows-x64 holding exactly those files.

Both: the executables are 64-bit PE files without debugging information;
the README is UTF-8 with a byte order mark and CR LF line breaks, in
Japanese and English, and names the version.

Prints every problem and exits 1 if there was any.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# The product's identity for Windows Installer. A package with another
# upgrade code is another product to Windows: it would install beside the
# old version instead of replacing it, and deployment tools would not know
# it. It was generated once, for the first release, and stays.
UPGRADE_CODE = "{A5137BFC-A772-4B47-8A9C-1D7A116CD70D}"
PRODUCT_NAME = "Tavlo Type RZ-7"
GUIDE_SHORTCUT_NAME = "Tavlo Type RZ-7 の使い方"
INSTALL_FOLDER = "Tavlo Type RZ-7"
ICON = "tavlo.ico"
GUID = re.compile(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}")
# Component attribute bit for a 64-bit component.
COMPONENT_64BIT = 256
# Upgrade table attribute bits.
UPGRADE_ONLY_DETECT = 2
UPGRADE_VERSION_MIN_INCLUSIVE = 256
UPGRADE_VERSION_MAX_INCLUSIVE = 512

problems = []


def problem(message):
    problems.append(message)


def expected_files(args):
    """{relative path with '/': expected bytes, or None for an executable}."""
    files = {"tavlo-trace.exe": None, "tavlo-check.exe": None, "README.txt": None}
    if args.app:
        files["tavlo.exe"] = None
    for name in sorted(os.listdir(args.examples)):
        with open(os.path.join(args.examples, name), "rb") as f:
            files["examples/" + name] = f.read()
    for folder, _, names in os.walk(args.guide):
        for name in names:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                files["guide/" + os.path.relpath(full, args.guide).replace(os.sep, "/")] = f.read()
    return files


def check_executable(name, data, objdump):
    # A PE file: the MZ header points to "PE\0\0", followed by the machine.
    if data[:2] != b"MZ" or len(data) < 64:
        problem(f"{name}: not a Windows executable")
        return
    pe = int.from_bytes(data[60:64], "little")
    if data[pe:pe + 4] != b"PE\0\0" or int.from_bytes(data[pe + 4:pe + 6], "little") != 0x8664:
        problem(f"{name}: not a 64-bit (x86-64) Windows executable")
    if objdump:
        with tempfile.NamedTemporaryFile(suffix=".exe") as f:
            f.write(data)
            f.flush()
            sections = subprocess.run([objdump, "-h", f.name], capture_output=True,
                                      text=True, check=True).stdout
        if ".debug_" in sections:
            problem(f"{name}: still has debugging information")


def check_readme(name, data, version):
    if not data.startswith(b"\xef\xbb\xbf"):
        problem(f"{name}: no UTF-8 byte order mark (older Notepads would read it as ANSI)")
    if re.search(rb"(?<!\r)\n", data):
        problem(f"{name}: has line breaks that are not CR LF")
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        problem(f"{name}: not UTF-8: {error}")
        return
    for needed in (version, "日本語", "English", "tavlo-trace", "examples"):
        if needed not in text:
            problem(f"{name}: does not mention {needed!r}")


def check_contents(found, args):
    """found: {relative path: bytes} as the package holds them."""
    expected = expected_files(args)
    for path in sorted(set(expected) - set(found)):
        problem(f"missing: {path}")
    for path in sorted(set(found) - set(expected)):
        problem(f"not expected in the package: {path}")
    for path in sorted(set(expected) & set(found)):
        if path.endswith(".exe"):
            check_executable(path, found[path], args.objdump)
        elif path == "README.txt":
            check_readme(path, found[path], args.version)
        elif found[path] != expected[path]:
            problem(f"{path}: differs from the source")


# ---------------------------------------------------------------------------

def msi_table(msi, table, scratch):
    """The rows of a table as dicts, or [] when the package has no such table.
    msiinfo writes the streams of a table's binary columns to files named
    after the table and the row in the folder it runs in: SCRATCH."""
    result = subprocess.run(["msiinfo", "export", os.path.abspath(msi), table],
                            capture_output=True, cwd=scratch)
    if result.returncode != 0:
        return []
    lines = result.stdout.decode("utf-8").split("\r\n")
    columns = lines[0].split("\t")
    # The column names, their types, then the table's name and keys.
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def one(rows, what):
    if len(rows) != 1:
        problem(f"{what}: {len(rows)} rows, expected one")
        return None
    return rows[0]


def check_msi(args):
    with tempfile.TemporaryDirectory() as scratch:
        check_msi_in(args, scratch)


def check_msi_in(args, scratch):
    msi = args.package

    def rows(name):
        return msi_table(msi, name, scratch)

    listing = subprocess.run(["msiinfo", "tables", msi], capture_output=True, text=True)
    if listing.returncode != 0:
        problem(f"msiinfo cannot read {msi}: {listing.stderr.strip()}")
        return
    tables = set(listing.stdout.split())
    for table in ("Property", "Directory", "Component", "File", "Feature", "FeatureComponents",
                  "Media", "Icon", "Upgrade", "LaunchCondition", "InstallExecuteSequence"):
        if table not in tables:
            problem(f"no {table} table")

    summary = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True).stdout
    template = re.search(r"^Template: (.*)$", summary, re.MULTILINE)
    if not template or not template.group(1).startswith("x64;"):
        problem(f"summary Template {template.group(1) if template else None!r}: not a 64-bit package")

    properties = {row["Property"]: row["Value"] for row in rows("Property")}
    for name, value in (("ProductName", PRODUCT_NAME), ("ProductVersion", args.version),
                        ("UpgradeCode", UPGRADE_CODE), ("Manufacturer", "Tavlo developers"),
                        ("ALLUSERS", "1"), ("ARPPRODUCTICON", ICON), ("ARPNOMODIFY", "1")):
        if properties.get(name) != value:
            problem(f"Property {name} is {properties.get(name)!r}, expected {value!r}")
    product_code = properties.get("ProductCode", "")
    if not GUID.fullmatch(product_code) or product_code == UPGRADE_CODE:
        problem(f"ProductCode {product_code!r} is not a product code of its own")

    if [row["Name"] for row in rows("Icon")] != [ICON]:
        problem(f"the Icon table does not hold exactly {ICON}")
    else:
        with open(args.icon, "rb") as f:
            expected_icon = f.read()
        with open(os.path.join(scratch, "Icon", "Icon." + ICON), "rb") as f:
            if f.read() != expected_icon:
                problem(f"the package's {ICON} is not the application's icon {args.icon}")

    directories = {row["Directory"]: row for row in rows("Directory")}

    def parent_and_name(directory):
        row = directories.get(directory)
        return (row["Directory_Parent"], row["DefaultDir"]) if row else (None, None)

    if parent_and_name("ProgramFiles64Folder")[0] != "TARGETDIR":
        problem("ProgramFiles64Folder is not a root folder")
    if parent_and_name("INSTALLDIR") != ("ProgramFiles64Folder", INSTALL_FOLDER):
        problem(f"INSTALLDIR is {parent_and_name('INSTALLDIR')}, expected "
                f"{INSTALL_FOLDER!r} in ProgramFiles64Folder")

    def folder_path(directory):
        """The path of a folder below INSTALLDIR, '' for INSTALLDIR itself."""
        parts = []
        while directory != "INSTALLDIR":
            parent, name = parent_and_name(directory)
            if parent is None:
                return None
            parts.insert(0, name)
            directory = parent
        return "/".join(parts)

    components = {row["Component"]: row for row in rows("Component")}
    in_feature = {row["Component_"] for row in rows("FeatureComponents")}
    files = rows("File")
    paths = {}
    for row in files:
        component = components.get(row["Component_"])
        if component is None:
            problem(f"File {row['File']}: no component {row['Component_']}")
            continue
        folder = folder_path(component["Directory_"])
        if folder is None:
            problem(f"File {row['File']}: not installed below INSTALLDIR")
            continue
        path = (folder + "/" if folder else "") + row["FileName"]
        paths[path] = row
        if component["KeyPath"] != row["File"]:
            problem(f"{path}: its component's key path is {component['KeyPath']!r}")
        if not GUID.fullmatch(component["ComponentId"]):
            problem(f"{path}: component GUID {component['ComponentId']!r}")
        if not int(component["Attributes"]) & COMPONENT_64BIT:
            problem(f"{path}: the component is not marked 64-bit")
        if row["Component_"] not in in_feature:
            problem(f"{path}: its component is in no feature, so it is never installed")
    if len({c["ComponentId"] for c in components.values()}) != len(components):
        problem("two components share a GUID")

    shortcuts = rows("Shortcut")
    # The guide's, beside the application's (the Start menu lists both):
    # its name in Japanese, which needs the database's Japanese code page.
    guide_shortcuts = [row for row in shortcuts if row["Shortcut"] == "GuideShortcut"]
    shortcuts = [row for row in shortcuts if row["Shortcut"] != "GuideShortcut"]
    guide = one(guide_shortcuts, "the guide's Shortcut")
    page = paths.get("guide/index.html")
    if guide and page:
        name = guide.get("Name", "").split("|")[-1]
        want = {"Directory_": "ProgramMenuFolder", "Target": f"[#{page['File']}]",
                "Component_": page["Component_"], "WkDir": "INSTALLDIR"}
        for column, value in want.items():
            if guide.get(column) != value:
                problem(f"the guide's Shortcut {column} is {guide.get(column)!r}, expected {value!r}")
        if name != GUIDE_SHORTCUT_NAME:
            problem(f"the guide's shortcut is called {name!r}, expected {GUIDE_SHORTCUT_NAME!r}")
    codepage = subprocess.run(["msiinfo", "export", os.path.abspath(msi), "_ForceCodepage"],
                              capture_output=True, cwd=scratch).stdout.split()
    if not codepage or codepage[0] != b"932":
        problem(f"the database's code page is {codepage[:1]}, expected 932 for the Japanese shortcut")
    if args.app:
        shortcut = one(shortcuts, "Shortcut")
        app = paths.get("tavlo.exe")
        if shortcut and app:
            want = {"Directory_": "ProgramMenuFolder", "Name": PRODUCT_NAME,
                    "Target": f"[#{app['File']}]", "Component_": app["Component_"],
                    "Icon_": ICON, "WkDir": "INSTALLDIR"}
            for column, value in want.items():
                if shortcut.get(column) != value:
                    problem(f"Shortcut {column} is {shortcut.get(column)!r}, expected {value!r}")
            if parent_and_name("ProgramMenuFolder")[0] != "TARGETDIR":
                problem("ProgramMenuFolder is not a root folder")
    elif shortcuts:
        problem(f"a shortcut without the application: {shortcuts}")

    # The major upgrade: older versions of this product found and removed,
    # a newer one found and refused by the launch condition.
    upgrades = [row for row in rows("Upgrade") if row["UpgradeCode"] == UPGRADE_CODE]
    older = [row for row in upgrades if row["VersionMax"] == args.version
             and not int(row["Attributes"]) & (UPGRADE_ONLY_DETECT | UPGRADE_VERSION_MAX_INCLUSIVE)]
    newer = [row for row in upgrades if row["VersionMin"] == args.version
             and int(row["Attributes"]) & UPGRADE_ONLY_DETECT]
    older = one(older, "Upgrade rows that remove older versions")
    newer = one(newer, "Upgrade rows that detect newer versions")
    conditions = [row["Condition"] for row in rows("LaunchCondition")]
    if newer and f"NOT {newer['ActionProperty']}" not in conditions:
        problem(f"no launch condition refuses a newer version (conditions: {conditions})")
    if older and older["ActionProperty"] not in properties.get("SecureCustomProperties", "").split(";"):
        problem("the upgrade property is not secure, so a per-machine install would not see it")
    sequence = {row["Action"]: int(row["Sequence"]) for row in rows("InstallExecuteSequence")}
    order = ["FindRelatedProducts", "InstallValidate", "RemoveExistingProducts", "InstallInitialize",
             "InstallFiles"] + (["CreateShortcuts"] if args.app else [])
    missing = [action for action in order if action not in sequence]
    if missing:
        problem(f"InstallExecuteSequence lacks {missing}")
    elif [sequence[action] for action in order] != sorted(sequence[action] for action in order):
        problem(f"InstallExecuteSequence is not in the order {order}")

    # The files as Windows Installer would unpack them.
    extracted = os.path.join(scratch, "extracted")
    subprocess.run(["msiextract", "-C", extracted, msi], capture_output=True, check=True)
    top = os.path.join(extracted, INSTALL_FOLDER)
    found = {}
    for folder, _, names in os.walk(top):
        for name in names:
            full = os.path.join(folder, name)
            with open(full, "rb") as f:
                found[os.path.relpath(full, top).replace(os.sep, "/")] = f.read()
    if set(os.listdir(extracted)) != {INSTALL_FOLDER}:
        problem(f"msiextract gave {sorted(os.listdir(extracted))}, expected only {INSTALL_FOLDER!r}")
    for path, row in paths.items():
        if path in found and int(row["FileSize"]) != len(found[path]):
            problem(f"{path}: the File table says {row['FileSize']} bytes, the cabinet holds {len(found[path])}")
    if set(paths) != set(found):
        problem(f"the File table ({sorted(paths)}) and the cabinet ({sorted(found)}) differ")
    check_contents(found, args)


def check_zip(args):
    top = f"tavlo-{args.version}-windows-x64"
    expected_name = top + ".zip"
    if os.path.basename(args.package) != expected_name:
        problem(f"the zip is called {os.path.basename(args.package)}, expected {expected_name}")
    found = {}
    with zipfile.ZipFile(args.package) as archive:
        if archive.testzip() is not None:
            problem(f"damaged member {archive.testzip()}")
        for info in archive.infolist():
            if not info.filename.startswith(top + "/"):
                problem(f"{info.filename}: outside the folder {top}/")
                continue
            if info.is_dir():
                continue
            found[info.filename[len(top) + 1:]] = archive.read(info)
    check_contents(found, args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=("msi", "zip"))
    parser.add_argument("package")
    parser.add_argument("--examples", required=True)
    parser.add_argument("--guide", required=True, help="the guide's page set, which both packages hold in guide/")
    parser.add_argument("--version", required=True)
    parser.add_argument("--app", action="store_true")
    parser.add_argument("--icon", help="the application's icon, which the MSI must carry")
    parser.add_argument("--objdump")
    args = parser.parse_args()
    if args.kind == "msi":
        if not args.icon:
            parser.error("msi needs --icon")
        for tool in ("msiinfo", "msiextract"):
            if shutil.which(tool) is None:
                sys.exit(f"check_packages: {tool} is missing; install the Debian package msitools "
                         "(scripts/build-windows does)")
        check_msi(args)
    else:
        check_zip(args)
    for message in problems:
        print(f"check_packages: {message}", file=sys.stderr)
    if problems:
        return 1
    print(f"check_packages: {args.package}: as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
