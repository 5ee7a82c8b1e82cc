# SPDX-License-Identifier: MIT
# sitekit_ship_executable(<target> [SEALED] [COMPONENT <package>]): a program
# that is installed into bin/ and packaged, by default in the package sitekit.
#
# Its debug information and symbol table are moved at link time into
# <file>.debug beside it, and the executable keeps only a link to that file
# (.gnu_debuglink), so debuggers still find the symbols in the build tree.
# This runs before the program is sealed (SEALED: see SealExecutable.cmake),
# because the branding layout reads the very end of the file and must see the
# file as it ships. With SITEKIT_KEEP_DEBUG_INFO the program stays as linked,
# for a distribution's own stripping.
function(sitekit_ship_executable target)
  cmake_parse_arguments(S "SEALED" "COMPONENT" "" ${ARGN})
  if(NOT S_COMPONENT)
    set(S_COMPONENT sitekit)
  endif()
  sitekit_finish_executable(${target} ${S_SEALED})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${S_COMPONENT})
endfunction()

# sitekit_finish_executable(<target> <sealed>): the link-time steps of a
# shipped program (the debug information split off, then, when <sealed> is
# true, the seal).
function(sitekit_finish_executable target sealed)
  if(CMAKE_OBJCOPY AND NOT SITEKIT_KEEP_DEBUG_INFO)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --remove-section=.comment --remove-section=.note
              --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
  if(sealed)
    sitekit_seal_executable(${target})
  endif()
endfunction()

# sitekit_add_test_twin(<target> [SEALED]): with SITEKIT_TEST_HOOKS, the
# program's twin <target>_with_test_hooks for the tests: the same sources and
# libraries plus the process tests' observer (testing/hooks/), the same file
# name in the folder with-test-hooks/ beside the program, finished as the
# program is. It is never installed, so no package carries it. Call it in the
# program's own folder, after its sources and libraries are named.
function(sitekit_add_test_twin target)
  if(NOT SITEKIT_TEST_HOOKS)
    return()
  endif()
  cmake_parse_arguments(S "SEALED" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(twin ${target}_with_test_hooks)
  add_executable(${twin} ${sources})
  target_link_libraries(${twin} PRIVATE ${libraries} sitekit_test_hooks)
  set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${target}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/with-test-hooks)
  sitekit_finish_executable(${twin} ${S_SEALED})
endfunction()

# sitekit_tested_program(<variable> <target>): the target the tests start for
# the program <target>: its twin with the test hooks where it has one.
function(sitekit_tested_program variable target)
  if(SITEKIT_TEST_HOOKS AND target IN_LIST SITEKIT_OBSERVED_PROGRAMS)
    set(${variable} ${target}_with_test_hooks PARENT_SCOPE)
  else()
    set(${variable} ${target} PARENT_SCOPE)
  endif()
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

# sitekit_seal_executable(<target>): see SealExecutable.cmake.
function(sitekit_seal_executable target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -P ${PROJECT_SOURCE_DIR}/cmake/SealExecutable.cmake
    VERBATIM)
endfunction()
