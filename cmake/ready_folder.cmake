# The ready-to-run folder dist/vextor3: the engine's programs side by side with every generated
# data file, each program started from it with the folder as its working folder.
set(VX_READY_FOLDER ${VX_DIST_DIR}/vextor3 CACHE INTERNAL "")

# vx_add_to_ready_folder(program): builds the folder's data once (shared by every program) and
# copies `program` into it. The user stage file is the player's to edit in place: it is copied
# only when the folder has none.
function(vx_add_to_ready_folder program)
  if(NOT TARGET vx_ready_data)
    add_custom_target(vx_ready_data ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VX_READY_FOLDER}/data
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${VX_GEN_DIR}/data ${VX_READY_FOLDER}/data
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VX_GEN_DIR}/pal.bmp ${VX_READY_FOLDER}/
      COMMAND ${CMAKE_COMMAND} -DFROM=${VX_GEN_DIR}/usermap.dat -DTO=${VX_READY_FOLDER}/usermap.dat
              -P ${PROJECT_SOURCE_DIR}/cmake/copy_if_missing.cmake
      COMMENT "Assembling the data of dist/vextor3"
      VERBATIM)
    add_dependencies(vx_ready_data vx_assets stage_data)
  endif()
  add_custom_target(${program}_dist ALL
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${VX_READY_FOLDER}/
    DEPENDS ${program}
    COMMENT "Copying ${program} into dist/vextor3"
    VERBATIM)
  add_dependencies(${program}_dist vx_ready_data)
endfunction()
