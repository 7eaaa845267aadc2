#!/usr/bin/env bash
# Runs one Windows program under Wine as the tests do: wine-run.sh prog.exe args...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
require_win32_programs "$1"
exec "$OSTRAK_WINE" "$@"
