# sync_fuzz_target(<name> SOURCE <file> LIBRARIES <lib>... CORPUS <folder>...)
#
# With SYNC_FUZZ (clang): a libFuzzer program; every library is already instrumented by the root's
# fuzz options. Otherwise: the same harness linked with the replay main, and one test that feeds it
# every input of its corpus folders (seeds and the inputs kept from crashes alike).
if(NOT SYNC_FUZZ AND NOT TARGET sync_fuzz_replay)
  add_library(sync_fuzz_replay STATIC ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
endif()

function(sync_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "SOURCE" "LIBRARIES;CORPUS" ${ARGN})
  add_executable(${name} ${FUZZ_SOURCE})
  target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
  if(SYNC_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE sync_fuzz_replay)
    if(SYNC_TESTS)
      list(TRANSFORM FUZZ_CORPUS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
      add_test(NAME FuzzReplay.${name} COMMAND ${name} ${FUZZ_CORPUS})
    endif()
  endif()
endfunction()
