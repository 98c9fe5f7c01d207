# Configures, builds and runs one host app against an installed package:
#   cmake -DSOURCE=... -DBUILD=... -DPREFIX=... -DRUN="program|args" -P build_and_run_host.cmake
# (and, for a cross build, -DTOOLCHAIN=<toolchain file> -DEMULATOR="emulator|args" -DLINK_FLAGS=...)
# The program runs in the build folder; a test's own check is its exit code.
foreach(required SOURCE BUILD PREFIX RUN)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build_and_run_host: ${required} is not set")
  endif()
endforeach()

set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_PREFIX_PATH=${PREFIX})
if(GENERATOR)
  list(APPEND configure -G ${GENERATOR})
endif()
foreach(pair "C_COMPILER;CMAKE_C_COMPILER" "CXX_COMPILER;CMAKE_CXX_COMPILER" "BUILD_TYPE;CMAKE_BUILD_TYPE"
             "LAUNCHER;CMAKE_CXX_COMPILER_LAUNCHER" "LAUNCHER;CMAKE_C_COMPILER_LAUNCHER"
             "TOOLCHAIN;CMAKE_TOOLCHAIN_FILE" "LINK_FLAGS;CMAKE_EXE_LINKER_FLAGS")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(${from})
    list(APPEND configure -D${to}=${${from}})
  endif()
endforeach()

function(run_step what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${BUILD} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result})")
  endif()
endfunction()

string(REPLACE "|" ";" RUN "${RUN}")
file(MAKE_DIRECTORY ${BUILD})
string(TIMESTAMP started "%s")
run_step("configuring ${SOURCE}" ${configure})
run_step("building ${SOURCE}" ${CMAKE_COMMAND} --build ${BUILD})
string(TIMESTAMP built "%s")
list(POP_FRONT RUN program)
# EMULATOR (a cross build's, "|"-separated) runs a program built for another processor.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
run_step("running ${program}" ${EMULATOR} ${BUILD}/${program} ${RUN})
string(TIMESTAMP finished "%s")
math(EXPR build_seconds "${built} - ${started}")
math(EXPR run_seconds "${finished} - ${built}")
message(STATUS "${program}: configured and built in ${build_seconds} s, ran in ${run_seconds} s")
