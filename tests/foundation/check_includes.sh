#!/usr/bin/env bash
# Fails when an include runs the wrong way between the project's folders, or when a file of
# engine/, game/, editor/ or the second game's core includes a system library's header (SDL,
# FreeType, fontconfig, Qt, FluidSynth) or a POSIX system header: those belong in platform/
# (and, for the second game, in its window).
set -u
root="$1"
system='[<"](SDL|SDL2/|ft2build|freetype|FT_|fontconfig/|Q[A-Z]|Qt|qt|fluidsynth|unistd\.h|fcntl\.h|sys/|pthread\.h|dirent\.h|dlfcn\.h|iconv\.h|termios\.h|poll\.h|signal\.h|netinet/|arpa/)'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'

# Each folder and the project folders it must not include from: platform is the bottom layer,
# the engine sits on it, the two programs on the engine, and the second game stands apart.
declare -A forbidden=(
  [platform]='engine|game|editor|second|tools'
  [engine]='game|editor|second|tools'
  [game]='editor|second|tools'
  [editor]='game|second'
  [second]='engine|game|editor|tools'
)
# Folders that must name no system library directly.
system_free=(engine game editor second/core)

found=0
report() {
  echo "$1: $2"
  found=1
}
sources=(--include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc')
for area in "${!forbidden[@]}"; do
  [ -d "$root/$area" ] || continue
  while IFS= read -r hit; do
    report "wrong-way include ($area/ includes nothing of ${forbidden[$area]//|/, })" "$hit"
  done < <(grep -rnE "${include}\"(${forbidden[$area]})/" "$root/$area" "${sources[@]}" || true)
done
for area in "${system_free[@]}"; do
  [ -d "$root/$area" ] || continue
  while IFS= read -r hit; do
    report "platform header outside platform/" "$hit"
  done < <(grep -rnE "${include}${system}" "$root/$area" "${sources[@]}" || true)
done
if [ $found -ne 0 ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
echo "include boundaries hold"
