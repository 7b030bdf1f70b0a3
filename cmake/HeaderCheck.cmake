# Every header of the program compiles on its own: each .h of the program's folders is
# included alone by a generated source of its own, compiled against the include view
# of the header's layer (cmake/Layers.cmake), with no precompiled header and outside
# any unity batch, so a header that leans on an include of whoever includes it first,
# or converts a QPointer/unique_ptr of a type it only declares, fails the build. The
# binary contracts (abi/) have abi_check, which holds them to the standard library.
#
# Only parsing counts here, so the sources compile at -O0 without debug information
# (a header alone emits next to no code); an ordinary object, rather than
# -fsyntax-only, lets ccache keep the results and ninja see the step done.
#
# A header whose own source includes it first is compiled alone by its library's build
# already (no precompiled header, no unity batch there), in the same layer's view, and
# is left out here unless it holds smart pointers (see fz_note_self_checked_headers);
# about half the headers are compiled by this check.
#
# One object library per layer: header_check_<layer>; the target header_check builds
# them all, and so does the default build (scripts/test).
function(fz_header_check)
  # Headers a library source already compiles alone, in the same layer's view
  # (fz_note_self_checked_headers in cmake/Subsystem.cmake).
  get_property(self_checked GLOBAL PROPERTY FZ_SELF_CHECKED_HEADERS)
  set(folders ${FZ_PROGRAM_FOLDERS})
  list(REMOVE_ITEM folders abi)
  set(root ${CMAKE_BINARY_DIR}/header_check)
  set(layers "")
  foreach(folder ${folders})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
      # The header's layer is the longest folder of the map that holds it.
      set(layer "")
      set(layer_length 0)
      foreach(candidate ${FZ_LAYERS})
        string(FIND "${rel}" "${candidate}/" at)
        string(LENGTH "${candidate}" length)
        if(at EQUAL 0 AND length GREATER layer_length)
          set(layer ${candidate})
          set(layer_length ${length})
        endif()
      endforeach()
      if(NOT layer)
        message(FATAL_ERROR "${rel}: its folder is not in the layer map (cmake/Layers.cmake)")
      endif()
      if("${layer}|${rel}" IN_LIST self_checked)
        continue()
      endif()
      string(MAKE_C_IDENTIFIER "${layer}" key)
      string(MAKE_C_IDENTIFIER "${rel}" name)
      set(src ${root}/${key}/${name}.cpp)
      # Rewritten only when the text changes, so a configure rebuilds nothing.
      file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${rel}\"\n")
      list(APPEND sources_${key} ${src})
      if(NOT key IN_LIST layers)
        list(APPEND layers ${key})
        set(folder_${key} ${layer})
      endif()
    endforeach()
  endforeach()

  add_custom_target(header_check ALL)
  foreach(key ${layers})
    set(target header_check_${key})
    add_library(${target} OBJECT ${sources_${key}})
    fz_layer_view(${target} ${folder_${key}})
    # The outside headers any layer's headers may name; no library is linked, so a
    # header still sees only its layer's folders of the project.
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::PrintSupport
                          Qt6::Network LibXml2::LibXml2 ZLIB::ZLIB CURL::libcurl LibArchive::LibArchive)
    # As the libraries compile their own sources.
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    target_compile_options(${target} PRIVATE -O0 -g0)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
    add_dependencies(header_check ${target})
  endforeach()
endfunction()
