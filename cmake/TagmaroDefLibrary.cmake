# tagmaro_add_def_library: a DLL whose exports are listed in a .def file.
#
#   tagmaro_add_def_library(<target> DEF <file.def> SOURCES <src>...
#                           [OUTPUT_NAME <name>] [SUFFIX <suffix>])
#
# Every DLL with a .def goes through this function; it is the one place
# where stdcall decoration is decided.
#
# Writing the .def
#   - One .def for both builds. Name each stdcall (WINAPI, CALLBACK) export
#     as the i686 compiler decorates it: the name, "@", and the bytes of its
#     arguments (4 for each int, pointer, handle, WORD or tg::PtrWord; 8 for
#     a double or a 64-bit integer), e.g.
#         LIBRARY Strikod.dll
#         EXPORTS
#             Bar_GetDataLengthFromType@4 @7
#             Bar_BarToBitmap@52 @1
#     cdecl exports and DATA entries are written plain. Ordinals (" @7") and
#     NONAME/DATA/PRIVATE keep their usual meaning.
#   - If unsure of a size, build i686 and read the symbol the compiler made:
#         i686-w64-mingw32-nm build/i686/<dir>/CMakeFiles/<target>.dir/<src>.obj | grep ' T _'
#     A wrong or missing decoration fails the i686 link ("Cannot export
#     ...: symbol not defined"); the linker never guesses (no stdcall fixup).
#
# What each build does with it
#   - x86_64 has no stdcall decoration: the decorations are dropped from a
#     copy of the .def in the build folder and that copy is linked.
#   - i686 links the .def as written with --kill-at, so the DLL exports the
#     plain names (the names callers pass to GetProcAddress, the same in both
#     builds). The linker's import library would then carry the plain names
#     too, which callers compiled against the header cannot link (they ask
#     for _Name@N); it is rebuilt from the .def with `dlltool -k`, which keeps
#     the decorated symbols and imports the plain names.
#
# Linking the import library is then ordinary: target_link_libraries(<caller>
# PRIVATE <target>). Callers that load the DLL at run time need only its
# header. Targets whose DLL must keep another name or extension (driver
# plug-ins: "L" prefix, ".D32") pass OUTPUT_NAME and SUFFIX.
# Both helpers below read a .def as described above; tagmaro_def_exports
# gives an existing target (a program with exports, such as Portmanz) its
# exports, tagmaro_add_def_library makes the DLL and its import library.
function(_tagmaro_linked_def target def out)
  get_filename_component(def ${def} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT EXISTS ${def})
    message(FATAL_ERROR "${target}: no .def file ${def}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(READ ${def} text)
  if(NOT TAGMARO_32)
    # Name@N -> Name; an ordinal (" @N") has a blank before its "@".
    string(REGEX REPLACE "([A-Za-z0-9_?$])@[0-9]+" "\\1" text "${text}")
  endif()
  # The linked copy is rewritten only when it changes, so that a configure
  # run does not relink every target.
  set(linked ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  set(old "")
  if(EXISTS ${linked})
    file(READ ${linked} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${linked} "${text}")
  endif()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# tagmaro_def_exports(<target> DEF <file.def>): the exports of a program.
function(tagmaro_def_exports target)
  cmake_parse_arguments(D "" "DEF" "" ${ARGN})
  if(NOT D_DEF)
    message(FATAL_ERROR "tagmaro_def_exports(${target}): DEF is required")
  endif()
  _tagmaro_linked_def(${target} ${D_DEF} linked)
  target_link_options(${target} PRIVATE ${linked})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${linked})
  if(TAGMARO_32)
    target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--disable-stdcall-fixup)
  endif()
endfunction()

function(tagmaro_add_def_library target)
  cmake_parse_arguments(D "" "DEF;OUTPUT_NAME;SUFFIX" "SOURCES" ${ARGN})
  if(NOT D_DEF OR NOT D_SOURCES)
    message(FATAL_ERROR "tagmaro_add_def_library(${target}): DEF and SOURCES are required")
  endif()
  if(D_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tagmaro_add_def_library(${target}): unknown arguments ${D_UNPARSED_ARGUMENTS}")
  endif()
  _tagmaro_linked_def(${target} ${D_DEF} linked)

  add_library(${target} SHARED ${D_SOURCES} ${linked})
  if(D_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${D_OUTPUT_NAME})
  endif()
  if(D_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${D_SUFFIX})
  endif()
  if(TAGMARO_32)
    target_link_options(${target} PRIVATE -Wl,--kill-at -Wl,--disable-stdcall-fixup)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} -d ${linked} -D $<TARGET_FILE_NAME:${target}> -k -l $<TARGET_LINKER_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
