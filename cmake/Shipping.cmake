# sitekit_ship_executable(<target> [SEALED]): a program that is installed into
# bin/ and packaged.
#
# Its debug information is moved at link time into <file>.debug beside it, and
# the executable keeps only a link to that file (.gnu_debuglink), so debuggers
# still find the symbols in the build tree. This runs before the program is
# sealed (SEALED: see SealExecutable.cmake), because the branding layout reads
# the very end of the file and must see the file as it ships.
function(sitekit_ship_executable target)
  cmake_parse_arguments(S "SEALED" "" "" ${ARGN})
  if(CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
              $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
  if(S_SEALED)
    sitekit_seal_executable(${target})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# sitekit_add_program_icon(<target> <desktop id>): the PNG sizes of the
# program's icon as resources of <target>, under :/icons/<size>/<id>.png
# (see gui/ProgramIcon.h).
function(sitekit_add_program_icon target id)
  set(icons ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor)
  file(GLOB pngs RELATIVE ${icons} ${icons}/*/apps/${id}.png)
  set(files)
  foreach(png IN LISTS pngs)
    string(REGEX REPLACE "^([0-9]+)x[0-9]+/apps/.*" "\\1" size "${png}")
    set_source_files_properties(${icons}/${png} PROPERTIES QT_RESOURCE_ALIAS ${size}/${id}.png)
    list(APPEND files ${icons}/${png})
  endforeach()
  qt_add_resources(${target} ${target}_icons PREFIX /icons FILES ${files})
endfunction()
