# GoogleTest cross-built from Debian's sources; tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR, one CTest entry per test program.
if(NOT TAGMARO_TESTS)
  function(tagmaro_add_test)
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

if(CMAKE_CROSSCOMPILING)
  configure_file(${CMAKE_SOURCE_DIR}/scripts/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run CACHE FILEPATH "" FORCE)
endif()

# tagmaro_add_test(<name> SOURCES ... [LIBS ...] [DEPENDS targets] [TIMEOUT s])
# Test programs sit in the program directory so that they load the
# deliverables exactly as Tagdesk does.
function(tagmaro_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tagmaro_testsupport GTest::gmock GTest::gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TAGMARO_BIN=${TAGMARO_BIN};TAGMARO_SRC=${CMAKE_SOURCE_DIR};TAGMARO_BUILD=${CMAKE_BINARY_DIR};TAGMARO_ORACLES=${CMAKE_SOURCE_DIR}/build/oracles/node_modules;TAGMARO_WINE_RETRY=1")
endfunction()

# Test support: image writing and the outside decoders.
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
