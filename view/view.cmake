# The view: the renderer, headless pictures and the window. Only the `dread`
# command and the view's own tests and benchmarks link it; the game and the
# host never do, so `run` and `check` need no OpenGL.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(SDL2 REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# The mix (play, listen): OpenAL Soft, whose loopback device renders without a sound card.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# The GLSL programs of content/shaders are built in, so a picture never depends on the working folder.
file(GLOB DREAD_SHADER_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/shaders/*)
set(DREAD_SHADER_CPP ${CMAKE_BINARY_DIR}/generated/view_shaders.cpp)
# The source is made at configure time, so an edited shader must make the build configure again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DREAD_SHADER_FILES})
set(shader_entries "")
foreach(f ${DREAD_SHADER_FILES})
  get_filename_component(name ${f} NAME)
  file(READ ${f} text)
  string(APPEND shader_entries "    {\"${name}\", R\"glsl(${text})glsl\"},\n")
endforeach()
file(CONFIGURE OUTPUT ${DREAD_SHADER_CPP} CONTENT "// Made by view/view.cmake from content/shaders.
#include <string_view>
#include <utility>
#include \"view/shaders.hpp\"
namespace dread::view {
std::string_view shaderSource(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> sources[] = {
${shader_entries}  };
  for (auto& [n, s] : sources)
    if (n == name) return s;
  return {};
}
}  // namespace dread::view
" @ONLY)

file(GLOB DREAD_VIEW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/view/*.cpp)
# The subcommands' options are the command's own; the rest is the module's.
list(REMOVE_ITEM DREAD_VIEW_SOURCES ${CMAKE_SOURCE_DIR}/view/commands.cpp)
add_library(dread_view OBJECT ${DREAD_VIEW_SOURCES} ${DREAD_SHADER_CPP})
set_target_properties(dread_view PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(dread_view PRIVATE ${DREAD_WARNINGS})
target_compile_definitions(dread_view PRIVATE DREAD_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
target_include_directories(dread_view SYSTEM PRIVATE ${IMGUI_INCLUDE_DIRS} ${SDL2_INCLUDE_DIRS})
set(DREAD_VIEW_LIBRARIES OpenGL::OpenGL OpenGL::EGL PNG::PNG PkgConfig::IMGUI PkgConfig::OPENAL SDL2::SDL2 ${CMAKE_DL_LIBS})
target_link_libraries(dread_view PUBLIC dread_harness dread_game ${DREAD_VIEW_LIBRARIES})

# The command loads the view as a module (dread-view.so beside it) for play, shot and listen only:
# mapping and relocating these libraries cost a check of a small file most of its time. The
# module takes the game, the harness and the standard library from the command (exported with
# ENABLE_EXPORTS), so there is one copy of each, and links only the view's own libraries.
add_library(dread_view_module MODULE $<TARGET_OBJECTS:dread_view>)
set_target_properties(dread_view_module PROPERTIES PREFIX "" OUTPUT_NAME dread-view)
target_link_libraries(dread_view_module PRIVATE ${DREAD_VIEW_LIBRARIES})
target_sources(dread PRIVATE ${CMAKE_SOURCE_DIR}/view/commands.cpp)
target_compile_definitions(dread PRIVATE DREAD_VIEW_MODULE="$<TARGET_FILE_NAME:dread_view_module>")
set_target_properties(dread PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(dread PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(dread dread_view_module)
include(GNUInstallDirs)
install(TARGETS dread RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dread_view_module LIBRARY DESTINATION lib/dread)

# Pixel tests: known scenes rendered headless, checked pixel by pixel.
file(GLOB_RECURSE DREAD_VIEW_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/view/*_test.cpp)
if(DREAD_VIEW_TEST_SOURCES)
  add_executable(dread_view_tests ${DREAD_VIEW_TEST_SOURCES})
  target_compile_options(dread_view_tests PRIVATE ${DREAD_WARNINGS})
  target_compile_definitions(dread_view_tests PRIVATE DREAD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(dread_view_tests PRIVATE dread_view dread_harness dread_game GTest::gtest GTest::gtest_main)
  # Leak checking stays off for what renders: LeakSanitizer's end-of-process stop of every thread
  # now and then crashes among llvmpipe's threads. Address and undefined-behaviour checks stay on.
  gtest_discover_tests(dread_view_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS view
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The window in a virtual display. Not in the sanitizer build: the X and SDL libraries keep
# allocations to the end of the process that only a leak list of theirs would excuse.
if(NOT DREAD_SANITIZE)
  add_test(NAME view.play_window COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/play_window.sh $<TARGET_FILE_DIR:dread> ${CMAKE_SOURCE_DIR})
  set_tests_properties(view.play_window PROPERTIES SKIP_RETURN_CODE 77 LABELS view TIMEOUT 60)
  add_test(NAME view.play_reload COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/play_reload.sh $<TARGET_FILE_DIR:dread> ${CMAKE_SOURCE_DIR})
  set_tests_properties(view.play_reload PROPERTIES SKIP_RETURN_CODE 77 LABELS view TIMEOUT 60)
  add_test(NAME view.play_touch COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/play_touch.sh $<TARGET_FILE_DIR:dread> ${CMAKE_SOURCE_DIR})
  set_tests_properties(view.play_touch PROPERTIES SKIP_RETURN_CODE 77 LABELS view TIMEOUT 60)
  add_test(NAME view.play_sound COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/play_sound.sh $<TARGET_FILE_DIR:dread>)
  set_tests_properties(view.play_sound PROPERTIES SKIP_RETURN_CODE 77 LABELS view TIMEOUT 60)
endif()

# The view's benchmarks: a frame of a sample level on the software renderer, and the scene walk alone.
if(DREAD_BENCHMARKS)
  add_executable(dread_view_bench ${CMAKE_SOURCE_DIR}/bench/view/view_bench.cpp ${CMAKE_SOURCE_DIR}/bench/view/sound_bench.cpp)
  target_compile_options(dread_view_bench PRIVATE ${DREAD_WARNINGS})
  target_compile_definitions(dread_view_bench PRIVATE DREAD_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  target_link_libraries(dread_view_bench PRIVATE dread_view dread_harness dread_game benchmark::benchmark benchmark::benchmark_main)
endif()
add_test(NAME view.shot_command COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/shot_command.sh $<TARGET_FILE_DIR:dread> ${CMAKE_SOURCE_DIR})
set_tests_properties(view.shot_command PROPERTIES LABELS view TIMEOUT 60 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
add_test(NAME view.module COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/view_module.sh $<TARGET_FILE_DIR:dread> ${CMAKE_SOURCE_DIR} $<TARGET_FILE_NAME:dread_view_module>)
set_tests_properties(view.module PROPERTIES LABELS view TIMEOUT 60 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
# An edited shader reaches the next incremental build.
add_test(NAME view.shader_dependency COMMAND bash ${CMAKE_SOURCE_DIR}/tests/view/shader_dependency.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_GENERATOR})
set_tests_properties(view.shader_dependency PROPERTIES SKIP_RETURN_CODE 77 LABELS view TIMEOUT 30)
