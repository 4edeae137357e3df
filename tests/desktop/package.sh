#!/usr/bin/env bash
# package.sh BUILD_DIR VERSION
# Builds the Debian package from the build and checks it as apt and Debian see it: every
# program, its menu entry (running it from /usr/games), icon and manual page and the data under
# /usr, nothing elsewhere, the run-time packages among the dependencies, and no lintian error.
set -u
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v lintian >/dev/null || { echo "FAIL lintian is missing: scripts/deps test installs it"; exit 1; }
if ! cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack"
  exit 1
fi
deb="$work/vextor_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL no $deb"; ls "$work"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
wanted=(usr/share/doc/vextor/copyright usr/share/doc/vextor/changelog.gz
  usr/share/metainfo/net.vextor.vextor.metainfo.xml
  usr/share/games/vextor3/pal.bmp usr/share/games/vextor3/usermap.dat usr/share/games/vextor3/data/stage.dat
  usr/share/games/vextor2/stage30.dat usr/share/games/vextor2/vextor2.html)
for program in vextor3 zolbrook Vextor2; do
  wanted+=("usr/games/$program" "usr/share/applications/$program.desktop" "usr/share/man/man6/$program.6.gz")
  for size in 16 32 48 64 128 256; do wanted+=("usr/share/icons/hicolor/${size}x$size/apps/$program.png"); done
done
for path in "${wanted[@]}"; do
  check "$path" "$(grep -qx "\./$path" "$work/files" || echo "not in the package")"
done
for program in vextor3 zolbrook Vextor2; do
  exec_line="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$program.desktop" | grep '^Exec=')"
  check "$program's menu entry runs /usr/games/$program" "$([ "$exec_line" = "Exec=/usr/games/$program" ] || echo "$exec_line")"
done
check "everything under /usr" "$(grep -v '^\./$\|^\./usr/' "$work/files" | head -n 3)"

depends="$(dpkg-deb -f "$deb" Depends)"
for need in fonts-ipafont-gothic timgm6mb-soundfont qt6-qpa-plugins libsdl2-2.0-0 libqt6widgets6 libfluidsynth3; do
  check "depends on $need" "$(grep -q "\b$need\b" <<<"$depends" || echo "Depends: $depends")"
done
check "recommends the bitmap fonts" "$(dpkg-deb -f "$deb" Recommends | grep -q 'xfonts-shinonome, xfonts-mplus' || echo "Recommends: $(dpkg-deb -f "$deb" Recommends)")"

lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
check "lintian" "$(grep '^E:' "$work/lintian")"
checks_done
