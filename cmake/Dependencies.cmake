# Every dependency comes from Debian packages installed by scripts/setup.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)

pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui>=1.86)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3>=3.3)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

# Debian's libimgui.a also carries the GLFW, OpenGL3 and FreeType back ends;
# this target brings what those parts need at link time.
add_library(ondalink_imgui INTERFACE)
target_link_libraries(ondalink_imgui INTERFACE PkgConfig::IMGUI PkgConfig::FREETYPE ${CMAKE_DL_LIBS})
# ImGui's headers are not ours to keep pedantic-clean.
get_target_property(_imgui_inc PkgConfig::IMGUI INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(ondalink_imgui SYSTEM INTERFACE ${_imgui_inc})

pkg_check_modules(SERIALPORT REQUIRED IMPORTED_TARGET libserialport)
