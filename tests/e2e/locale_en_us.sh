#!/usr/bin/env bash
# The program on a system whose ANSI code page is not 932: under en_US
# (code page 1252), 32- and 64-bit, everything it shows reads back in wide
# form as its own Japanese (the texts of the setup menu and the four setup
# dialogs, every label of the assignment lists, the field captions, the
# file chooser's title and filters, the confirmation box), and everything
# it stores is the same code page 932 text as under ja_JP: the first-run
# preset, Japanese typed into a parameter, a path with Japanese folder
# names picked with 参照; the registry after the first run and after each
# dialog's OK is byte for byte the golden ja_JP export (registry_golden.sh
# makes the same steps under ja_JP). Those programs then run, and a window
# with a Japanese title is matched by code 4. A shorter pass under de_DE
# (code page 1252 too) checks the first run and the setup menu.
#
# The dialogs are found by their owners, not their captions, and every
# Japanese text goes through the probe's w- commands, which take wide
# arguments and print UTF-8: the probe's ANSI commands would see the
# texts through code page 1252 themselves.
#
# E2E_LOCALE_UNDER_TEST=ja_JP E2E_ACP_UNDER_TEST=932 runs the en_US part
# under ja_JP instead: the check of the checks, which the program must pass
# there whatever its host calls.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

locale=${E2E_LOCALE_UNDER_TEST:-en_US}
acp=${E2E_ACP_UNDER_TEST:-1252}
# The check of the checks keeps its pictures and exports apart.
[[ $locale == en_US ]] || E2E_ARTIFACTS+=-$locale

exe32=$ORBITON_EXE
exe64=${ORBITON_EXE64:-$E2E_ROOT/build/win64/orbiton.exe}
rc_file=$E2E_ROOT/res/orbiton.rc

e2e_setup

# --- the program's Japanese, from its sources ---------------------------

# template_texts ID: the texts of dialog template ID in res/orbiton.rc, its
# caption first ("caption<TAB>TEXT"), then "ID<TAB>TEXT" for each control
# written with a text, in template (and so tab) order. The "Static"
# placeholders, which the program replaces, are left out.
template_texts() {
  awk -v id="$1" '
    $1 == id && $2 == "DIALOG" { inside = 1; next }
    inside && /^END/ { exit }
    inside && $1 == "CAPTION" { match($0, /"[^"]*"/); print "caption\t" substr($0, RSTART + 1, RLENGTH - 2) }
    inside && /^    [A-Z]+ +"/ {
      match($0, /"[^"]*"/); text = substr($0, RSTART + 1, RLENGTH - 2)
      rest = substr($0, RSTART + RLENGTH); sub(/^, */, "", rest); split(rest, f, ",")
      if (text != "Static") print f[1] "\t" text
    }' "$rc_file"
}

# offered_actions: "CODE<TAB>LABEL" of each action the assignment lists
# offer on Windows NT, in their order: the rows of action_codes.inc, the
# Japanese label being the first text of a row.
offered_actions() {
  sed -nE 's/^ORBITON_ACTION\(([0-9]+), *[A-Za-z]+, *(Both|WindowsNT), *"([^"]*)".*$/\1\t\3/p' \
    "$E2E_ROOT/src/actions/action_codes.inc"
}
mapfile -t actions < <(offered_actions)
labels=$(printf '%s\n' "${actions[@]}" | cut -f2)
# position_of CODE: the list position of the action with this code.
position_of() { printf '%s\n' "${actions[@]}" | awk -F'\t' -v c="$1" '$1 == c { print NR - 1 }'; }

# --- reading the program back ------------------------------------------

# shown_texts DIALOG: `caption TEXT` and `ID TEXT` of the dialog's buttons
# and static texts, in tab order, as the wide calls read them.
shown_texts() {
  wprobe w-controls "$1" | awk -F'\t' '
    $1 == "caption" { print "caption\t" $2 }
    $1 == "control" && ($3 == "Button" || $3 == "Static") { print $2 "\t" $5 }'
}

# check_template LABEL WHAT DIALOG ID: each text of template ID equals the
# text the dialog shows in the same place, one check per text. The k-th
# control of an ID (static texts share -1) is compared with the k-th one.
check_template() {
  local label=$1 what=$2 dialog=$3 id=$4 line want key text
  local -A shown=() seen=()
  local -a order=()
  while IFS=$'\t' read -r key text; do
    seen[$key]=$((${seen[$key]:-0} + 1))
    shown[$key.${seen[$key]}]=$text
  done < <(shown_texts "$dialog")
  seen=()
  while IFS=$'\t' read -r key want; do
    seen[$key]=$((${seen[$key]:-0} + 1))
    order+=("$key.${seen[$key]}")
    check_eq "$label: $what: $key shows \"$want\"" "$want" "${shown[$key.${seen[$key]}]-<none>}"
  done < <(template_texts "$id")
  ((${#order[@]})) || fail "$label: $what: template $id has texts"
}

# owned DIALOG_OWNER: the dialog it owns, waited for.
owned() { wprobe owned-dialog "$1" 5000; }
# open_owned OWNER BUTTON: clicks a button that opens a modal dialog and
# prints that dialog's handle.
open_owned() {
  probe click "$1" "$2" 100 >/dev/null
  owned "$1"
}
# item_texts DIALOG ID: the items of a list, without the selection line.
item_texts() { wprobe w-items "$1" "$2" | tail -n +2; }
field_text() { wprobe w-controls "$1" | awk -F'\t' -v id="$2" '$1 == "control" && $2 == id { print $5 }'; }
# drawn_right PICTURE DIALOG ID TEXT [SKIP]: the control holds TEXT and
# PICTURE shows it in glyphs of their own, not one box repeated (see
# shows_glyphs); other glyphs than the text's are the texts' checks' to see.
drawn_right() { [[ $(field_text "$2" "$3") == "$4" ]] && shows_glyphs "$1" "$2" "$3" "${5:-0}"; }
# gone WINDOW: the window is destroyed within 3 s.
gone() { wait_until 3 ! probe state "$1" >/dev/null 2>&1; }
first_run_done() { [[ $(reg_value ORBITON iniset) == 1 ]]; }

# answer_box LABEL WANT: the confirmation box the last drawing opened is
# titled 確認 and asks WANT (its line feeds written "\n"); OK is pressed.
# Fails when no box came up.
box_opens() { BOX=$(wprobe owned-dialog "$ORBITON_PANEL" 5000); }
answer_box() {
  local label=$1 want=$2
  BOX=
  check_drawn "$label: the circle opens the confirmation box" box_opens
  [[ -n $BOX ]] || return 1
  check_eq "$label: the box's caption is 確認" 確認 "$(wprobe w-title "$BOX")"
  check_eq "$label: the box asks \"${want//\\n/ }\"" "$want" \
    "$(wprobe w-controls "$BOX" | awk -F'\t' '$1 == "control" && $3 == "Static" && $5 != "" { print $5 }')"
  probe click "$BOX" 1 >/dev/null
  wait_until 5 ! wprobe w-title "$BOX" >/dev/null 2>&1
}
marker_lines() { wc -l <"$E2E_MARKERS"; }
ran_once_more() { [[ $(marker_lines) -gt $1 ]]; }

# --- the steps -------------------------------------------------------------

# en_steps LABEL: under the current locale, in the current prefix, with
# $ORBITON_EXE: a first run, the dialogs as registry_golden.sh goes through
# them, then the file chooser and the actions.
en_steps() {
  local label=$1 cx cy menu dialog assign sens chooser program before list same
  check_eq "$label: the ANSI code page is $acp" "$acp" "$(wprobe acp | cut -d' ' -f1)"
  check "$label: the panel appears on a first run" start_orbiton
  check "$label: the first run marks the installation" wait_until 10 first_run_done
  check_eq "$label: the preset \"4,プログラム マネージャ\" is stored as its code page 932 bytes" \
    "$(cp932_hex '4,プログラム マネージャ')" "$(reg_cp932 D2R D0)"
  golden_export first-run "$label"
  read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"

  click_setup "$cx" "$cy"
  menu=$(probe dialog Setup 5000) || fail "$label: SETUP opens the menu"
  check_template "$label" "the setup menu" "$menu" 103

  # The general settings, changed as in registry_golden.sh.
  dialog=$(open_owned "$menu" 1006) || fail "$label: the general settings open"
  check_template "$label" "the general settings" "$dialog" 109
  probe click "$dialog" 1018 >/dev/null
  probe click "$dialog" 1020 >/dev/null
  probe set-text "$dialog" 5002 2500
  probe set-text "$dialog" 5006 45
  probe click "$dialog" 1 >/dev/null
  check "$label: OK closes the general settings" gone "$dialog"
  golden_export general "$label"

  # The assignment of 右ボタン＋左回り: its texts, its lists, its captions.
  assign=$(open_owned "$menu" 1014) || fail "$label: the gesture assignment opens"
  check_template "$label" "the gesture assignment" "$assign" 104
  list=$(item_texts "$assign" 5001)
  local i=0 want got
  while IFS= read -r want; do
    got=$(sed -n "$((i + 1))p" <<<"$list")
    check_eq "$label: list label $i is \"$want\"" "$want" "$got"
    i=$((i + 1))
  done <<<"$labels"
  check_eq "$label: the list holds the ${#actions[@]} actions" "${#actions[@]}" "$(grep -c '' <<<"$list")"
  same=yes
  for id in 5005 5009 5013 5017; do
    [[ $(item_texts "$assign" $id) == "$list" ]] || same="no: $id differs"
  done
  check_eq "$label: the four quadrant lists hold the same labels" yes "$same"
  program=$(position_of 1)
  for pair in "4 ｳｲﾝﾄﾞｳ名(ｷｬﾌﾟｼｮﾝ名)" "18 ｺﾝﾄﾛｰﾙﾊﾟﾈﾙのｱｲｺﾝ番号" "1 ファイル名"; do
    probe select "$assign" 5001 "$(position_of "${pair%% *}")"
    check_eq "$label: code ${pair%% *}: the field's caption is ${pair#* }" "${pair#* }" "$(field_text "$assign" 5003)"
  done
  wprobe w-set-text "$assign" 5002 'C:\e2e\marker.exe 日本語の引数 ソ表'
  check_eq "$label: the field shows the Japanese typed into it" 'C:\e2e\marker.exe 日本語の引数 ソ表' \
    "$(field_text "$assign" 5002)"
  screenshot "assign-$locale-$label"
  check "$label: the screenshot shows the caption ファイル名 in glyphs, not boxes" \
    drawn_right "$E2E_ARTIFACTS/assign-$locale-$label.png" "$assign" 5003 ファイル名
  probe click "$assign" 1018 >/dev/null
  probe select "$assign" 5005 "$program"
  wprobe w-set-text "$assign" 5006 'C:\e2e\marker.exe ソ表 左上'
  probe select "$assign" 5009 "$(position_of 4)"
  wprobe w-set-text "$assign" 5010 '(無題) - メモ帳'
  probe select "$assign" 5017 "$program"
  wprobe w-set-text "$assign" 5018 'C:\e2e\ﾏｰｶｰ\marker.exe 右下'
  probe click "$assign" 1 >/dev/null
  check "$label: OK closes the gesture assignment" gone "$assign"
  check_eq "$label: the Japanese parameter is stored as its code page 932 bytes" \
    "$(cp932_hex '1,C:\e2e\marker.exe 日本語の引数 ソ表')" "$(reg_cp932 D1L D0)"
  golden_export assign "$label"

  # The sensitivity, from the assignment of 右回り.
  assign=$(open_owned "$menu" 1007) || fail "$label: the assignment of 右回り opens"
  sens=$(open_owned "$assign" 1025) || fail "$label: the sensitivity opens"
  check_template "$label" "the sensitivity" "$sens" 114
  screenshot "sensitivity-$locale-$label"
  check "$label: the screenshot shows ２周で動作 in glyphs, not boxes" \
    drawn_right "$E2E_ARTIFACTS/sensitivity-$locale-$label.png" "$sens" 1021 ２周で動作 20
  probe click "$sens" 1021 >/dev/null
  probe click "$sens" 1 >/dev/null
  check "$label: OK closes the sensitivity" gone "$sens"
  golden_export sensitivity "$label"
  probe click "$assign" 2 >/dev/null

  # 参照 in the assignment of 左回り: a program in a folder with a
  # Japanese name.
  assign=$(open_owned "$menu" 1012) || fail "$label: the assignment of 左回り opens"
  probe select "$assign" 5001 "$program"
  chooser=$(open_owned "$assign" 5000) || fail "$label: 参照 opens the file chooser"
  check_eq "$label: the chooser's title is ファイル選択" ファイル選択 "$(wprobe w-title "$chooser")"
  check_eq "$label: the chooser's filters are the program's" \
    "$(printf 'selection\t0\nEXEﾌｧｲﾙ(*.EXE*)\nすべてのﾌｧｲﾙ (*.*)')" "$(wprobe w-items "$chooser" 1136)"
  wprobe w-set-text "$chooser" 1148 'C:\e2e\日本語 フォルダ\marker.exe'
  probe click "$chooser" 1 >/dev/null
  check "$label: the chooser closes on OK" gone "$chooser"
  check_eq "$label: the chosen path fills the field" 'C:\e2e\日本語 フォルダ\marker.exe' "$(field_text "$assign" 5002)"
  probe click "$assign" 1 >/dev/null
  check "$label: OK closes the assignment of 左回り" gone "$assign"
  check_eq "$label: the chosen path is stored as its code page 932 bytes" \
    "$(cp932_hex '1,C:\e2e\日本語 フォルダ\marker.exe')" "$(reg_cp932 D0L D0)"
  probe click "$menu" 1 >/dev/null
  check "$label: 閉じる closes the menu" gone "$menu"

  # The actions; the confirmation is on since the general settings' OK.
  : >"$E2E_MARKERS"
  draw_circle 512 384 120 ccw 1.25
  if answer_box "$label: 左回り" 'アプリケーション起動\nC:\e2e\日本語 フォルダ\marker.exe'; then
    check "$label: the program picked in the Japanese folder runs" wait_for_marker ''
  fi
  before=$(marker_lines)
  draw_circle 300 230 100 ccw 1.25 3
  if answer_box "$label: top left" 'アプリケーション起動\nC:\e2e\marker.exe ソ表 左上'; then
    check "$label: the program with the Japanese parameter runs" wait_until 10 ran_once_more "$before"
  fi
  before=$(marker_lines)
  draw_circle 730 560 100 ccw 1.25 3
  if answer_box "$label: bottom right" 'アプリケーション起動\nC:\e2e\ﾏｰｶｰ\marker.exe 右下'; then
    check "$label: the program in the folder ﾏｰｶｰ runs" wait_until 10 ran_once_more "$before"
  fi

  # Code 4 (top right) activates the window titled "(無題) - メモ帳", and
  # neither of the two whose titles code page 1252 turns into the same
  # "(??) - ???": one lies just above and one just below it in Z-order, so
  # that a search from the panel, upwards or downwards, meets one of them
  # first. Another window is in front.
  local target decoy decoy2 front pids=() w
  wine "$E2E_PROBE" w-window '(別窓) - 別の窓' >/dev/null 2>&1 &
  pids+=($!)
  decoy=$(wprobe w-find-title '(別窓) - 別の窓' 10000)
  wine "$E2E_PROBE" w-window '(無題) - メモ帳' >/dev/null 2>&1 &
  pids+=($!)
  target=$(wprobe w-find-title '(無題) - メモ帳' 10000)
  wine "$E2E_PROBE" w-window '(他窓) - 他の窓' >/dev/null 2>&1 &
  pids+=($!)
  decoy2=$(wprobe w-find-title '(他窓) - 他の窓' 10000)
  wine "$E2E_PROBE" w-window 'in front' >/dev/null 2>&1 &
  pids+=($!)
  front=$(wprobe w-find-title 'in front' 10000)
  check "$label: another window is in front" probe state "$front" foreground=1 3000
  draw_circle 730 230 100 ccw 1.25 3
  if answer_box "$label: top right" 'アクティベート\n(無題) - メモ帳'; then
    check "$label: code 4 brings the window with the Japanese title to the front" \
      probe state "$target" foreground=1 5000
  fi
  for w in "$target" "$decoy" "$decoy2" "$front"; do probe send-to "$w" WM_CLOSE 0 0 >/dev/null; done
  for w in "${pids[@]}"; do wait_exit "$w" 10 >/dev/null || kill "$w" 2>/dev/null; done

  stop_orbiton
  check_eq "$label: the program ends with 0" 0 $?
}

# en_prefix NAME [win64]: a fresh prefix with markers in Japanese folders.
en_prefix() {
  e2e_prefix "$@"
  local dir
  for dir in '日本語 フォルダ' 'ﾏｰｶｰ'; do
    mkdir -p "$WINEPREFIX/drive_c/e2e/$dir" && cp "$E2E_TOOLS/marker.exe" "$WINEPREFIX/drive_c/e2e/$dir/"
  done
}

# Both templates are made under ja_JP, as every scenario's are; they then
# serve under en_US as they are.
e2e_template "$E2E_TEMPLATE64" win64 || exit 1
check "the locale $locale.UTF-8 is built" e2e_locale "$locale"
ORBITON_EXE=$exe32
en_prefix en32
en_steps 32-bit

if [[ -f $exe64 ]]; then
  ORBITON_EXE=$exe64
  en_prefix en64 win64
  en_steps 64-bit
else
  fail "64-bit: the win64 preset is built" "no $exe64"
fi

# de_DE: the first run and the setup menu.
if check "the locale de_DE.UTF-8 is built" e2e_locale de_DE; then
  ORBITON_EXE=$exe32
  e2e_prefix de32
  check_eq "de_DE: the ANSI code page is 1252" "1252" "$(wprobe acp | cut -d' ' -f1)"
  check "de_DE: the panel appears on a first run" start_orbiton
  check "de_DE: the first run marks the installation" wait_until 10 first_run_done
  check_eq "de_DE: the preset \"4,プログラム マネージャ\" is stored as its code page 932 bytes" \
    "$(cp932_hex '4,プログラム マネージャ')" "$(reg_cp932 D2R D0)"
  golden_export first-run de_DE
  read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"
  click_setup "$cx" "$cy"
  if menu=$(probe dialog Setup 5000); then
    check_template de_DE "the setup menu" "$menu" 103
    probe click "$menu" 1 >/dev/null
  else
    fail "de_DE: SETUP opens the menu"
  fi
  stop_orbiton
  check_eq "de_DE: the program ends with 0" 0 $?
fi

e2e_finish
