# Configures the source tree afresh without a build type (tests and
# benchmarks off) and checks the build type and optimisation it chose.
# Run by CTest: cmake -DSOURCE=... -DWORK=... -DGENERATOR=... -P this file.
unset(ENV{CMAKE_BUILD_TYPE})
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" -G "${GENERATOR}"
          -DNMQZ_BUILD_TESTS=OFF -DNMQZ_BUILD_BENCHMARKS=OFF
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuration failed: ${errors}")
endif()
file(STRINGS "${WORK}/CMakeCache.txt" type REGEX "^CMAKE_BUILD_TYPE:")
file(STRINGS "${WORK}/CMakeCache.txt" flags REGEX "^CMAKE_CXX_FLAGS_RELWITHDEBINFO:")
file(REMOVE_RECURSE "${WORK}")
if(NOT type MATCHES "=RelWithDebInfo$")
  message(FATAL_ERROR "default build type: ${type}")
endif()
if(NOT flags MATCHES "-O[123s]" OR NOT flags MATCHES "-g")
  message(FATAL_ERROR "default flags not optimised with debug information: ${flags}")
endif()
