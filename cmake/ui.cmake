# The interface: npm packages, the Vite build into this build folder, then every output file
# compressed with Brotli into a generated source of byte arrays. A second build of the same
# tree (the sanitizer build) may embed the interface another build folder already built.
set(QUILMORA_UI_BUILT "" CACHE PATH "An interface already built by Vite, embedded as it is")

set(QUILMORA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(QUILMORA_UI_OUT ${CMAKE_BINARY_DIR}/ui-dist)
set(QUILMORA_UI_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)

# The Windows build runs the tool the Linux build made, and stores the files uncompressed.
set(QUILMORA_EMBED_TOOL "" CACHE FILEPATH "embed_assets built for this machine (cross builds)")
if(WIN32)
  add_executable(embed_assets IMPORTED)
  set_target_properties(embed_assets PROPERTIES IMPORTED_LOCATION ${QUILMORA_EMBED_TOOL})
  set(QUILMORA_EMBED_MODE --stored)
else()
  set(QUILMORA_EMBED_DEPENDS embed_assets)
endif()

if(QUILMORA_UI_BUILT)
  file(GLOB_RECURSE QUILMORA_UI_BUILT_FILES CONFIGURE_DEPENDS ${QUILMORA_UI_BUILT}/*)
  add_custom_command(
    OUTPUT ${QUILMORA_UI_ASSETS_CPP}
    COMMAND embed_assets ${QUILMORA_EMBED_MODE} ${QUILMORA_UI_BUILT} ${QUILMORA_UI_ASSETS_CPP}
    DEPENDS ${QUILMORA_EMBED_DEPENDS} ${QUILMORA_UI_BUILT_FILES}
    COMMENT "Embedding the built UI"
    VERBATIM)
  add_library(quilmora_ui_assets STATIC ${QUILMORA_UI_ASSETS_CPP})
  target_link_libraries(quilmora_ui_assets PUBLIC quilmora_assets)
  return()
endif()

find_program(QUILMORA_NPM npm REQUIRED)
find_program(QUILMORA_RSVG_CONVERT rsvg-convert REQUIRED)
file(GLOB_RECURSE QUILMORA_UI_SOURCES CONFIGURE_DEPENDS
  ${QUILMORA_UI_DIR}/src/* ${QUILMORA_UI_DIR}/public/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui-packages.stamp
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${QUILMORA_UI_DIR} -DNPM=${QUILMORA_NPM}
          -P ${CMAKE_SOURCE_DIR}/cmake/ui_install.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui-packages.stamp
  DEPENDS ${QUILMORA_UI_DIR}/package.json ${QUILMORA_UI_DIR}/package-lock.json
          ${CMAKE_SOURCE_DIR}/cmake/ui_install.cmake
  COMMENT "Installing the UI's npm packages"
  VERBATIM)
add_custom_command(
  OUTPUT ${QUILMORA_UI_ASSETS_CPP}
  COMMAND ${QUILMORA_NPM} run build -- --outDir ${QUILMORA_UI_OUT} --emptyOutDir --logLevel warn
  # The window's icon as a PNG: drawing the SVG would load an SVG renderer into the application
  # for one picture, several megabytes kept for the whole flight.
  COMMAND ${QUILMORA_RSVG_CONVERT} --width 256 --height 256 --keep-aspect-ratio
          --output ${QUILMORA_UI_OUT}/icon-256.png ${QUILMORA_UI_DIR}/public/icon.svg
  COMMAND embed_assets ${QUILMORA_UI_OUT} ${QUILMORA_UI_ASSETS_CPP}
  DEPENDS ${CMAKE_BINARY_DIR}/ui-packages.stamp embed_assets ${QUILMORA_UI_SOURCES}
          ${QUILMORA_UI_DIR}/index.html ${QUILMORA_UI_DIR}/vite.config.ts
          ${QUILMORA_UI_DIR}/svelte.config.js ${QUILMORA_UI_DIR}/tsconfig.json
  WORKING_DIRECTORY ${QUILMORA_UI_DIR}
  COMMENT "Building the UI and embedding it"
  VERBATIM)
add_library(quilmora_ui_assets STATIC ${QUILMORA_UI_ASSETS_CPP})
target_link_libraries(quilmora_ui_assets PUBLIC quilmora_assets)
