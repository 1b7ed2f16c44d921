# libFuzzer targets: built only with clang, in a build directory of their own
# (scripts/fuzz.sh and scripts/test.sh make it), from the sources they reach.
set(ONDALINK_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined)

# The radio's vocabulary, which every parser reaches, instrumented once.
add_library(ondalink_fuzz_radio STATIC
  ${PROJECT_SOURCE_DIR}/src/radio/levels.cpp
  ${PROJECT_SOURCE_DIR}/src/radio/mode.cpp
  ${PROJECT_SOURCE_DIR}/src/radio/morse.cpp
  ${PROJECT_SOURCE_DIR}/src/radio/switches.cpp
)
target_include_directories(ondalink_fuzz_radio PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_compile_options(ondalink_fuzz_radio PUBLIC ${ONDALINK_FUZZ_FLAGS})
target_link_options(ondalink_fuzz_radio PUBLIC -fsanitize=fuzzer,address,undefined)
ondalink_target_defaults(ondalink_fuzz_radio)

# ondalink_fuzzer(NAME SOURCE...): a fuzzer from its entry file and the sources it reaches.
function(ondalink_fuzzer name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ondalink_fuzz_radio)
  ondalink_target_defaults(${name})
endfunction()
