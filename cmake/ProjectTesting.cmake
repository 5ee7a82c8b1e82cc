# SPDX-License-Identifier: MIT
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Node.js runs the tests' npm tools (testing/*.mjs, pinned in package.json);
# every test runs the program found here (SITEKIT_NODE in its environment).
# The distribution's own /usr/bin/node comes first, before one from
# elsewhere earlier on PATH; any Node.js 18 or later will do.
find_program(SITEKIT_NODE NAMES node nodejs HINTS /usr/bin DOC "Node.js that runs the tests' npm tools" REQUIRED)
execute_process(COMMAND "${SITEKIT_NODE}" --version OUTPUT_VARIABLE sitekit_node_version
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE sitekit_node_status)
string(REGEX REPLACE "^v" "" sitekit_node_version "${sitekit_node_version}")
if(NOT sitekit_node_status EQUAL 0 OR sitekit_node_version VERSION_LESS 18)
  message(FATAL_ERROR "${SITEKIT_NODE} is Node.js '${sitekit_node_version}'; the tests' tools need Node.js 18 or "
                      "later (scripts/install-deps.sh installs Debian's), or name one with -DSITEKIT_NODE=<path>.")
endif()

# The sanitizers' settings of every test (a build with SITEKIT_SANITIZE; the
# others ignore them), also used by the fuzz replays and scripts/test.sh:
# leaks are found, except those of the libraries listed with their reasons in
# cmake/lsan.supp.
set(SITEKIT_LSAN_SUPPRESSIONS "${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
set(SITEKIT_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${SITEKIT_LSAN_SUPPRESSIONS}:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The engines a browser test runs in, each through testing/browser_driver.mjs.
set(SITEKIT_BROWSER_ENGINES chromium firefox)

# sitekit_register_test(<name> BROWSERS <on/off> LABELS <labels> ENVIRONMENT <env> TIMEOUT <s> [COST <n>]
#                       COMMAND <args...>)
#
# Registers the test once, or with BROWSERS once per engine as <name>_<engine>
# with SITEKIT_BROWSER=<engine> and the labels browser and <engine> added.
# COST: a long test's cost, so that a parallel run starts it first.
function(sitekit_register_test name)
  cmake_parse_arguments(R "" "BROWSERS;TIMEOUT;COST" "LABELS;ENVIRONMENT;COMMAND" ${ARGN})
  if(NOT R_COST)
    set(R_COST 0)
  endif()
  if(R_BROWSERS)
    foreach(engine IN LISTS SITEKIT_BROWSER_ENGINES)
      add_test(NAME ${name}_${engine} COMMAND ${R_COMMAND})
      set(labels ${R_LABELS} browser ${engine})
      list(REMOVE_DUPLICATES labels)
      set_tests_properties(${name}_${engine} PROPERTIES
        ENVIRONMENT "${SITEKIT_SANITIZER_ENV};${R_ENVIRONMENT};SITEKIT_NODE=${SITEKIT_NODE};SITEKIT_BROWSER=${engine}"
        TIMEOUT ${R_TIMEOUT}
        COST ${R_COST}
        LABELS "${labels}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${R_COMMAND})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${SITEKIT_SANITIZER_ENV};${R_ENVIRONMENT};SITEKIT_NODE=${SITEKIT_NODE}"
      TIMEOUT ${R_TIMEOUT}
      COST ${R_COST}
      LABELS "${R_LABELS}")
  endif()
endfunction()

# add_project_test(<name> SOURCES <files...> LIBS <targets...> [OWN_MAIN] [PROGRAMS <targets...>]
#                  [LABELS <labels...>] [ENV <VAR=value...>] [TIMEOUT <s>] [COST <n>] [BROWSERS])
#
# One GoogleTest executable, registered with CTest as one test. Every test runs
# headless. OWN_MAIN: one of the sources has main() (a Qt application around
# the tests), so GoogleTest's is not linked. PROGRAMS names the built programs the test starts (found through
# sitekit_testing, testing/BuiltPrograms.h; Pelmora and Ombrisk as their twins
# with the test hooks): they are built before the test.
# BROWSERS registers it once per browser engine (sitekit_register_test).
# TIMEOUT: 180 s for a test labelled gui, 600 s for others.
function(add_project_test name)
  cmake_parse_arguments(T "BROWSERS;OWN_MAIN" "TIMEOUT;COST" "SOURCES;LIBS;PROGRAMS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE SITEKIT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(T_PROGRAMS)
    target_link_libraries(${name} PRIVATE sitekit_testing)
    foreach(program IN LISTS T_PROGRAMS)
      sitekit_tested_program(tested ${program})
      add_dependencies(${name} ${tested})
    endforeach()
  endif()
  if(NOT T_TIMEOUT)
    if("gui" IN_LIST T_LABELS)
      # A window test runs in seconds; one that runs on waits on a dialog
      # nobody answers, and would hold up the whole run.
      set(T_TIMEOUT 180)
    else()
      set(T_TIMEOUT 600)
    endif()
  endif()
  sitekit_register_test(${name} BROWSERS ${T_BROWSERS} LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT} COST ${T_COST}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}"
    COMMAND ${name})
endfunction()

# add_python_test(<name> SCRIPT <file> [ARGS <arguments...>] [PROGRAMS <targets...>] [LABELS <labels...>]
#                 [ENV <VAR=value...>] [TIMEOUT <s>] [COST <n>] [BROWSERS])
#
# A Python script (a unittest module or a benchmark) run as one test, headless.
# Each program in PROGRAMS is in its environment under the target's name in
# capitals with '_' for '-': pelmora-cli is PELMORA_CLI=<path of the built program>;
# for Pelmora and Ombrisk it is their twin with the test hooks.
# BROWSERS registers it once per browser engine (sitekit_register_test).
function(add_python_test name)
  cmake_parse_arguments(T "BROWSERS" "SCRIPT;TIMEOUT;COST" "ARGS;PROGRAMS;LABELS;ENV" ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen" "PYTHONDONTWRITEBYTECODE=1")
  foreach(program IN LISTS T_PROGRAMS)
    string(TOUPPER "${program}" variable)
    string(REPLACE "-" "_" variable "${variable}")
    sitekit_tested_program(tested ${program})
    list(APPEND environment "${variable}=$<TARGET_FILE:${tested}>")
  endforeach()
  list(APPEND environment ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  sitekit_register_test(${name} BROWSERS ${T_BROWSERS} LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT} COST ${T_COST}
    ENVIRONMENT "${environment}"
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT} ${T_ARGS})
endfunction()
