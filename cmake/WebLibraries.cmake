# The libraries of the WebAssembly build, as the targets the desktop build
# takes from Debian's packages (SDL2::SDL2, box2d::box2d, ...), over the static
# archives that web/build-libraries made in LW_WEB_PREFIX from Debian's
# source packages.
set(LW_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-libraries/prefix" CACHE PATH
    "Prefix of the libraries built for WebAssembly (web/build-libraries)")
if(NOT EXISTS "${LW_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly libraries in ${LW_WEB_PREFIX}: run web/build-libraries first (./run --web does).")
endif()

function(lw_web_library target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${LW_WEB_PREFIX}/lib/${archive}")
  target_include_directories(${target} INTERFACE ${ARGN})
endfunction()

set(inc "${LW_WEB_PREFIX}/include")
lw_web_library(SDL2::SDL2 libSDL2.a "${inc}/SDL2")
lw_web_library(freetype_web libfreetype.a "${inc}/freetype2")
lw_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${inc}/SDL2")
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE freetype_web SDL2::SDL2)
lw_web_library(SDL2_image::SDL2_image libSDL2_image.a "${inc}/SDL2")
target_link_libraries(SDL2_image::SDL2_image INTERFACE SDL2::SDL2)
lw_web_library(box2d::box2d libbox2d.a "${inc}")
lw_web_library(LibXml2::LibXml2 libxml2.a "${inc}/libxml2")
lw_web_library(PkgConfig::UTF8PROC libutf8proc.a "${inc}")
target_compile_definitions(PkgConfig::UTF8PROC INTERFACE UTF8PROC_STATIC)
lw_web_library(PkgConfig::STB libstb.a "${inc}/stb")
lw_web_library(ogg_web libogg.a "${inc}")
lw_web_library(PkgConfig::VORBISENC libvorbis.a "${inc}")
target_link_libraries(PkgConfig::VORBISENC INTERFACE ogg_web)
# zlib: the shared packs' zip files (engine/archive).
lw_web_library(ZLIB::ZLIB libz.a "${inc}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${inc}")
# The browser runs main() itself: there is no SDL2main to link.
add_library(SDL2::SDL2main INTERFACE IMPORTED GLOBAL)

# Whole-archive linking (the component registry fills from static
# initialisers) spelled for emscripten's linker.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Every translation unit: exceptions on (the readers, templates and audio
# throw and catch), SDL from the prefix rather than emscripten's own.
add_compile_options(-fexceptions -sUSE_SDL=0)
# Routines use <experimental/coroutine> here (engine/time/Coroutine.h), which
# this clang marks as going away.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sUSE_SDL=0)
