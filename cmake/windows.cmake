# The Windows build (cmake/mingw-w64.cmake): what the Linux build finds as Debian packages comes
# here from the build machine's headers. spdlog, fmt and CLI11 are header libraries; spdlog and fmt
# are compiled once into a library of ours (cmake/windows/log_library.cpp) rather than into every
# file. GoogleTest is built from Debian's source package (googletest, /usr/src/googletest).
if(ORVANE_SANITIZE)
  message(FATAL_ERROR "the Windows build has no sanitizer build")
endif()
set(ORVANE_WITH_QT OFF CACHE BOOL "" FORCE)
set(ORVANE_WITH_X11 OFF CACHE BOOL "" FORCE)
set(ORVANE_WITH_FUZZ OFF CACHE BOOL "" FORCE)
set(ORVANE_WITH_WINE OFF CACHE BOOL "" FORCE)

# Windows 10 and later; wide (UTF-16) Win32 calls; no min/max macros.
# localtime_r and the other reentrant POSIX time functions, as on Linux.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# Only these headers of the build machine are seen by the cross compiler: a folder of links to them.
set(ORVANE_HOST_INCLUDE /usr/include CACHE PATH "Where the build machine's spdlog, fmt and CLI11 headers are")
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(lib spdlog fmt CLI)
  if(NOT EXISTS ${ORVANE_HOST_INCLUDE}/${lib})
    message(FATAL_ERROR "${ORVANE_HOST_INCLUDE}/${lib} is missing (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK ${ORVANE_HOST_INCLUDE}/${lib} ${host_headers}/${lib} SYMBOLIC)
endforeach()

add_library(orvane_log_library STATIC ${CMAKE_SOURCE_DIR}/cmake/windows/log_library.cpp)
target_include_directories(orvane_log_library SYSTEM PUBLIC ${host_headers})
target_compile_definitions(orvane_log_library PUBLIC SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
add_library(spdlog::spdlog ALIAS orvane_log_library)
add_library(fmt::fmt ALIAS orvane_log_library)
add_library(orvane_cli11 INTERFACE)
target_include_directories(orvane_cli11 SYSTEM INTERFACE ${host_headers})
add_library(CLI11::CLI11 ALIAS orvane_cli11)

set(ORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian's googletest package)")
if(NOT EXISTS ${ORVANE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "${ORVANE_GOOGLETEST_SOURCE} is missing (scripts/install-deps installs googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every program says UTF-8 is its code page (its manifest), so the narrow calls that remain take
# UTF-8 names as the rest of the program does: the manifest is compiled once and linked into every
# executable.
set(manifest_object ${CMAKE_BINARY_DIR}/program-manifest.o)
execute_process(
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i program.rc -o ${manifest_object}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/cmake/windows
  RESULT_VARIABLE manifest_result)
if(NOT manifest_result EQUAL 0)
  message(FATAL_ERROR "cannot compile the program manifest with ${CMAKE_RC_COMPILER}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/windows/program.rc ${CMAKE_SOURCE_DIR}/cmake/windows/program.manifest)
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${manifest_object}")
