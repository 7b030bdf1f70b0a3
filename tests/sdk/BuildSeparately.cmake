# Copies the kit (abi and sdk/modulekit) into a folder of its own, builds
# tests/sdk/project against that copy alone, and checks the module's exports.
#   cmake -DSOURCE=<repository> -DWORK=<scratch folder> [-DCXX=<C++ compiler>] -P BuildSeparately.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/kit/sdk)
file(COPY ${SOURCE}/abi DESTINATION ${WORK}/kit)
file(COPY ${SOURCE}/sdk/modulekit DESTINATION ${WORK}/kit/sdk)

set(compiler)
if(CXX)
  set(compiler -DCMAKE_CXX_COMPILER=${CXX})
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/sdk/project -B ${WORK}/build -G Ninja -DFZ_KIT=${WORK}/kit ${compiler}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the separate module project failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the separate module project failed:\n${out}")
endif()

set(module ${WORK}/build/formmodules/SAMPLE.Q3M)
if(NOT EXISTS ${module})
  message(FATAL_ERROR "no module at ${module}")
endif()
execute_process(COMMAND nm -D --defined-only ${module} RESULT_VARIABLE rc OUTPUT_VARIABLE symbols)
foreach(export DajParamF GetPageProc ZerujDruk FzModuleResourceData FzModuleResourceString)
  if(NOT symbols MATCHES "[ \t]T ${export}\n")
    message(FATAL_ERROR "${module} does not export ${export}:\n${symbols}")
  endif()
endforeach()
message(STATUS "built ${module} from the kit alone")
