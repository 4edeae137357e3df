# Ready-to-run folders under dist/ and the install rules, from one list per folder of what its
# programs ship. Installed, the programs go to ${VX_INSTALL_GAMESDIR} and the folder's files to
# ${VX_INSTALL_GAMEDATADIR}/<folder in lower case>, in the same layout as in the ready folder.
#
# vx_ready_folder(<folder>
#   PROGRAMS <target>...        programs, beside the files
#   FILES <path>...             files at the top of the folder
#   DATA_FILES <path>...        files in data/
#   PLAYER_FILES <path>...      the player's starting copy: copied into the ready folder only when
#                               it has none (the player edits it there), installed as the others
#   DEPENDS <target>...)        the targets that build the files
#
# Makes the target <folder in lower case>_dist, which assembles dist/<folder>.
function(vx_ready_folder folder)
  cmake_parse_arguments(PARSE_ARGV 1 ship "" "" "PROGRAMS;FILES;DATA_FILES;PLAYER_FILES;DEPENDS")
  string(TOLOWER ${folder} name)
  set(to ${VX_DIST_DIR}/${folder})
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${to})
  foreach(program ${ship_PROGRAMS})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${program}> ${to}/)
  endforeach()
  if(ship_FILES)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ship_FILES} ${to}/)
  endif()
  if(ship_DATA_FILES)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory ${to}/data
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ship_DATA_FILES} ${to}/data/)
  endif()
  foreach(file ${ship_PLAYER_FILES})
    get_filename_component(base ${file} NAME)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DFROM=${file} -DTO=${to}/${base}
                         -P ${PROJECT_SOURCE_DIR}/cmake/copy_if_missing.cmake)
  endforeach()
  add_custom_target(${name}_dist ALL ${commands} COMMENT "Assembling dist/${folder}" VERBATIM)
  add_dependencies(${name}_dist ${ship_PROGRAMS} ${ship_DEPENDS})

  set(data ${VX_INSTALL_GAMEDATADIR}/${name})
  install(TARGETS ${ship_PROGRAMS} RUNTIME DESTINATION ${VX_INSTALL_GAMESDIR})
  install(FILES ${ship_FILES} ${ship_PLAYER_FILES} DESTINATION ${data})
  if(ship_DATA_FILES)
    install(FILES ${ship_DATA_FILES} DESTINATION ${data}/data)
  endif()
endfunction()
