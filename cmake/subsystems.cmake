# Every folder below src/ is one subsystem library. The subsystems call each
# other in both directions, so each is an OBJECT library and the objects are
# gathered into one static archive (kv_game) that the game and the tests link.
set(KV_SUBSYSTEMS
  core shell shell/console
  filesys filesys/middleware
  graphics/device graphics/renderer graphics/data graphics/characters graphics/movie
  match/core match/motion
  match/actions/shared match/actions/kick match/actions/receive match/actions/carry
  match/actions/contest match/actions/off_ball match/keeper
  match/ai/decisions match/ai/tactics match/setpieces match/scenes
  ui2d presentation presentation/replay presentation/effects presentation/pause presentation/result presentation/scenes sound modes frontend
  frontend/team_settings frontend/text_entry frontend/competition frontend/gallery)

# The tests, tools and benchmarks link the game as one shared library, so a
# change to one subsystem relinks that library and not each of the forty
# test binaries (the executables do not relink when only the library
# changed). The game itself links the same objects statically, so the
# installed program stands alone. Sanitizer and fuzz builds link statically.
option(KV_SHARED_GAME "Link tests, tools and benchmarks against a shared game library" ON)
if(KV_FUZZ OR KV_SANITIZE OR KV_TSAN)
  set(KV_SHARED_GAME OFF)
endif()
if(KV_SHARED_GAME)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Calls inside the library bind locally, as they do in the static game.
  add_compile_options(-fno-semantic-interposition)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
endif()

# What every game object needs: the source root and the system libraries.
add_library(kv_usage INTERFACE)
target_include_directories(kv_usage INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kv_usage INTERFACE PkgConfig::SDL2 OpenGL::GL ZLIB::ZLIB PkgConfig::FFMPEG Threads::Threads
                      ${CMAKE_DL_LIBS})

# The platform layer: our stand-ins for the Windows interfaces. It includes no
# game header.
file(GLOB KV_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*.cpp)
add_library(kv_platform OBJECT ${KV_PLATFORM_SOURCES})
target_link_libraries(kv_platform PUBLIC kv_usage)

set(KV_GAME_OBJECTS $<TARGET_OBJECTS:kv_platform>)
foreach(dir ${KV_SUBSYSTEMS})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  if(srcs)
    string(REPLACE "/" "_" name ${dir})
    add_library(kv_${name} OBJECT ${srcs})
    target_link_libraries(kv_${name} PUBLIC kv_usage)
    list(APPEND KV_GAME_OBJECTS $<TARGET_OBJECTS:kv_${name}>)
  endif()
endforeach()

# kv_game is what the tests, tools and benchmarks link; kv_game_static is the
# game's own (the same target when the build is static).
add_library(kv_game_static STATIC ${KV_GAME_OBJECTS})
target_link_libraries(kv_game_static PUBLIC kv_usage)
if(KV_SHARED_GAME)
  add_library(kv_game SHARED ${KV_GAME_OBJECTS})
  target_link_libraries(kv_game PUBLIC kv_usage)
else()
  add_library(kv_game ALIAS kv_game_static)
endif()

add_executable(kickvale ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kickvale PRIVATE kv_game_static)
