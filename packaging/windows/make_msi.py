#!/usr/bin/env python3
"""Builds the Windows Installer package with wixl (msitools):

    make_msi.py --files DIR --icon ICO --version X.Y.Z --output FILE.msi
                [--wixl WIXL]

DIR is the folder the portable zip holds (tavlo.exe, tavlo-trace.exe, the
README, examples/ and the guide in guide/); every file in it is installed
into "Program Files\\Tavlo Type RZ-7" with the same relative path. tavlo.exe,
when there is one, gets the Start-menu shortcut, and the guide's first page
one beside it. ICO is the application icon, for the shortcut and the list
of installed programs.

tavlo.wxs beside this script describes the product; this script writes the
fragment that lists the files (FILE.msi's name with -files.wxs), derives the
product code from the version and runs wixl. The product code is a name-based
UUID of the version under the upgrade code, so a version always gets the same
product code and two versions never share one.
"""

import argparse
import os
import re
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ET

WIX_NAMESPACE = "http://schemas.microsoft.com/wix/2006/wi"
TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tavlo.wxs")
APPLICATION = "tavlo.exe"
SHORTCUT_NAME = "Tavlo Type RZ-7"
SHORTCUT_DESCRIPTION = "Write and step through programs for a toy accumulator machine"
GUIDE = "guide/index.html"
GUIDE_SHORTCUT_NAME = "Tavlo Type RZ-7 の使い方"
# A short name of its own for the systems that want one; the long one is
# what the Start menu shows.
GUIDE_SHORTCUT_SHORT_NAME = "TAVLOGDE"
GUIDE_SHORTCUT_DESCRIPTION = "利用の手引き"
# wixl 0.101 cannot write a text that is not ASCII (it crashes, or leaves the
# text out): the guide's shortcut is written with these placeholders and
# given its Japanese name and description afterwards (japanese_texts).
NAME_PLACEHOLDER = "GuideShortcutName"
DESCRIPTION_PLACEHOLDER = "GuideShortcutDescription"
# The database's code page, in which Windows Installer stores and reads its
# texts: Japanese needs the Japanese one.
JAPANESE_CODEPAGE = 932
# The longest identifier a Windows Installer table key may be.
MAX_IDENTIFIER = 72


class Failure(Exception):
    pass


def upgrade_code():
    product = ET.parse(TEMPLATE).getroot().find("{%s}Product" % WIX_NAMESPACE)
    if product is None or not product.get("UpgradeCode"):
        raise Failure("%s has no Product with an UpgradeCode" % TEMPLATE)
    return uuid.UUID(product.get("UpgradeCode"))


def product_code(version):
    return str(uuid.uuid5(upgrade_code(), "Tavlo Type RZ-7 " + version)).upper()


def check_version(version):
    # ProductVersion is major.minor.build with these limits; Windows
    # Installer compares only these three fields.
    match = re.fullmatch(r"(\d+)\.(\d+)\.(\d+)", version)
    if not match:
        raise Failure("version %r is not major.minor.build" % version)
    major, minor, build = (int(part) for part in match.groups())
    if major > 255 or minor > 255 or build > 65535:
        raise Failure("version %s is beyond 255.255.65535" % version)


def identifier(prefix, relative, taken):
    """A table key for a file or folder: letters, digits, underscores and
    periods, unique within the package."""
    name = prefix + re.sub(r"[^A-Za-z0-9_.]", "_", relative.replace(os.sep, "/"))
    if len(name) > MAX_IDENTIFIER:
        raise Failure("%s: the name is too long for a package identifier" % relative)
    if name in taken:
        raise Failure("%s and %s would get the same identifier %s"
                      % (taken[name], relative, name))
    taken[name] = relative
    return name


def files_fragment(files_dir, work_dir):
    """The Fragment with the DirectoryRef INSTALLDIR holding one component
    per file, and the component group ProgramFiles naming them all."""
    wix = ET.Element("Wix", xmlns=WIX_NAMESPACE)
    fragment = ET.SubElement(wix, "Fragment")
    root = ET.SubElement(fragment, "DirectoryRef", Id="INSTALLDIR")
    group = ET.SubElement(fragment, "ComponentGroup", Id="ProgramFiles")
    taken = {}
    count = 0

    def add_folder(element, folder, relative_folder):
        nonlocal count
        entries = sorted(os.listdir(folder))
        for name in entries:
            path = os.path.join(folder, name)
            relative = os.path.join(relative_folder, name) if relative_folder else name
            if os.path.isdir(path):
                child = ET.SubElement(element, "Directory",
                                      Id=identifier("dir_", relative, taken), Name=name)
                add_folder(child, path, relative)
                continue
            if not os.path.isfile(path):
                raise Failure("%s is neither a file nor a folder" % path)
            component_id = identifier("cmp_", relative, taken)
            file_id = identifier("file_", relative, taken)
            # Win64: a component of a 64-bit package; its files go to the
            # 64-bit Program Files and any registry entry to the 64-bit view.
            component = ET.SubElement(element, "Component", Id=component_id,
                                      Guid="*", Win64="yes")
            # wixl finds sources relative to the folder it runs in.
            entry = ET.SubElement(component, "File", Id=file_id, Name=name,
                                  Source=os.path.relpath(path, work_dir), KeyPath="yes")
            if relative == APPLICATION:
                # Not advertised: the shortcut starts the program directly,
                # so starting it never makes Windows Installer check or
                # repair the installation first. Its working folder is the
                # installation, where the examples are.
                ET.SubElement(entry, "Shortcut", Id="StartMenuShortcut",
                              Directory="ProgramMenuFolder", Name=SHORTCUT_NAME,
                              Description=SHORTCUT_DESCRIPTION,
                              Target="[#%s]" % file_id, WorkingDirectory="INSTALLDIR",
                              Icon="tavlo.ico", IconIndex="0", Advertise="no")
            if relative.replace(os.sep, "/") == GUIDE:
                # The page opens in the system's browser, as any HTML file
                # from the Start menu does.
                ET.SubElement(entry, "Shortcut", Id="GuideShortcut",
                              Directory="ProgramMenuFolder", Name=NAME_PLACEHOLDER,
                              Description=DESCRIPTION_PLACEHOLDER,
                              Target="[#%s]" % file_id, WorkingDirectory="INSTALLDIR",
                              Advertise="no")
            ET.SubElement(group, "ComponentRef", Id=component_id)
            count += 1

    add_folder(root, files_dir, "")
    if count == 0:
        raise Failure("%s holds no files" % files_dir)
    ET.indent(wix)
    return ET.tostring(wix, encoding="unicode")


def japanese_texts(msi, tools, work_dir):
    """Gives the guide's shortcut its Japanese name and description: the
    database is switched to the Japanese code page, and the Shortcut table
    is exported, its placeholders replaced and imported again with
    msitools' msiinfo and msibuild, which read and write tables as UTF-8
    text and store them in the database's code page."""
    exported = subprocess.run([tools["msiinfo"], "export", msi, "Shortcut"], capture_output=True, check=True).stdout
    table = exported.decode("utf-8")
    if NAME_PLACEHOLDER not in table:
        return
    table = table.replace("\t%s\t" % NAME_PLACEHOLDER,
                          "\t%s|%s\t" % (GUIDE_SHORTCUT_SHORT_NAME, GUIDE_SHORTCUT_NAME))
    table = table.replace("\t%s\t" % DESCRIPTION_PLACEHOLDER, "\t%s\t" % GUIDE_SHORTCUT_DESCRIPTION)
    # msibuild names a table after its file.
    folder = os.path.join(work_dir, os.path.basename(msi) + ".tables")
    os.makedirs(folder, exist_ok=True)
    codepage = os.path.join(folder, "_ForceCodepage.idt")
    with open(codepage, "wb") as f:
        f.write(b"\r\n\r\n%d\t_ForceCodepage\r\n" % JAPANESE_CODEPAGE)
    shortcuts = os.path.join(folder, "Shortcut.idt")
    with open(shortcuts, "wb") as f:
        f.write(table.encode("utf-8"))
    for idt in (codepage, shortcuts):
        result = subprocess.run([tools["msibuild"], msi, "-i", idt], capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure("msibuild could not import %s (exit %d): %s"
                          % (os.path.basename(idt), result.returncode, result.stderr.strip()))


def build(args):
    check_version(args.version)
    output = os.path.abspath(args.output)
    work_dir = os.path.dirname(output)
    files_dir = os.path.abspath(args.files)
    if not os.path.isdir(files_dir):
        raise Failure("%s is not a folder" % files_dir)
    stem = os.path.splitext(output)[0]
    fragment = stem + "-files.wxs"
    with open(fragment, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n')
        f.write(files_fragment(files_dir, work_dir))
        f.write("\n")

    partial = output + ".part"
    command = [args.wixl, "--arch", "x64",
               "-D", "Version=" + args.version,
               "-D", "ProductCode=" + product_code(args.version),
               "-D", "IconFile=" + os.path.relpath(os.path.abspath(args.icon), work_dir),
               "--output", partial, TEMPLATE, fragment]
    result = subprocess.run(command, cwd=work_dir, capture_output=True, text=True)
    # wixl says "unimplemented" for every shortcut that is not advertised,
    # yet writes it in full (target, folder, icon); the package test checks
    # the Shortcut table. Everything else it says is passed on.
    for line in result.stderr.splitlines():
        if not line.endswith("unimplemented") and line.strip():
            print(line, file=sys.stderr)
    sys.stdout.write(result.stdout)
    if result.returncode != 0:
        if os.path.exists(partial):
            os.remove(partial)
        raise Failure("wixl failed (exit %d)" % result.returncode)
    tools_dir = os.path.dirname(os.path.abspath(args.wixl)) if os.sep in args.wixl else ""
    tools = {tool: os.path.join(tools_dir, tool) if tools_dir else tool for tool in ("msiinfo", "msibuild")}
    try:
        japanese_texts(partial, tools, work_dir)
    except (subprocess.CalledProcessError, Failure) as error:
        os.remove(partial)
        raise Failure(str(error))
    # Renamed only when whole, so an interrupted build never leaves a
    # package that looks finished.
    os.replace(partial, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--files", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--wixl", default="wixl")
    args = parser.parse_args()
    try:
        build(args)
    except (Failure, OSError) as error:
        print("make_msi: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
