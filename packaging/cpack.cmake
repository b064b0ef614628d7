# The Debian package, made by `cpack -G DEB` in the build folder from what
# the install rules in this folder put under /usr.
#
# The library dependencies are computed by dpkg-shlibdeps (dpkg-dev) from the
# executables themselves, so they follow whatever the build links. What the
# executables cannot tell it is listed here by hand:
#   - a Japanese font: the whole interface is Japanese, and the Qt backend
#     (platform/qt/fonts.cpp) asks for IPAPGothic first and Noto Sans CJK JP
#     after it; without either the menus and the editor show boxes.
#   - an input method, so that Japanese can be typed into the editor: the
#     fcitx5 Qt 6 module, or ibus, whose Qt module ships with Qt itself.
#   - Qt's Japanese translations, so that the toolkit's own dialogs and
#     buttons (file dialogs, OK/Cancel) match the rest of the interface.
# The last two are recommendations: the application runs without them.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlo-rz7)
set(CPACK_PACKAGE_VENDOR "Tavlo developers")
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavlo maintainers <maintainers@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching tool for a toy accumulator machine (Japanese UI)")
set(CPACK_PACKAGE_DESCRIPTION
"Tavlo Type RZ-7 teaches how a computer runs a program. A learner types a
program for a small accumulator machine (twenty instructions, the registers
a, r and u) into an editor window, then runs it one instruction per press
of a button and watches the registers, the current line, the last result
and the outputs. Programs are saved as plain text in code page 932 with
CR LF line breaks. The user interface is in Japanese.

The package also contains tavlo-trace, which runs a program file without a
window and prints every step, for teachers and scripted checks, and
tavlo-check, which checks a whole class's programs against an exercise.")

# Debian packages carry no debugging information; the build type's -g would
# otherwise make the package several times its size.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps' results are added after these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6 | ibus, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
