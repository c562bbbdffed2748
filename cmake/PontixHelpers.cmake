# Build helpers shared by every subsystem.

# Warnings are errors for our own code only.
add_library(pontix_warnings INTERFACE)
target_compile_options(pontix_warnings INTERFACE -Wall -Wextra -Werror)

# pontix_add_library(NAME SOURCES ... [DEPENDS ...])
# A static library of one subsystem; its headers are reached as "<folder>/<file>.h" from src/.
function(pontix_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE pontix_warnings)
endfunction()

# pontix_add_test(NAME SOURCES ... [DEPENDS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest binary per subsystem. Label "threaded" puts a test binary in the
# ThreadSanitizer run; every test sees fresh PONTIX_HOME and PONTIX_RUNTIME_DIR folders
# set up by the test main, never the user's own.
function(pontix_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} pontix_testmain GTest::gtest GTest::gmock
                                          pontix_warnings)
    # g++ 12 at -O3 (release) reports the inlined copies of std::string's operator+ as overlapping
    # (-Wrestrict), a false positive of that compiler; the sources avoid the pattern, the
    # tests keep it readable and see the warning without failing on it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
       AND CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${name} PRIVATE -Wno-error=restrict)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Discovered tests take a single label (a list does not survive discovery); "threaded"
    # wins, since it decides which binaries also run under ThreadSanitizer.
    if("threaded" IN_LIST ARG_LABELS)
        set(labels threaded)
    elseif(ARG_LABELS)
        list(GET ARG_LABELS 0 labels)
    else()
        set(labels unit)
    endif()
    # Tests find the programs they start and the files they read through the build folder
    # named at run time (tests/support/build_paths.h): nothing of the build's location goes
    # into a compiled object, so a build at another path reuses them from the cache.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
                   ENVIRONMENT "PONTIX_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pontix_add_fuzzer(NAME SOURCES ... [DEPENDS ...])
# A libFuzzer target; CTest runs it for PONTIX_FUZZ_SECONDS from its seed corpus.
function(pontix_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} pontix_warnings)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set(work ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
    add_test(NAME fuzz.${name}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${corpus} -DWORK=${work}
                -DSECONDS=${PONTIX_FUZZ_SECONDS} -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
