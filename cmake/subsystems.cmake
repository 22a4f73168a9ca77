# Every folder below src/ is one subsystem library. The subsystems call each
# other in both directions, so each is an OBJECT library and the objects are
# gathered into one static archive (kv_game) that the game and the tests link.
set(KV_SUBSYSTEMS
  core shell shell/console
  filesys filesys/middleware
  graphics/device graphics/renderer graphics/data graphics/characters graphics/movie
  match/core match/motion match/actions match/setpieces match/situations match/ai
  ui2d presentation sound modes frontend)

# The platform layer: our stand-ins for the Windows interfaces. It includes no
# game header.
file(GLOB KV_PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/*.cpp)
add_library(kv_platform STATIC ${KV_PLATFORM_SOURCES})
target_include_directories(kv_platform PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kv_platform PUBLIC PkgConfig::SDL2 OpenGL::GL ZLIB::ZLIB PkgConfig::FFMPEG Threads::Threads ${CMAKE_DL_LIBS})

set(KV_GAME_OBJECTS)
foreach(dir ${KV_SUBSYSTEMS})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  if(srcs)
    string(REPLACE "/" "_" name ${dir})
    add_library(kv_${name} OBJECT ${srcs})
    target_include_directories(kv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kv_${name} PUBLIC kv_platform)
    list(APPEND KV_GAME_OBJECTS $<TARGET_OBJECTS:kv_${name}>)
  endif()
endforeach()

add_library(kv_game STATIC ${KV_GAME_OBJECTS})
target_include_directories(kv_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kv_game PUBLIC kv_platform)

add_executable(kickvale ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kickvale PRIVATE kv_game)
