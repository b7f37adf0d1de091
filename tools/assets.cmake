# The asset generator and the `assets` target that fills ${HP_ASSET_DIR} from
# the sources under assets/ (pictures, sounds, texts, font characters).

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
find_library(HP_MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(HP_MP3LAME_INCLUDE lame/lame.h REQUIRED)
find_path(HP_STB_INCLUDE stb/stb_rect_pack.h REQUIRED)

file(GLOB ASSETGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
list(REMOVE_ITEM ASSETGEN_SOURCES ${CMAKE_SOURCE_DIR}/tools/assetgen/main.cpp)
add_library(assetgen_core STATIC ${ASSETGEN_SOURCES})
target_include_directories(assetgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/assetgen
                                         PRIVATE ${HP_STB_INCLUDE} ${HP_MP3LAME_INCLUDE})
target_link_libraries(assetgen_core PUBLIC PkgConfig::CAIRO PkgConfig::RSVG PkgConfig::LIBPNG
                                           PkgConfig::PUGIXML ${HP_MP3LAME_LIBRARY})
add_executable(assetgen ${CMAKE_SOURCE_DIR}/tools/assetgen/main.cpp)
target_link_libraries(assetgen PRIVATE assetgen_core)

# The font subset needs a Python that has fontTools (Debian's python3-fonttools);
# a python3 earlier on PATH (a version manager's) may lack it, so prefer the system one.
if(NOT HP_FONT_PYTHON)
  foreach(candidate /usr/bin/python3 python3)
    execute_process(COMMAND ${candidate} -c "import fontTools.subset"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(HP_FONT_PYTHON ${candidate} CACHE FILEPATH "Python interpreter with fontTools")
      break()
    endif()
  endforeach()
  if(NOT HP_FONT_PYTHON)
    message(FATAL_ERROR "No python3 with fontTools found; run scripts/setup (python3-fonttools)")
  endif()
endif()
set(HP_SUBSET_FONT /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf CACHE FILEPATH
    "CJK font the game font is cut from (fonts-droid-fallback)")
set(HP_LATIN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "Font the game font takes ASCII from (fonts-dejavu-core); the CJK font has none")

file(GLOB_RECURSE HP_ASSET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(HP_ASSET_STAMP ${CMAKE_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${HP_ASSET_STAMP}
  COMMAND assetgen build --src ${CMAKE_SOURCE_DIR}/assets --out ${HP_ASSET_DIR}
          --font-script ${CMAKE_SOURCE_DIR}/tools/assetgen/make_font.py
          --python ${HP_FONT_PYTHON} --font ${HP_SUBSET_FONT} --latin-font ${HP_LATIN_FONT} --quiet
  COMMAND ${CMAKE_COMMAND} -E touch ${HP_ASSET_STAMP}
  DEPENDS assetgen ${HP_ASSET_SOURCES} ${CMAKE_SOURCE_DIR}/tools/assetgen/make_font.py
  COMMENT "Generating game assets into ${HP_ASSET_DIR}"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${HP_ASSET_STAMP})

# Lays screenshots out on one captioned page (scripts/screens).
add_executable(contactsheet ${CMAKE_SOURCE_DIR}/tools/contactsheet/main.cpp)
target_link_libraries(contactsheet PRIVATE PkgConfig::CAIRO)
