#!/usr/bin/env bash
# Fails when a file of engine/, game/ or editor/ includes a system library's header (SDL,
# FreeType, fontconfig, Qt, FluidSynth) or a POSIX system header: those belong in platform/.
set -u
root="$1"
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|ft2build|freetype|FT_|fontconfig/|Q[A-Z]|Qt|qt|fluidsynth|unistd\.h|fcntl\.h|sys/|pthread\.h|dirent\.h|dlfcn\.h|iconv\.h|termios\.h|poll\.h|signal\.h|netinet/|arpa/)'
found=0
for area in engine game editor; do
  [ -d "$root/$area" ] || continue
  while IFS= read -r hit; do
    echo "platform header outside platform/: $hit"
    found=1
  done < <(grep -rnE "$pattern" "$root/$area" --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.cc' || true)
done
if [ $found -ne 0 ]; then
  echo "0 passed, 1 failed"
  exit 1
fi
echo "include boundary holds"
