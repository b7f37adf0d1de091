# Tests of the asset generator and of the generated shared assets.
if(NOT TARGET assetgen_core)
  return()
endif()

file(GLOB HP_TOOL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/*.cpp)
if(HP_TOOL_TEST_SOURCES)
  pkg_check_modules(HP_SDL2_MIXER IMPORTED_TARGET SDL2_mixer)
  add_executable(tool_tests ${HP_TOOL_TEST_SOURCES})
  target_link_libraries(tool_tests PRIVATE assetgen_core PkgConfig::FREETYPE PkgConfig::PUGIXML
                                           GTest::gtest GTest::gtest_main)
  target_compile_definitions(tool_tests PRIVATE HP_ASSET_DIR="${HP_ASSET_DIR}" HP_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(HP_SDL2_MIXER_FOUND)
    target_link_libraries(tool_tests PRIVATE PkgConfig::HP_SDL2_MIXER)
    target_compile_definitions(tool_tests PRIVATE HP_HAVE_SDL_MIXER=1)
  endif()
  add_dependencies(tool_tests assets)
  gtest_discover_tests(tool_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 300 LABELS fast)
endif()

# Two runs of the generator must give the same bytes.
add_test(NAME assetgen_deterministic
         COMMAND ${CMAKE_COMMAND}
                 -DASSETGEN=$<TARGET_FILE:assetgen>
                 -DSRC=${CMAKE_SOURCE_DIR}/assets
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/assetgen-determinism
                 -DFONT_SCRIPT=${CMAKE_SOURCE_DIR}/tools/assetgen/make_font.py
                 -DPYTHON=${HP_FONT_PYTHON} -DCJK_FONT=${HP_SUBSET_FONT} -DLATIN_FONT=${HP_LATIN_FONT}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/deterministic.cmake)
set_tests_properties(assetgen_deterministic PROPERTIES TIMEOUT 300 LABELS slow)
