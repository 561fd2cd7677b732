# Installation and the Debian package (cpack -G DEB in the build folder, or
# scripts/package.sh). Layout, relative to the prefix (/usr):
#   bin/olmu, bin/olmu-cli
#   share/olmu/            the delivered data files and the user guide; the
#                          program finds them at ../share/olmu
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1,
#   share/doc/olmu         menu entry, AppStream, icons, manual pages
include(GNUInstallDirs)

set(OLMU_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(OLMU_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(OLMU_APP_ID fr.olmu.Olmu)
file(MAKE_DIRECTORY ${OLMU_PACKAGING_OUT})

install(TARGETS olmu olmu-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${OLMU_PROGRAM_DIR}/Datas.ABS ${OLMU_PROGRAM_DIR}/Qualite.ABS
  DESTINATION ${CMAKE_INSTALL_DATADIR}/olmu
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(EXISTS ${CMAKE_SOURCE_DIR}/doc/guide)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/guide/ DESTINATION ${CMAKE_INSTALL_DATADIR}/olmu/guide
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

if(NOT WIN32)
  # Installed by the system's package manager: updates come through it.
  file(WRITE ${OLMU_PACKAGING_OUT}/installation-systeme
    "Olmu installé par le gestionnaire de paquets du système.\n")
  install(FILES ${OLMU_PACKAGING_OUT}/installation-systeme
    DESTINATION ${CMAKE_INSTALL_DATADIR}/olmu)

  configure_file(${OLMU_PACKAGING_DIR}/${OLMU_APP_ID}.metainfo.xml
    ${OLMU_PACKAGING_OUT}/${OLMU_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${OLMU_PACKAGING_DIR}/${OLMU_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OLMU_PACKAGING_OUT}/${OLMU_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon: the program's own drawing, and a 256-pixel PNG made from it.
  set(OLMU_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/images/olmu.svg)
  add_custom_command(OUTPUT ${OLMU_PACKAGING_OUT}/olmu.png
    COMMAND olmu-icone ${OLMU_ICON_SVG} ${OLMU_PACKAGING_OUT}/olmu.png 256
    DEPENDS olmu-icone ${OLMU_ICON_SVG}
    COMMENT "Icône 256 px" VERBATIM)
  install(FILES ${OLMU_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${OLMU_PACKAGING_OUT}/olmu.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

  # Manual pages and the Debian changelog, compressed as Debian wants them.
  set(OLMU_GZ_FILES)
  foreach(page olmu.1 olmu-cli.1)
    configure_file(${OLMU_PACKAGING_DIR}/man/${page} ${OLMU_PACKAGING_OUT}/${page} @ONLY)
    list(APPEND OLMU_GZ_FILES ${page})
  endforeach()
  configure_file(${OLMU_PACKAGING_DIR}/changelog ${OLMU_PACKAGING_OUT}/changelog.Debian @ONLY)
  list(APPEND OLMU_GZ_FILES changelog.Debian)
  set(OLMU_GZ_OUTPUTS)
  foreach(f ${OLMU_GZ_FILES})
    add_custom_command(OUTPUT ${OLMU_PACKAGING_OUT}/${f}.gz
      COMMAND gzip -9nkf ${f}
      DEPENDS ${OLMU_PACKAGING_OUT}/${f}
      WORKING_DIRECTORY ${OLMU_PACKAGING_OUT} VERBATIM)
    list(APPEND OLMU_GZ_OUTPUTS ${OLMU_PACKAGING_OUT}/${f}.gz)
  endforeach()
  add_custom_target(olmu_packaging ALL
    DEPENDS ${OLMU_PACKAGING_OUT}/olmu.png ${OLMU_GZ_OUTPUTS})
  install(FILES ${OLMU_PACKAGING_OUT}/olmu.1.gz ${OLMU_PACKAGING_OUT}/olmu-cli.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${OLMU_PACKAGING_OUT}/changelog.Debian.gz ${OLMU_PACKAGING_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/olmu)
endif()

set(CPACK_PACKAGE_NAME olmu)
set(CPACK_PACKAGE_VENDOR "Olmu")
set(CPACK_PACKAGE_CONTACT "Olmu <support@olmu.fr>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "coût des préparations de cytotoxiques et registre des non-conformités")
set(CPACK_PACKAGE_DESCRIPTION
  "Olmu est le logiciel de l'unité centralisée de préparation des cytotoxiques
injectables (UCPC) d'une pharmacie hospitalière : coût d'une préparation
injectable (calcul réel et simulations), registre des non-conformités avec
périodes d'observation, exports et analyses, listes de référence réservées à
l'administrateur. Les données de chaque utilisateur sont dans
~/.local/share/Olmu.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.olmu.fr/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads at run time, which the libraries' dependencies do not name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
