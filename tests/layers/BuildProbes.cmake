# The build's half of the layer check: tiny sources compiled against a layer's include
# view (cmake/Layers.cmake), one for each kind of crossing. Each is a target of its
# own, outside "all"; its CTest test builds it and expects the compiler to refuse the
# include ("refused") or to accept it ("allowed"). The header a probe includes is the
# first one found in the folder, so that moving files never leaves a probe refusing
# a header only because it is gone.
#   fz_layer_probe(<name> <layer folder> <allowed|refused> <folder to include> [ANGLE])
set(FZ_PROBE_DIR ${CMAKE_CURRENT_BINARY_DIR}/layer_probes)

function(fz_layer_probe name layer verdict folder)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(SORT headers)
  # A folder inside the one named may be a layer of its own (abi), which is
  # not what the probe means.
  set(header "")
  foreach(h ${headers})
    set(layer_of_h "")
    foreach(l ${FZ_LAYERS})
      string(LENGTH "${l}" n)
      string(LENGTH "${layer_of_h}" m)
      string(FIND "${h}" "${l}/" at)
      if(at EQUAL 0 AND n GREATER m)
        set(layer_of_h ${l})
      endif()
    endforeach()
    if(header STREQUAL "" AND layer_of_h STREQUAL folder)
      set(header ${h})
    endif()
  endforeach()
  if(NOT header)
    return() # nothing in that folder yet
  endif()
  if("ANGLE" IN_LIST ARGN)
    set(line "#include <${header}>")
  else()
    set(line "#include \"${header}\"")
  endif()
  set(src ${FZ_PROBE_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// ${layer} ${verdict}: ${line}\n${line}\n")
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${src})
  fz_layer_view(layer_probe_${name} ${layer})
  target_link_libraries(layer_probe_${name} PRIVATE Qt6::Gui Qt6::Svg LibXml2::LibXml2)
  set_target_properties(layer_probe_${name} PROPERTIES AUTOMOC OFF)
  add_test(NAME layers.build.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  # Probes build in the test's own build folder, one at a time.
  set_tests_properties(layers.build.${name} PROPERTIES RESOURCE_LOCK fz_build_folder TIMEOUT 300)
  if(verdict STREQUAL "refused")
    string(REGEX REPLACE "([.+])" "\\\\\\1" pattern ${header})
    set_tests_properties(layers.build.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}[^\n]*(No such file or directory|file not found)")
  endif()
endfunction()

fz_layer_probe(SubsystemReachesAnother model refused modules)
fz_layer_probe(SubsystemUsesAServiceInterface model allowed interfaces)
fz_layer_probe(SubsystemUsesTheDrawingLayer model allowed render)
fz_layer_probe(DrawingLayerReachesTheModel render refused model)
fz_layer_probe(CoreReachesASubsystem core refused model)
fz_layer_probe(CoreReachesAServiceInterface core refused interfaces)
fz_layer_probe(CoreUsesAContract core allowed abi)
fz_layer_probe(PrintUsesTheModel print allowed model)
fz_layer_probe(EditorUsesTheModel editor allowed model)
fz_layer_probe(PrintReachesTheEngine print refused calc)
fz_layer_probe(PrintReachesTheStore print refused store)
fz_layer_probe(EditorReachesTheEngine editor refused calc)
fz_layer_probe(EditorReachesTheStore editor refused store)
fz_layer_probe(RuntimeReachesAStandIn platform/runtime refused platform/os)
fz_layer_probe(StandInUsesTheRuntime platform/os allowed platform/runtime)
fz_layer_probe(ContractReachesTheRuntime abi refused platform/runtime)
fz_layer_probe(ProjectHeaderInAngleBrackets model refused core ANGLE)
fz_layer_probe(ProjectHeaderInQuotes model allowed core)
