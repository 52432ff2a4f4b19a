# The layers every build of Hueland shares, one target each, defined once for the game's own
# project, the browser build (web/CMakeLists.txt) and the fuzz build (fuzz/CMakeLists.txt):
#
#   <prefix>_warnings  INTERFACE: the warnings and code-generation flags everything is built with
#   <prefix>_engine    src/engine: our runtime behind src/platform
#   <prefix>_game      src/match, src/screens, src/services: the game, seeing src/platform only
#   <prefix>_audio     src/audio: the synthesised cues, the mixer and the cue player
#   <prefix>_frontend  src/frontend: what every host shares (scene, input, services, clock)
#   <prefix>_render    src/render: the drawing both front ends share (with RENDER)
#
# Each carries its include folder and its links, so a target that links one gets what it needs.
# The caller provides the JSON target (nlohmann-json's, or an include folder of it).
set(HUELAND_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

file(GLOB HUELAND_ENGINE_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/engine/*.cpp)
file(GLOB HUELAND_GAME_SOURCES CONFIGURE_DEPENDS
  ${HUELAND_ROOT}/src/match/*.cpp ${HUELAND_ROOT}/src/screens/*.cpp ${HUELAND_ROOT}/src/services/*.cpp)
file(GLOB HUELAND_AUDIO_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/audio/*.cpp)
file(GLOB HUELAND_FRONTEND_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/frontend/*.cpp)
file(GLOB HUELAND_RENDER_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/render/*.cpp)
file(GLOB HUELAND_DESKTOP_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/desktop/*.cpp)
file(GLOB HUELAND_WEB_SOURCES CONFIGURE_DEPENDS ${HUELAND_ROOT}/src/web/*.cpp)

# hueland_layers(PREFIX name JSON target [RENDER] [FLAGS flag...])
function(hueland_layers)
  cmake_parse_arguments(ARG "RENDER" "PREFIX;JSON" "FLAGS" ${ARGN})
  set(p ${ARG_PREFIX})
  add_library(${p}_warnings INTERFACE)
  target_compile_options(${p}_warnings INTERFACE -Wall -Wextra -Wpedantic
    # Nothing reads errno after maths; without it sqrt compiles to one instruction and vectorises.
    -fno-math-errno
    # No fused multiply-add: the stamp's version for each instruction set must round alike.
    -ffp-contract=off ${ARG_FLAGS})

  add_library(${p}_engine STATIC ${HUELAND_ENGINE_SOURCES})
  target_include_directories(${p}_engine PUBLIC ${HUELAND_ROOT}/src)
  target_link_libraries(${p}_engine PUBLIC ${p}_warnings PRIVATE ${ARG_JSON})

  add_library(${p}_game STATIC ${HUELAND_GAME_SOURCES})
  target_link_libraries(${p}_game PUBLIC ${p}_engine)

  add_library(${p}_audio STATIC ${HUELAND_AUDIO_SOURCES})
  target_link_libraries(${p}_audio PUBLIC ${p}_game)

  add_library(${p}_frontend STATIC ${HUELAND_FRONTEND_SOURCES})
  target_link_libraries(${p}_frontend PUBLIC ${p}_game ${p}_audio PRIVATE ${ARG_JSON})

  if(ARG_RENDER)
    add_library(${p}_render STATIC ${HUELAND_RENDER_SOURCES})
    target_link_libraries(${p}_render PUBLIC ${p}_frontend PRIVATE ${ARG_JSON})
  endif()
endfunction()
