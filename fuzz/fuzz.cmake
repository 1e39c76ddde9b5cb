# Fuzz targets of the loaders. Each target's entry point is built twice:
# - always, with a small replay main, so ctest feeds it the seed corpus and the
#   regression inputs (fast, deterministic, any compiler);
# - with DREAD_FUZZ=ON and clang, as a libFuzzer binary (`make fuzz`).
set(DREAD_FUZZ_TARGETS fuzz_scene fuzz_content fuzz_scenario fuzz_scenario_run fuzz_trail fuzz_sound fuzz_font fuzz_picture)
set(DREAD_FUZZ_CORPUS_fuzz_scene ${CMAKE_SOURCE_DIR}/content/scenes ${CMAKE_SOURCE_DIR}/tests/content/scenes
  ${CMAKE_SOURCE_DIR}/tests/fixtures/loaders)
set(DREAD_FUZZ_CORPUS_fuzz_content ${CMAKE_SOURCE_DIR}/fuzz/corpus/content)
set(DREAD_FUZZ_CORPUS_fuzz_scenario ${CMAKE_SOURCE_DIR}/content/scenarios ${CMAKE_SOURCE_DIR}/tests/content/scenarios)
set(DREAD_FUZZ_CORPUS_fuzz_scenario_run ${DREAD_FUZZ_CORPUS_fuzz_scenario})
set(DREAD_FUZZ_CORPUS_fuzz_trail ${CMAKE_SOURCE_DIR}/fuzz/corpus/trail)
set(DREAD_FUZZ_CORPUS_fuzz_sound ${CMAKE_SOURCE_DIR}/tests/content/sounds ${CMAKE_SOURCE_DIR}/tests/fixtures/checker_sounds/sounds)
set(DREAD_FUZZ_CORPUS_fuzz_font ${CMAKE_SOURCE_DIR}/fuzz/corpus/font)
set(DREAD_FUZZ_CORPUS_fuzz_picture ${CMAKE_SOURCE_DIR}/content/pictures ${CMAKE_SOURCE_DIR}/tests/content/pictures)

# The replay main, compiled once for every target.
add_library(dread_fuzz_replay_main OBJECT fuzz/replay_main.cpp)
target_compile_options(dread_fuzz_replay_main PRIVATE ${DREAD_WARNINGS})
target_link_libraries(dread_fuzz_replay_main PRIVATE dread_game)

foreach(target ${DREAD_FUZZ_TARGETS})
  # What a long run found, once fixed: replayed by ctest with the seeds.
  if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/regressions/${target})
    list(APPEND DREAD_FUZZ_CORPUS_${target} ${CMAKE_SOURCE_DIR}/fuzz/regressions/${target})
  endif()
  add_executable(${target}_replay fuzz/${target}.cpp $<TARGET_OBJECTS:dread_fuzz_replay_main>)
  target_compile_options(${target}_replay PRIVATE ${DREAD_WARNINGS})
  target_compile_definitions(${target}_replay PRIVATE DREAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target}_replay PRIVATE dread_harness dread_testing dread_game)
  add_test(NAME fuzz.replay.${target} COMMAND ${target}_replay ${DREAD_FUZZ_CORPUS_${target}})
  set_tests_properties(fuzz.replay.${target} PROPERTIES LABELS fuzz)
  if(DREAD_FUZZ)
    add_executable(${target} fuzz/${target}.cpp)
    target_compile_definitions(${target} PRIVATE DREAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE dread_harness dread_testing dread_game)
  endif()
endforeach()
