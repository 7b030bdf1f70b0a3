# fz_form_module(<target>
#     SOURCES <file>...
#     [RESOURCES <NAME=file | file>...]
#     [STRINGS <file>]
#     [OUTPUT_NAME <name>]
#     [DEFINITIONS <definition>...])
#
# Builds a form module: a shared library <name>.Q3M in ${FZ_FORM_MODULE_DIR} (default
# <build>/formmodules) that links nothing of the program and exports only what the
# module marks with FZ_MODULE_EXPORT, together with the kit's resource exports.
#
# RESOURCES embeds files as named data resources. A bare file is stored under its file
# name with the first "." replaced by "_" (the name rule of the resource loader);
# NAME=file stores it under NAME (letters, digits and "_"). The bytes are taken as they
# are; a file that begins with "ziP" and the byte 1 is inflated by the program.
# STRINGS names a UTF-8 text file of numbered strings, one "number=text" per line.

set(FZ_MODULEKIT_DIR ${CMAKE_CURRENT_LIST_DIR})
# The kit's sources include "sdk/modulekit/..." and "abi/..." from the
# folder that holds both; nothing else of the program is on a module's include path.
get_filename_component(FZ_SDK_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
# GCC marks some symbols of the C++ library unique, and the dynamic loader then keeps
# a module loaded after the program frees it, with its old state: a freed module must
# really go. Clang makes no unique symbols and does not know the flag.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique FZ_CXX_HAS_NO_GNU_UNIQUE)
if(NOT FZ_FORM_MODULE_DIR)
  set(FZ_FORM_MODULE_DIR ${CMAKE_BINARY_DIR}/formmodules)
endif()

function(fz_form_module target)
  cmake_parse_arguments(A "" "STRINGS;OUTPUT_NAME" "SOURCES;RESOURCES;DEFINITIONS" ${ARGN})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "fz_form_module(${target}): SOURCES missing")
  endif()
  if(NOT A_OUTPUT_NAME)
    set(A_OUTPUT_NAME ${target})
  endif()

  set(entries "")
  set(depends ${FZ_MODULEKIT_DIR}/EmbedResources.cmake)
  foreach(item IN LISTS A_RESOURCES)
    if(item MATCHES "^([A-Za-z0-9_]+)=(.+)$")
      set(name ${CMAKE_MATCH_1})
      set(file ${CMAKE_MATCH_2})
    else()
      set(file ${item})
      get_filename_component(name ${file} NAME)
      string(FIND "${name}" "." dot)
      if(dot GREATER_EQUAL 0)
        string(SUBSTRING "${name}" 0 ${dot} head)
        math(EXPR rest "${dot} + 1")
        string(SUBSTRING "${name}" ${rest} -1 tail)
        set(name "${head}_${tail}")
      endif()
    endif()
    if(NOT name MATCHES "^[A-Za-z0-9_.]+$")
      message(FATAL_ERROR "fz_form_module(${target}): resource name '${name}' is not plain")
    endif()
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND entries "${name}=${file}")
    list(APPEND depends ${file})
  endforeach()
  set(strings "")
  if(A_STRINGS)
    get_filename_component(strings ${A_STRINGS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND depends ${strings})
  endif()

  # Items travel to the script joined by "|", since ";" would split the -D argument.
  string(REPLACE ";" "|" joined "${entries}")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${generated} "-DRESOURCES=${joined}" -DSTRINGS=${strings}
            -P ${FZ_MODULEKIT_DIR}/EmbedResources.cmake
    DEPENDS ${depends}
    COMMENT "Embedding the resources of ${A_OUTPUT_NAME}.Q3M"
    VERBATIM)

  add_library(${target} MODULE ${A_SOURCES} ${generated} ${FZ_MODULEKIT_DIR}/modulekit.cpp)
  target_include_directories(${target} PRIVATE ${FZ_SDK_ROOT})
  # FZ_MODULEKIT: the string allocator functions are the kit's own (see widestring.h).
  target_compile_definitions(${target} PRIVATE FZ_MODULEKIT ${A_DEFINITIONS})
  if(FZ_CXX_HAS_NO_GNU_UNIQUE)
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".Q3M"
    OUTPUT_NAME ${A_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${FZ_FORM_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC OFF)
  # The test programs learn the built modules and their folder from these.
  set_property(GLOBAL APPEND PROPERTY FZ_FORM_MODULES ${target})
  set_property(GLOBAL PROPERTY FZ_FORM_MODULE_DIR ${FZ_FORM_MODULE_DIR})
endfunction()
