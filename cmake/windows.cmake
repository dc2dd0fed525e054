# What the Windows build takes from the build machine: header-only libraries (JSON, the logger
# and its formatter, Boost.Asio/Beast) from Debian's own headers, each folder linked on its own so
# that no Linux system header can come along; everything is linked statically into one exe.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
add_link_options(-static -static-libgcc -static-libstdc++)
# -O2 as on Linux: GCC 12's -O3 inlines the standard library far enough to report false overlaps
# and bounds inside it (GCC bugs 105329, 107852), and it compiles slower.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-Wno-restrict)
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN UNICODE
  _UNICODE)

set(QUILMORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder nlohmann spdlog fmt boost)
  if(NOT EXISTS ${QUILMORA_HOST_HEADERS}/${folder})
    file(MAKE_DIRECTORY ${QUILMORA_HOST_HEADERS})
    file(CREATE_LINK /usr/include/${folder} ${QUILMORA_HOST_HEADERS}/${folder} SYMBOLIC)
  endif()
endforeach()

add_library(quilmora_windows_headers INTERFACE)
target_include_directories(quilmora_windows_headers SYSTEM INTERFACE ${QUILMORA_HOST_HEADERS})
target_compile_definitions(quilmora_windows_headers INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY)
# Asio's sockets are Winsock's.
target_link_libraries(quilmora_windows_headers INTERFACE ws2_32 mswsock)
add_library(nlohmann_json::nlohmann_json ALIAS quilmora_windows_headers)
add_library(spdlog::spdlog ALIAS quilmora_windows_headers)
add_library(Boost::headers ALIAS quilmora_windows_headers)

# libsodium, built for mingw-w64 by scripts/build-windows from Debian's source: Debian ships none.
set(QUILMORA_SODIUM_PREFIX "" CACHE PATH "Where the mingw-w64 build of libsodium is installed")
if(NOT EXISTS ${QUILMORA_SODIUM_PREFIX}/lib/libsodium.a)
  message(FATAL_ERROR "No libsodium for mingw-w64 in \"${QUILMORA_SODIUM_PREFIX}\": "
    "scripts/build-windows builds it")
endif()
add_library(quilmora::sodium STATIC IMPORTED)
set_target_properties(quilmora::sodium PROPERTIES
  IMPORTED_LOCATION ${QUILMORA_SODIUM_PREFIX}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${QUILMORA_SODIUM_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
