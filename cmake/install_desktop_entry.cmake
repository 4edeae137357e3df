# Run by `cmake --install` (and so by CPack) for each menu entry: writes ENTRY_SOURCE to
# ENTRY_DESTINATION (relative to the prefix) with the full path of the installed programs, which
# is known only now, since the prefix may be given at install time. Listed in the install
# manifest like every other installed file.
set(games "${CMAKE_INSTALL_PREFIX}/${VX_GAMES_DIR}")
file(READ "${ENTRY_SOURCE}" entry)
if(games MATCHES "[\"$`\\\\]")
  message(WARNING "${games}: a menu entry cannot name a program in a folder whose path holds \", $, ` or \\")
elseif(games MATCHES "[] \t'<>~|&;*?#()[]")
  # A path with spaces and the like is one quoted word on the entry's command line.
  string(REGEX REPLACE "Exec=@VX_GAMES_PATH@/([^\n]*)" "Exec=\"${games}/\\1\"" entry "${entry}")
endif()
string(REPLACE "@VX_GAMES_PATH@" "${games}" entry "${entry}")
get_filename_component(name "${ENTRY_SOURCE}" NAME_WLE)
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ENTRY_DESTINATION}/${name}")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
