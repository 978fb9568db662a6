#!/usr/bin/env bash
# The Win32 host against the real system, 32-bit: each window and each
# dialog reaches its own procedure and context, messages and paint
# structures cross whole, the file chooser gets the request every supported
# system accepts and returns paths of up to 127 bytes, and the program's
# code page 932 texts cross the wide calls as written (the checks are the
# host check program's). Run under the Japanese locale (ANSI code page 932),
# where the host must give exactly what the plain calls give, and again
# under en_US (code page 1252), 32- and 64-bit, where the Japanese must
# still arrive as written.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix host
export HOST_CHECK_CODE_PAGE=932
host_check "$E2E_TOOLS/host_check.exe"

# Prefixes are made under the Japanese locale only: the 64-bit one first.
e2e_template "$E2E_TEMPLATE64" win64 || exit 1
orbiton_wine_locale_en_us "$E2E_BUILD" || exit 1
export HOST_CHECK_CODE_PAGE=1252
e2e_prefix host-en
host_check "$E2E_TOOLS/host_check.exe" "en_US: "
e2e_prefix host-en64 win64
host_check "$E2E_ROOT/build/win64/e2e/host_check.exe" "en_US, 64-bit: "
e2e_finish
