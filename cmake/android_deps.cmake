# The libraries the game links, built from their sources for Android (the
# NDK's toolchain): android/deps.sh unpacks them under MA_ANDROID_DEPS.
#   sdl2/          SDL's release (its Java side is built by Gradle from it too)
#   sdl2-ttf/ freetype/ bullet/ glm/ nlohmann-json/   Debian's source packages
# SDL is a shared library (libSDL2.so: SDL's activity loads it, and its own
# JNI_OnLoad registers SDL's natives); the rest links into libmain.so.
set(ma_deps "${MA_ANDROID_DEPS}")
foreach(d sdl2 sdl2-ttf freetype bullet glm nlohmann-json)
  if(NOT EXISTS "${ma_deps}/${d}/CMakeLists.txt" AND NOT EXISTS "${ma_deps}/${d}/glm")
    message(FATAL_ERROR "MA_ANDROID_DEPS: no ${ma_deps}/${d} (run android/deps.sh)")
  endif()
endforeach()

set(BUILD_SHARED_LIBS OFF)
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory("${ma_deps}/sdl2" deps/sdl2 EXCLUDE_FROM_ALL)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2)
endif()

# FreeType without the optional codecs it would look for on the build machine.
foreach(o FT_DISABLE_ZLIB FT_DISABLE_BZIP2 FT_DISABLE_PNG FT_DISABLE_HARFBUZZ FT_DISABLE_BROTLI)
  set(${o} ON CACHE BOOL "" FORCE)
endforeach()
add_subdirectory("${ma_deps}/freetype" deps/freetype EXCLUDE_FROM_ALL)
add_library(Freetype::Freetype ALIAS freetype)
set(FREETYPE_LIBRARY freetype)
set(FREETYPE_INCLUDE_DIRS "${ma_deps}/freetype/include")
set(FREETYPE_INCLUDE_DIR_ft2build "${ma_deps}/freetype/include")
set(FREETYPE_INCLUDE_DIR_freetype2 "${ma_deps}/freetype/include")

set(SDL2TTF_VENDORED OFF CACHE BOOL "" FORCE)
set(SDL2TTF_HARFBUZZ OFF CACHE BOOL "" FORCE)
set(SDL2TTF_SAMPLES OFF CACHE BOOL "" FORCE)
set(SDL2TTF_INSTALL OFF CACHE BOOL "" FORCE)
add_subdirectory("${ma_deps}/sdl2-ttf" deps/sdl2-ttf EXCLUDE_FROM_ALL)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf)
endif()

# Bullet: the three libraries the game uses, nothing of its demos or tools.
foreach(o BUILD_BULLET2_DEMOS BUILD_CPU_DEMOS BUILD_OPENGL3_DEMOS BUILD_EXTRAS BUILD_UNIT_TESTS
          BUILD_PYBULLET BUILD_BULLET3 INSTALL_LIBS INSTALL_CMAKE_FILES USE_GRAPHICAL_BENCHMARK)
  set(${o} OFF CACHE BOOL "" FORCE)
endforeach()
add_subdirectory("${ma_deps}/bullet" deps/bullet EXCLUDE_FROM_ALL)
set(BULLET_LIBRARIES BulletDynamics BulletCollision LinearMath)
set(BULLET_INCLUDE_DIRS "${ma_deps}/bullet/src")

# Header-only: glm and nlohmann-json, as the targets their packages export.
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ma_deps}/glm")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ma_deps}/nlohmann-json/single_include")
set(ma_deps_given ON)
