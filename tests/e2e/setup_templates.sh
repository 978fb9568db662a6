#!/usr/bin/env bash
# The four setup dialogs as laid out: first their templates read back from
# the executable (size, caption, font, and each control's id, class, style,
# position, size and text in tab order), then each dialog opened in the
# running program from the panel's SETUP button, where every control must
# have the template's id, class and text and the rectangle that the
# dialog's own units make of the template's. A screenshot of each dialog
# is kept; readme-assign.png is the README's picture of the gesture
# assignment dialog.
set -u # no -e: a failed check is counted by check() and the scenario goes on
source "$(dirname "$0")/lib.sh"

e2e_setup
e2e_prefix setup_templates
# A right-button counter-clockwise gesture that starts a program, so the
# picture shows a parameter with its caption and browse button.
reg_seed 'ORBITON/iniset=1' 'D1L/D4Flag=False' 'D1L/D0=1,notepad.exe'
exe='C:\e2e\orbiton.exe'
cp "$ORBITON_EXE" "$WINEPREFIX/drive_c/e2e/orbiton.exe" || exit 1

# --- the templates as stored ---------------------------------------------

# Style words. The dialogs: DS_MODALFRAME | WS_POPUP | WS_CAPTION |
# WS_SYSMENU, with DS_SETFONT for the font. Every control is a visible
# child (0x50000000) and adds:
dlg=0x80c800c0
def=0x50010001   # BS_DEFPUSHBUTTON | WS_TABSTOP
push=0x50010000  # BS_PUSHBUTTON | WS_TABSTOP
check=0x50010003 # BS_AUTOCHECKBOX | WS_TABSTOP
text=0x50020000  # SS_LEFT | WS_GROUP
edit=0x50810080  # ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP
group=0x50000007 # BS_GROUPBOX
list=0x50a10101  # LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP
# BS_AUTORADIOBUTTON: in 109 one group started by the first button, no tab
# stops; in 114 a tab stop on each, in the one group of the whole dialog.
radio_first=0x50020009 radio=0x50000009 radio_tab=0x50010009

# rows KIND... : template lines from rows "ID CLASS STYLE X,Y WxH TEXT".
rows() {
  local id cls style xy size txt
  while IFS='|' read -r id cls style xy size txt; do
    [[ -n $id ]] || continue
    printf 'item\t%s\t%s\t%s\t0x00000000\t%s\t%s\t%s\n' "$id" "$cls" "$style" "$xy" "$size" "$txt"
  done
}

check_eq "dialog 103, the setup menu" \
  "$(printf 'dialog\t%s\t0x00000000\t0,0\t185x97\t\t\tSetup\t10\tsystem\n' $dlg; rows <<EOF
1|Button|$def|68,78|50x14|閉じる
1006|Button|$push|5,4|88x15|一般的な動作環境(&D)
1007|Button|$push|5,23|88x15|右回り(&R)
1012|Button|$push|97,23|85x15|左回り(&L)
1013|Button|$push|5,40|88x14|右ボタン＋右回り(&S)
1014|Button|$push|97,40|85x14|右ボタン＋左回り(&M)
1015|Button|$push|5,56|88x15|左ボタン＋右回り(&T)
1016|Button|$push|97,56|85x15|左ボタン＋左回り(&N)
EOF
)" "$(probe dialog-template "$exe" 103)"

check_eq "dialog 109, the general settings" \
  "$(printf 'dialog\t%s\t0x00000000\t0,0\t160x111\t\t\t動作環境の設定\t10\tSystem\n' $dlg; rows <<EOF
1|Button|$def|21,93|50x14|O&K
2|Button|$push|90,93|50x14|Can&cel
1018|Button|$check|7,5|141x12|動作する前に毎回確認をとる(&K)
-1|Static|$text|5,21|52x10|タイムアウト
5002|Edit|$edit|59,18|26x11|
-1|Static|$text|87,20|56x11|ミリ秒
-1|Button|$group|3,48|154x39|ORBITON動作停止の条件
1019|Button|$radio_first|12,62|139x10|ORBITONアイコンを右クリック
1020|Button|$radio|12,74|72x9|CapsLock &ON
1021|Button|$radio|88,72|66x12|CapsLock O&FF
-1|Static|$text|7,36|23x11|半径
5006|Edit|$edit|27,35|25x10|
-1|Static|$text|53,36|97x10|ドット以下の丸は無視
EOF
)" "$(probe dialog-template "$exe" 109)"

check_eq "dialog 104, the gesture assignment" \
  "$(printf 'dialog\t%s\t0x00000000\t0,0\t222x145\t\t\tORBITON\t10\tsystem\n' $dlg; rows <<EOF
1|Button|$def|89,130|43x14|O&K
2|Button|$push|132,130|43x14|Can&cel
1018|Button|$check|5,132|82x11|画面を４分割する(&F)
5001|ListBox|$list|37,5|150x82|
5002|Edit|$edit|36,103|152x11|
5000|Button|$push|162,89|27x12|参照
5003|Static|$text|37,90|117x11|Static
5005|ListBox|$list|4,4|106x36|
5007|Static|$text|4,41|85x9|Static
5006|Edit|$edit|5,50|106x12|
5004|Button|$push|91,41|20x10|参照
5009|ListBox|$list|114,4|106x36|
5011|Static|$text|113,41|85x9|Static
5010|Edit|$edit|113,51|107x12|
5008|Button|$push|201,41|20x10|参照
5013|ListBox|$list|5,68|106x37|
5015|Static|$text|4,107|85x9|Static
5014|Edit|$edit|4,116|108x12|
5012|Button|$push|92,105|20x11|参照
5017|ListBox|$list|114,67|106x38|
5019|Static|$text|113,106|85x9|Static
5018|Edit|$edit|113,116|108x12|
5016|Button|$push|201,106|20x10|参照
1025|Button|$push|177,130|43x14|感度調整(&S)
EOF
)" "$(probe dialog-template "$exe" 104)"

check_eq "dialog 114, the sensitivity" \
  "$(printf 'dialog\t%s\t0x00000000\t0,0\t146x81\t\t\t感度調整\t12\tＭＳ 明朝\n' $dlg; rows <<EOF
1|Button|$def|18,61|50x14|O&K
2|Button|$push|78,60|50x14|Can&cel
1019|Button|$radio_tab|13,11|101x10|３／４周強で動作
1020|Button|$radio_tab|13,24|115x12|４／４周（１周）強で動作
1021|Button|$radio_tab|13,37|104x10|２周で動作
-1|Button|$group|7,2|133x50|
EOF
)" "$(probe dialog-template "$exe" 114)"

# --- the dialogs in the running program ------------------------------------

check "the panel appears" start_orbiton
# Away from the screen's corner, so that a dialog at 0,0 of its owner and
# one at 0,0 of the screen differ.
check "the panel moves to 200,150" probe move "$ORBITON_PANEL" 200 150
read -r cx cy _ _ <<<"$(probe client "$ORBITON_PANEL")"

# laid_out NAME CAPTION ID OWNER SET_IDS: the open dialog CAPTION against
# template ID: its owner, its place at 0,0 of the owner's client area, its
# client size, and every control's id, class and rectangle in tab order
# (its z-order, which is the order of creation) and its text, but for the
# controls in SET_IDS ("5002 5006"), whose texts the dialog fills itself.
laid_out() {
  local name=$1 caption=$2 id=$3 owner=$4 set_ids=" $5 " dialog live map
  dialog=$(probe dialog "$caption" 5000) || { fail "$name opens"; return; }
  pass "$name opens"
  screenshot "$name"
  check_eq "$name: its owner" "$owner" "$(probe owner "$dialog")"
  # The template's 0,0 is the client area's origin, the frame around it.
  read -r ox oy _ _ <<<"$(probe client "$owner")"
  read -r dx dy _ _ <<<"$(probe client "$dialog")"
  check_eq "$name: at 0,0 of its owner's client area" "$ox,$oy" "$dx,$dy"
  live=$(probe controls "$dialog")
  map=$(probe dialog-map "$exe" "$id")
  check_eq "$name: the client area is the template's size" \
    "$(grep '^client' <<<"$map")" "$(grep '^client' <<<"$live")"
  check_eq "$name: ids, classes and rectangles, in tab order" \
    "$(grep '^control' <<<"$map" | cut -f2-4)" "$(grep '^control' <<<"$live" | cut -f2-4)"
  check_eq "$name: the texts" \
    "$(grep '^control' <<<"$map" | awk -F'\t' -v s="$set_ids" 'index(s, " " $2 " ") == 0 { print $2 "\t" $5 }')" \
    "$(grep '^control' <<<"$live" | awk -F'\t' -v s="$set_ids" 'index(s, " " $2 " ") == 0 { print $2 "\t" $7 }')"
}

# checks CAPTION ID...: the check states of the dialog's buttons, in order.
checks() {
  local caption=$1
  shift
  probe controls "$caption" | awk -F'\t' -v ids=" $* " 'index(ids, " " $2 " ") { printf "%s%s", sep, substr($6, 7); sep = " " }'
}

# radio_group NAME CAPTION: a click on each of 1019, 1020, 1021 checks it
# and clears the other two, as one group does.
radio_group() {
  local row b want
  for row in "1021|0 0 1" "1019|1 0 0" "1020|0 1 0"; do
    b=${row%%|*} want=${row#*|}
    probe click "$2" "$b" >/dev/null
    check_eq "$1: a click on $b checks it alone" "$want" "$(checks "$2" 1019 1020 1021)"
  done
}

# crop NAME DIALOG OUT: the dialog's window out of screenshot NAME.
crop() {
  convert "$E2E_ARTIFACTS/$1.png" -crop \
    "$(probe rect "$2" | awk '{ printf "%dx%d+%d+%d", $3 - $1, $4 - $2, $1, $2 }')" +repage -strip "$3"
}

click_setup "$cx" "$cy"
laid_out menu Setup 103 "$ORBITON_PANEL" ""
menu=$(probe dialog Setup 1000)

probe click Setup 1006 100 >/dev/null
laid_out general "動作環境の設定" 109 "$menu" "5002 5006"
radio_group general "動作環境の設定"
probe click "動作環境の設定" 2 >/dev/null
check "Cancel closes the general settings" closed "動作環境の設定"

probe click Setup 1014 100 >/dev/null
laid_out assign ORBITON 104 "$menu" "5002 5006 5010 5014 5018 5003 5007 5011 5015 5019"
assign=$(probe dialog ORBITON 1000)
check_eq "its list offers the actions, first なにもしない, the seeded one selected" \
  "$(printf 'selection\t1\nなにもしない')" "$(probe items ORBITON 5001 | head -n 2)"
check_eq "its field holds the seeded parameter" "notepad.exe" \
  "$(probe controls ORBITON | awk -F'\t' '$2 == 5002 { print $7 }')"
crop assign "$assign" "$E2E_ARTIFACTS/readme-assign.png"

probe click ORBITON 1025 100 >/dev/null
laid_out sensitivity "感度調整" 114 "$assign" ""
radio_group sensitivity "感度調整"
probe click "感度調整" 2 >/dev/null
check "Cancel closes the sensitivity" closed "感度調整"

# The quadrant groups in the picture of a split gesture.
probe click ORBITON 1018 >/dev/null
screenshot assign-split
probe click ORBITON 2 >/dev/null
check "Cancel closes the gesture assignment" closed ORBITON

probe click Setup 1 >/dev/null
check "閉じる closes the setup menu" closed Setup

stop_orbiton
check_eq "the program ends with 0" 0 $?

e2e_finish
