# Precompiled headers: every library and test binary precompiles the Qt and standard
# headers that nearly all its sources include, so that each source stops parsing them
# again. Only outside headers go in, never a project header, so a precompiled header
# never widens what a layer sees. Off by default: GCC 12 crashes (internal compiler
# error) compiling the module layer's sources against its precompiled header, and with
# clang (the fuzz build) ccache would miss every source that uses one, since clang's
# precompiled headers carry time stamps and absolute paths. FZ_PCH=ON builds with them.
option(FZ_PCH "Precompile the Qt and standard headers of the libraries and tests" OFF)

set(FZ_PCH_CORE <QString> <QByteArray> <QStringList> <QHash> <QList> <QFile>
                <algorithm> <functional> <map> <memory> <string> <vector>)
set(FZ_PCH_GUI <QImage> <QPainter> <QFont> <QColor>)
set(FZ_PCH_TESTS <gtest/gtest.h>)

# ccache reuses results built with a precompiled header only when it may skip checking
# the header's macros and time stamps; the setting is added to whatever ccache is set
# to already. GCC must also name the header in its preprocessed output.
if(FZ_PCH)
  foreach(lang C CXX)
    set(launcher ${CMAKE_${lang}_COMPILER_LAUNCHER})
    list(LENGTH launcher n)
    if(n EQUAL 1 AND launcher MATCHES "(^|/)ccache$")
      set(sloppiness $ENV{CCACHE_SLOPPINESS})
      if(NOT sloppiness)
        execute_process(COMMAND ${launcher} --get-config sloppiness
                        OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
      string(REPLACE " " "" sloppiness "${sloppiness}")
      foreach(item pch_defines time_macros)
        if(NOT ",${sloppiness}," MATCHES ",${item},")
          set(sloppiness "${sloppiness},${item}")
        endif()
      endforeach()
      string(REGEX REPLACE "^," "" sloppiness "${sloppiness}")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${sloppiness} ${launcher})
      set(FZ_PCH_CCACHE TRUE)
    endif()
  endforeach()
endif()

# fz_precompile(<target> [TESTS])
function(fz_precompile target)
  if(NOT FZ_PCH)
    return()
  endif()
  set(headers ${FZ_PCH_CORE})
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs AND ("Qt6::Gui" IN_LIST libs OR "Qt6::Widgets" IN_LIST libs))
    list(APPEND headers ${FZ_PCH_GUI})
  endif()
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers ${FZ_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(FZ_PCH_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endfunction()
