find_package(Python3 REQUIRED COMPONENTS Interpreter)

# add_project_test(<name> SOURCES <files...> LIBS <targets...> [PROGRAMS <targets...>] [LABELS <labels...>]
#                  [ENV <VAR=value...>] [TIMEOUT <s>])
#
# One GoogleTest executable, registered with CTest as one test. Every test runs
# headless. PROGRAMS names the built programs the test starts (found through
# sitekit_testing, testing/BuiltPrograms.h): they are built before the test.
function(add_project_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;PROGRAMS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE SITEKIT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(T_PROGRAMS)
    target_link_libraries(${name} PRIVATE sitekit_testing)
    add_dependencies(${name} ${T_PROGRAMS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;${T_ENV}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# add_python_test(<name> SCRIPT <file> [ARGS <arguments...>] [PROGRAMS <targets...>] [LABELS <labels...>]
#                 [ENV <VAR=value...>] [TIMEOUT <s>])
#
# A Python script (a unittest module or a benchmark) run as one test, headless.
# Each program in PROGRAMS is in its environment under the target's name in
# capitals with '_' for '-': pelmora-cli is PELMORA_CLI=<path of the built program>.
function(add_python_test name)
  cmake_parse_arguments(T "" "SCRIPT;TIMEOUT" "ARGS;PROGRAMS;LABELS;ENV" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen" "PYTHONDONTWRITEBYTECODE=1")
  foreach(program IN LISTS T_PROGRAMS)
    string(TOUPPER "${program}" variable)
    string(REPLACE "-" "_" variable "${variable}")
    list(APPEND environment "${variable}=$<TARGET_FILE:${program}>")
  endforeach()
  list(APPEND environment ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT} ${T_ARGS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# sitekit_seal_executable(<target>): see SealExecutable.cmake.
function(sitekit_seal_executable target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -P ${PROJECT_SOURCE_DIR}/cmake/SealExecutable.cmake
    VERBATIM)
endfunction()
