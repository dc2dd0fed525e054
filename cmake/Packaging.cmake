# Desktop integration and the Debian package: `cmake --install` lays out the binary, the desktop
# entry, the icons and the AppStream metainfo under the usual prefix; `cpack -G DEB` packs the
# same tree with dependencies computed from the binary.
include(GNUInstallDirs)

set(QUILMORA_RELEASE_DATE "2026-12-15" CACHE STRING
    "Release date (YYYY-MM-DD) of QUILMORA_VERSION, as software centres show it")
set(QUILMORA_PACKAGE_MAINTAINER "Pellumar <support@pellumar.com>" CACHE STRING
    "Maintainer field of the Debian package")

set(QUILMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(QUILMORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(QUILMORA_ICON_SVG ${CMAKE_SOURCE_DIR}/ui/public/icon.svg)
# Sizes that desktops ask for most: menus and panels (16-48), launchers and software centres.
set(QUILMORA_ICON_SIZES 16 24 32 48 64 128 256 512)

# Files are named after the identifier because desktops match the window, the desktop entry,
# the icon and the metainfo by it.
configure_file(${QUILMORA_PACKAGING_DIR}/com.pellumar.quilmora.desktop.in
               ${QUILMORA_PACKAGING_OUT}/${QUILMORA_IDENTIFIER}.desktop @ONLY)
configure_file(${QUILMORA_PACKAGING_DIR}/com.pellumar.quilmora.metainfo.xml.in
               ${QUILMORA_PACKAGING_OUT}/${QUILMORA_IDENTIFIER}.metainfo.xml @ONLY)

# PNGs are made from the one SVG at build time so the two can never drift apart.
find_program(QUILMORA_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUILMORA_ICON_PNGS)
foreach(size IN LISTS QUILMORA_ICON_SIZES)
  set(png ${QUILMORA_PACKAGING_OUT}/icons/${size}x${size}/${QUILMORA_IDENTIFIER}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILMORA_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${QUILMORA_RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio
            --output ${png} ${QUILMORA_ICON_SVG}
    DEPENDS ${QUILMORA_ICON_SVG}
    VERBATIM)
  list(APPEND QUILMORA_ICON_PNGS ${png})
  install(FILES ${png}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quilmora_icons ALL DEPENDS ${QUILMORA_ICON_PNGS})

install(TARGETS quilmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUILMORA_PACKAGING_OUT}/${QUILMORA_IDENTIFIER}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUILMORA_PACKAGING_OUT}/${QUILMORA_IDENTIFIER}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUILMORA_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUILMORA_IDENTIFIER}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilmora)
set(CPACK_PACKAGE_VENDOR "Pellumar")
set(CPACK_PACKAGE_VERSION ${QUILMORA_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive aircraft checklists for flight simulators")
set(CPACK_PACKAGE_DESCRIPTION
    "${QUILMORA_PRODUCT_NAME} gives flight-simulator pilots interactive checklists whose items tick themselves from live simulator data (X-Plane over UDP, or a built-in mock source), with sound cues, a profile editor and JSON import and export.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILMORA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only linked libraries. WebKit loads GStreamer plugins at run time for Web
# Audio cues and speech: conversion and resampling (base), the automatic and PulseAudio/PipeWire
# sinks (good). ALSA output serves machines without a sound server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-alsa")
include(CPack)
