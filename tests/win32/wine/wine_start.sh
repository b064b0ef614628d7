#!/usr/bin/env bash
# Prepares the Wine prefix PREFIX that the tests of the cross build run in
# and starts a persistent Wine server for it: wine_start.sh PREFIX.
#
# The server is started in a session of its own with every standard stream
# on /dev/null. A server that a test's wine started itself would inherit that
# test's output pipe, and CTest would wait for the pipe to close long after
# the test ended.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
# Console programs need no display, and a prefix made without one never
# shows its set-up windows.
unset DISPLAY WAYLAND_DISPLAY

# A server that an interrupted run left for this prefix would keep the
# next one from starting.
timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
if [[ ! -f $prefix/system.reg ]]; then
    mkdir -p "$prefix"
    timeout 180 wineboot -i </dev/null >/dev/null 2>&1
fi
# Wine draws the buttons of a window's caption with characters of its own
# Marlett font (a close box is an "r" in it), which Debian's fonts-wine holds
# but Wine here looks for only among the prefix's fonts.
if [[ -f /usr/share/wine/fonts/marlett.ttf ]]; then
    cp -u /usr/share/wine/fonts/marlett.ttf "$prefix/drive_c/windows/Fonts/"
fi
# The prefix's settings are written in one go: the fonts (fonts.reg), and
# Wine's null graphics driver, so that the dialogs of the tests are real
# windows with every message a display would give them, but none is drawn
# and the tests need no X server. A registry editor reads them in UTF-16.
settings=$prefix/tavlo-settings.reg
{
    cat "$(dirname "${BASH_SOURCE[0]}")/fonts.reg"
    printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\n"Graphics"="null"\n'
} | iconv -f UTF-8 -t UTF-16 >"$settings"
(cd "$prefix" && timeout 60 wine regedit /S tavlo-settings.reg </dev/null >/dev/null 2>&1)
# Wine's desktop process reads the graphics driver once, when the prefix's
# first program starts it, and lives as long as the server; the one the
# registry editor started may have read it before it was written, and would
# then create no window at all. So that server ends here, with its desktop,
# and the tests get a new one. Two servers for one prefix cannot run at once.
timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
setsid wineserver -p </dev/null >/dev/null 2>&1 &
# A first program makes sure a server is up before any test starts; had the
# persistent one lost a race, this one's own server would have /dev/null too.
timeout 60 wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics </dev/null >/dev/null 2>&1
