#!/usr/bin/env bash
# The Win32 host against the real system, 32-bit: each window and each
# dialog reaches its own procedure and context, messages and paint
# structures cross whole, the file chooser gets the request every supported
# system accepts and returns paths of up to 127 characters (the checks are
# the host check program's).
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix host
host_check "$E2E_TOOLS/host_check.exe"
e2e_finish
