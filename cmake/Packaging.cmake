# Installs the program like a desktop program and builds the Debian package:
#   cmake --build BUILD && cpack --config BUILD/CPackConfig.cmake   (scripts/package.sh does both)
include(GNUInstallDirs)

install(TARGETS ondalink ondalink-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ondalink.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn once as SVG; menus and docks that want bitmaps get them rendered from it.
set(_icon_svg ${PROJECT_SOURCE_DIR}/packaging/ondalink.svg)
set(_icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${_icon_svg} DESTINATION ${_icon_theme}/scalable/apps)
find_program(ONDALINK_RSVG_CONVERT rsvg-convert)
if(NOT ONDALINK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing (librsvg2-bin; scripts/setup.sh installs it)")
endif()
set(_icon_pngs)
foreach(_size 16 32 48 64 128 256)
  set(_png ${PROJECT_BINARY_DIR}/icons/${_size}x${_size}/ondalink.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${_size}x${_size}
    COMMAND ${ONDALINK_RSVG_CONVERT} --width=${_size} --height=${_size} --output=${_png} ${_icon_svg}
    DEPENDS ${_icon_svg}
    COMMENT "Rendering the ${_size} px icon"
    VERBATIM)
  list(APPEND _icon_pngs ${_png})
  install(FILES ${_png} DESTINATION ${_icon_theme}/${_size}x${_size}/apps)
endforeach()
add_custom_target(ondalink_icons ALL DEPENDS ${_icon_pngs})

set(ONDALINK_PACKAGE_MAINTAINER "Ondalink maintainers <maintainers@ondalink.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondalink)
set(CPACK_PACKAGE_VENDOR "Ondalink")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for the Icom IC-7300 HF transceiver")
set(CPACK_PACKAGE_DESCRIPTION [=[
Ondalink shows an Icom IC-7300 live in one window and sends the operator's
changes at once over CI-V on the radio's USB serial port: frequency, modes,
filters, levels, meters, memories and a broadcast schedule. Other station
programs reach the radio through it with Hamlib's rigctld protocol.
The package also holds ondalink-sim, a simulated IC-7300 on a pseudo-terminal
for trying the program without a radio.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ONDALINK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# dpkg-shlibdeps names the libraries the binaries link; these are what they load or
# look for at run time: GLFW opens libGL.so.1 itself, and the fonts are found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core, fonts-dejavu-extra, fonts-symbola")
# The web search opens the browser with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
