# GoogleTest cross-built from Debian's sources; tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR, one CTest entry per test program.
if(NOT TAGMARO_TESTS)
  function(tagmaro_add_test)
  endfunction()
  function(tagmaro_add_bench)
  endfunction()
  return()
endif()

enable_testing()
set(TAGMARO_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAGMARO_GTEST_SRC} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -Wno-error)
  endif()
endforeach()

# The tests run on x86_64 only (no 32-bit Wine here); the i686 build
# compiles them so that both builds keep them warning-free.
set(TAGMARO_RUN_TESTS ON)
if(TAGMARO_32)
  set(TAGMARO_RUN_TESTS OFF)
endif()

# Outside checkers installed by npm (scripts/setup.sh puts them here).
set(TAGMARO_ORACLE_DIR ${CMAKE_BINARY_DIR}/oracles CACHE PATH "Folder whose node_modules holds the npm checkers")

if(TAGMARO_RUN_TESTS)
  configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run CACHE FILEPATH "" FORCE)
  # Set-up step every test requires: the prefix is created once, before any
  # test starts, however the tests are started (ctest -j, -R ...), and left
  # with no server running, as the programs' own copies are taken from it.
  add_test(NAME tagmaro_wine_prefix COMMAND ${CMAKE_BINARY_DIR}/wine-run --prepare --isolated)
  set_tests_properties(tagmaro_wine_prefix PROPERTIES FIXTURES_SETUP tagmaro_wine_prefix TIMEOUT 600)
endif()

# tagmaro_add_test(<name> SOURCES ... [LIBS ...] [DEPENDS targets] [TIMEOUT s] [COST s] [SHARDS n] [SCREEN] [MANAGED])
# Test programs sit in the program directory so that they load the
# deliverables exactly as Tagdesk does. Their scratch folders are under
# TAGMARO_BUILD (tgtest::TempDir).
# COST: the program's usual run time in seconds, so that a clean build
# starts the long programs first (CTest keeps measured times after that).
# Every test program runs in a Wine prefix and on an X display of its own
# (wine-run's TAGMARO_ISOLATE), so programs run side by side and none sees
# another's windows, focus, DDE services or printers.
# SCREEN: the program shows windows or reads pixels back from its screen
# (a note for the reader; every program has a screen of its own).
function(tagmaro_add_test name)
  cmake_parse_arguments(T "SCREEN;MANAGED" "TIMEOUT;COST;SHARDS" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tagmaro_testsupport GTest::gmock GTest::gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT TAGMARO_RUN_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(env "TAGMARO_BIN=${TAGMARO_BIN};TAGMARO_SRC=${CMAKE_SOURCE_DIR};TAGMARO_BUILD=${CMAKE_BINARY_DIR};TAGMARO_ORACLES=${TAGMARO_ORACLE_DIR}/node_modules;TAGMARO_WINE_RETRY=1;TAGMARO_WINE_PRINTS_FIRST=1")
  # MANAGED: Wine manages the program's windows as under a window manager
  # (slower: each hidden captioned window waits two seconds for one).
  if(T_MANAGED)
    string(APPEND env ";TAGMARO_WINE_MANAGED=1")
  endif()
  # A long program runs as SHARDS entries side by side, GoogleTest's own
  # sharding dealing its cases out among them.
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  set(entries "")
  if(T_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};TAGMARO_ISOLATE=${name}")
    list(APPEND entries ${name})
  else()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(k RANGE ${last})
      add_test(NAME ${name}_shard${k} COMMAND ${name})
      set_tests_properties(${name}_shard${k} PROPERTIES ENVIRONMENT
        "${env};TAGMARO_ISOLATE=${name}_shard${k};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${k}")
      list(APPEND entries ${name}_shard${k})
    endforeach()
  endif()
  set_tests_properties(${entries} PROPERTIES TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED tagmaro_wine_prefix)
  if(T_COST)
    set_tests_properties(${entries} PROPERTIES COST ${T_COST})
  endif()
endfunction()

# tagmaro_add_bench(bench_<name> SOURCES ... [LIBS ...] [DEPENDS targets])
# A benchmark program: built with the tests, never run by CTest (speed
# targets are not test assertions); scripts/bench.sh runs every bench_*.
function(tagmaro_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT name MATCHES "^bench_")
    message(FATAL_ERROR "tagmaro_add_bench(${name}): benchmark targets are named bench_*")
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} tagmaro_testsupport)
  if(B_DEPENDS)
    add_dependencies(${name} ${B_DEPENDS})
  endif()
endfunction()

# The benchmark programs of the whole tree, by target name (bench_*), with
# their files, for scripts/bench.sh: written once every folder is read.
function(tagmaro_list_benches)
  set(lines "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(t MATCHES "^bench_" AND type STREQUAL "EXECUTABLE")
        string(APPEND lines "${t}\t$<TARGET_FILE:${t}>\n")
      endif()
    endforeach()
  endwhile()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benchmarks.txt CONTENT "${lines}")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tagmaro_list_benches)

# Test support: image writing and the outside decoders.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
