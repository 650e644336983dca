# What the desktop meets: the desktop entry, the icons, the AppStream metainfo and the man page,
# all named by the application id (src/platform/AppId.h), in the build folder's share/ as where
# they are installed. Then the Debian package recipe (CPack).
file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/AppId.h id_line REGEX "^#define TOVRIN_APP_ID ")
string(REGEX REPLACE "^#define TOVRIN_APP_ID \"([^\"]+)\".*" "\\1" TOVRIN_APP_ID "${id_line}")
set(dist ${CMAKE_SOURCE_DIR}/dist)
set(share ${CMAKE_BINARY_DIR}/share)

# Icons: the scalable one and the symbolic ones as drawn, the PNG sizes rendered from the
# scalable one at build time.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) renders the application's icons: run scripts/install-deps")
endif()
set(icon_outputs)
configure_file(${dist}/icons/${TOVRIN_APP_ID}.svg ${share}/icons/hicolor/scalable/apps/${TOVRIN_APP_ID}.svg COPYONLY)
foreach(name ${TOVRIN_APP_ID}-symbolic ${TOVRIN_APP_ID}-recording-symbolic)
  configure_file(${dist}/icons/${name}.svg ${share}/icons/hicolor/symbolic/apps/${name}.svg COPYONLY)
endforeach()
foreach(size 16 22 24 32 48 64 128 256 512)
  set(out ${share}/icons/hicolor/${size}x${size}/apps/${TOVRIN_APP_ID}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${out} ${dist}/icons/${TOVRIN_APP_ID}.svg
    DEPENDS ${dist}/icons/${TOVRIN_APP_ID}.svg VERBATIM)
  list(APPEND icon_outputs ${out})
endforeach()

# The man page, compressed as Debian installs them (no time stamp, so builds are reproducible);
# the package's changelog likewise.
configure_file(${dist}/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
set(man_page ${share}/man/man1/tovrin.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${share}/man/man1
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${dist}/tovrin.1 ${man_page}
  DEPENDS ${dist}/tovrin.1 VERBATIM)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_BINARY_DIR}/dist/changelog ${changelog}
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog VERBATIM)

set(desktop_entry ${share}/applications/${TOVRIN_APP_ID}.desktop)
set(metainfo ${share}/metainfo/${TOVRIN_APP_ID}.metainfo.xml)
configure_file(${dist}/${TOVRIN_APP_ID}.desktop ${desktop_entry} COPYONLY)
configure_file(${dist}/${TOVRIN_APP_ID}.metainfo.xml ${metainfo} COPYONLY)

add_custom_target(tovrin_desktop_files ALL DEPENDS ${icon_outputs} ${man_page} ${changelog})
add_dependencies(tovrin tovrin_desktop_files)

install(DIRECTORY ${share}/icons DESTINATION share)
install(FILES ${desktop_entry} DESTINATION share/applications)
install(FILES ${metainfo} DESTINATION share/metainfo)
install(FILES ${man_page} DESTINATION share/man/man1)
install(FILES ${dist}/copyright ${changelog} DESTINATION share/doc/tovrin)

# What the package ships links with the distribution's hardening (dpkg-buildflags, every feature
# on): relocations read-only and bound at load (-z relro -z now). Its compile flags apply to the
# whole build (CMakeLists.txt).
if(DPKG_BUILDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get LDFLAGS
    OUTPUT_VARIABLE hardening_ldflags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(hardening_ldflags UNIX_COMMAND "${hardening_ldflags}")
  foreach(shipped tovrin tovrin_secrets tovrin_clicksound tovrin_pdf tovrin_svg tovrin_webview)
    target_link_options(${shipped} PRIVATE ${hardening_ldflags})
  endforeach()
endif()

# The Debian package: `cpack -G DEB --config <build>/CPackConfig.cmake` (scripts/package).
set(CPACK_PACKAGE_NAME tovrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tovrin)
set(CPACK_PACKAGE_CONTACT "Tovrin <support@tovrin.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record meetings and lectures and read what comes back")
# The synopsis is the summary above; CPack indents each line of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tovrin records meetings and lectures (the microphone and, with permission,
the computer's own audio), keeps every recording safe on disk, uploads it
and shows the overviews, decisions, deadlines, transcripts and study
material that come back.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tovrin.app/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded with dlopen when first needed (src/platform/ondemand, the keychain library's libsecret),
# so the computed dependencies cannot see them; the QML modules the screens import are loaded by
# the engine at run time as well. libsecret is also linked by libexec/tovrin-secrets, the helper
# that reads and writes the Secret Service for the application (src/secrethelper).
# The FFmpeg libraries by the major versions the build was made against, as FFmpegOnDemand opens them.
set(ffmpeg_packages)
foreach(lib avcodec avformat swresample avutil)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
  list(APPEND ffmpeg_packages lib${lib}${major})
endforeach()
list(JOIN ffmpeg_packages ", " ffmpeg_packages)
# The icons resolve through the hicolor theme's index.theme, which a system installed without
# recommended packages may lack.
# On Debian 12 the X11 platform plugin ships in libqt6gui6 and the SVG image and icon plugins in
# libqt6svg6, both computed from the libraries linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, libsecret-1-0, libheif1, ${ffmpeg_packages}, \
qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, \
qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qtquick-templates, qml6-module-qtquick-shapes, qml6-module-qtwebengine, \
qml6-module-qtwebchannel, qml6-module-qt5compat-graphicaleffects, hicolor-icon-theme")
# The content language menu names each language in its own script: without these fonts a system
# installed without recommended packages draws Japanese, Korean, Chinese, Bengali and Hindi as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring | kwalletmanager, xdg-desktop-portal, fonts-noto-core, fonts-noto-cjk")
include(CPack)
