# cmake -DFROM=file -DTO=file -P copy_if_missing.cmake: copies only when TO does not exist, so a
# file the player has changed in the ready-to-run folder is never replaced by a rebuild.
if(EXISTS "${FROM}" AND NOT EXISTS "${TO}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
