#!/usr/bin/env bash
# Stops the Wine server of PREFIX that wine_start.sh started: wine_stop.sh PREFIX.
set -euo pipefail
export WINEPREFIX=$1
timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
