# One static library per subsystem folder; sources are picked up from the folder and
# all its sub-folders, so adding a file or a sub-folder never needs an edit here.
#   fz_subsystem(<name> [DIR <sub-folder>] [EXCLUDE <sub-folder>...] DEPS <targets>... [PRIVATE_DEPS <targets>...])
# EXCLUDE leaves out sub-folders that build a library of their own.
# The library sees only its layer's include view (cmake/Layers.cmake) and exports no
# include folder: whoever links it sees what its own layer allows. DEPS are linked
# PUBLIC, for what the library's headers expose (Qt types, the layers below);
# PRIVATE_DEPS only for its own sources (libxml2, zlib, curl).
# A source whose first include is its own header (foo.cpp: #include "<folder>/foo.h")
# compiles that header alone before anything else, in the library's own include view;
# the header check (cmake/HeaderCheck.cmake) then need not compile it once more. Only
# without precompiled headers and unity builds, which put text before the first include.
# The sources are read at configure time, as the globs are.
function(fz_note_self_checked_headers folder)
  if(FZ_PCH OR CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(src ${ARGN})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" ".h" header ${src})
    if(NOT EXISTS ${header})
      continue()
    endif()
    # A smart pointer's deleter is instantiated at the end of the unit, where the rest of
    # the source may have completed a type the header only declares: such headers stay
    # in the header check.
    file(STRINGS ${header} owning REGEX "unique_ptr<|QPointer<|QScopedPointer<|shared_ptr<|QSharedPointer<"
         LIMIT_COUNT 1)
    if(owning)
      continue()
    endif()
    file(STRINGS ${src} first REGEX "^[ \t]*#[ \t]*include" LIMIT_COUNT 1)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    if(first MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"" AND CMAKE_MATCH_1 STREQUAL rel)
      set_property(GLOBAL APPEND PROPERTY FZ_SELF_CHECKED_HEADERS "${folder}|${rel}")
    endif()
  endforeach()
endfunction()

function(fz_subsystem name)
  cmake_parse_arguments(A "" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_DIR)
    set(dir ${dir}/${A_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  foreach(sub ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${sub}/")
  endforeach()
  if(NOT srcs)
    return()  # a folder gets its library with its first source
  endif()
  add_library(${name} STATIC ${srcs})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  fz_layer_view(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  fz_precompile(${name})
  fz_note_self_checked_headers(${folder} ${srcs})
  # No 8-bit text turns into QString (or back) without a named conversion.
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# One test binary per subsystem, built from tests/<name>/ and its sub-folders. Every
# test case becomes a CTest test of its own ("<name>.<Suite>.<Case>") that runs in a
# process of its own, so process-wide state never leaks from one case to the next and
# the cases run in parallel. The cases are listed when ctest starts, not at build time.
include(GoogleTest)
#
# Tests that show real windows sit in tests/<name>/xvfb/: they build test_<name>_xvfb,
# which runs as one CTest test "<name>.xvfb" (label xvfb) on a virtual X display, so a
# display starts once per binary, not per case; it writes its screenshots as PNG into
# <build>/screenshots/ for a person to look at. Without xvfb-run it is skipped.
function(fz_test name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${name}/xvfb/")
  file(GLOB_RECURSE xvfb_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/xvfb/*.cpp)
  if(xvfb_srcs)
    fz_xvfb_test(${name} ${xvfb_srcs} LIBS ${ARGN})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN} test_support)
  fz_fast_start(test_${name})
  fz_precompile(test_${name} TESTS)
  if(FZ_FAST_TESTS)
    fz_unity_batches(test_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name} ${srcs})
    target_compile_options(test_${name} PRIVATE -O1)
  endif()
  gtest_discover_tests(test_${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 120)
endfunction()

# Every case runs in a process of its own, so a test binary's start counts thousands of
# times: it records only the shared libraries it calls into (a binary without windows
# then loads Qt Core, not Qt Widgets and the forty libraries under it).
function(fz_fast_start target)
  target_link_options(${target} PRIVATE LINKER:--as-needed)
endfunction()

function(fz_xvfb_test name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  set(target test_${name}_xvfb)
  add_executable(${target} ${A_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/tests/support/widget_application.cpp)
  target_link_libraries(${target} PRIVATE ${A_LIBS} test_support Qt6::Widgets)
  fz_precompile(${target} TESTS)
  if(FZ_FAST_TESTS)
    fz_unity_batches(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${name}/xvfb ${A_UNPARSED_ARGUMENTS})
    target_compile_options(${target} PRIVATE -O1)
  endif()
  target_compile_definitions(${target} PRIVATE FZ_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  add_test(NAME ${name}.xvfb COMMAND ${PROJECT_SOURCE_DIR}/scripts/xvfb-launch $<TARGET_FILE:${target}>)
  set_tests_properties(${name}.xvfb PROPERTIES LABELS xvfb SKIP_RETURN_CODE 77 TIMEOUT 300)
endfunction()

# The test sources are many, short and mostly headers: with FZ_FAST_TESTS each binary
# is built in unity batches, up to FZ_TEST_BATCH files of one folder in one translation
# unit, at -O1 (at -O2 the optimiser, not parsing, is most of a test source's time).
# A batch never mixes folders: a folder's files test one area and include the same
# headers, and the batches of one folder do not move when files come or go elsewhere.
# In a batch the files share one scope, so a test file's file-local helpers (anonymous
# namespace or static: functions, classes, constants, globals) and file-scope macros
# carry names no other file of the same binary uses; a file that cannot (it includes
# headers that no other source may include beside it) opts out with the source
# property SKIP_UNITY_BUILD_INCLUSION, set next to its fz_test in tests/CMakeLists.txt.
#   fz_unity_batches(<target> <root folder> <sources>...)
function(fz_unity_batches target root)
  foreach(src ${ARGN})
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${root} ${dir})
    string(MAKE_C_IDENTIFIER "d_${rel}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${FZ_TEST_BATCH}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${key}_${batch})
  endforeach()
  # GCC warns of a class with a base or member from an anonymous namespace when the
  # class is not in the main file, taking the file for a header; in a batch no test
  # source is the main file, and each is still compiled once.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
