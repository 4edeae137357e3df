#!/usr/bin/env bash
# menu_entries.sh GEN_DIR PROGRAM...
# The desktop's view of the programs: each menu entry and the metainfo pass the validators the
# desktops use, and each entry names its program, the icon drawn for it at every size of the
# icon theme, and the window class the program gives itself; each program has a clean manual
# page, and the metainfo lists every entry and program.
set -u
gen_dir="$1"
shift
metainfo="$gen_dir/net.vextor.vextor.metainfo.xml"
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
need() {
  command -v "$1" >/dev/null || { echo "FAIL $1 is missing: scripts/deps test installs it"; exit 1; }
}
need desktop-file-validate
need appstreamcli
need man

check "appstreamcli validate" "$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1 | grep -v '^✔\|^$' | grep .)"

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

for program in "$@"; do
  entry="$gen_dir/$program.desktop"
  check "desktop-file-validate $program.desktop" "$(desktop-file-validate "$entry" 2>&1)"
  key() { sed -n "s/^$1=//p" "$entry"; }
  exec_word="$(key Exec)"
  exec_word="${exec_word%% *}"
  check "$program.desktop Exec" "$([ "${exec_word##*/}" = "$program" ] && [ "${exec_word:0:1}" = / ] || echo "runs '$exec_word'")"
  check "$program.desktop StartupWMClass" "$([ "$(key StartupWMClass)" = "$program" ] || echo "'$(key StartupWMClass)', the program names its window '$program'")"
  check "$program.desktop Categories" "$(key Categories | grep -q '^Game;LogicGame;$' || echo "'$(key Categories)'")"
  icon="$(key Icon)"
  for size in 16 32 48 64 128 256; do
    png="$gen_dir/$icon-$size.png"
    if [ ! -f "$png" ]; then
      check "icon $icon at $size" "no $png"
    else
      check "icon $icon at $size" "$([ "$(png_size "$png")" = "${size}x$size" ] || echo "is $(png_size "$png")")"
    fi
  done
  page="$gen_dir/$program.6"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  check "manual page $program(6)" "$warnings$(grep -q '^\.SH FILES' "$page" && grep -q '^\.SH KEYS' "$page" || echo "no FILES or KEYS section")"
  check "metainfo lists $program" "$(grep -q "<launchable type=\"desktop-id\">$program.desktop</launchable>" "$metainfo" &&
    grep -q "<binary>$program</binary>" "$metainfo" || echo "no launchable or binary")"
done
checks_done
