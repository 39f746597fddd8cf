# The platform-neutral part of the simulated client: scenarios, sessions, generated art, painting,
# desktop places. The X11 build and the Windows build (win32/) both compile exactly these files.
set(ORVANE_SIM_ENGINE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/places.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenario.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp)
