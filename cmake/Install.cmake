# What `cmake --install` puts under the prefix: the programs, Pakmor's desktop entry and
# icons, the man pages, and the README with the examples. The .deb is made from the same rules.

set(TARSEL_PACKAGE_NAME tarsel-tools)
set(TARSEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${TARSEL_PACKAGE_NAME})
set(TARSEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TARSEL_PACKAGING_BUILD_DIR ${PROJECT_BINARY_DIR}/packaging)

# Either program may be missing (no Qt, or a build without the editor): install what exists.
foreach(program pakmor pakmorctl zorbel)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Man pages are shipped gzipped, as Debian expects; -n keeps the archive free of time stamps,
# so the package is the same from one build to the next.
find_program(GZIP_PROGRAM gzip)
set(tarsel_man_pages)
if(TARGET zorbel)
  list(APPEND tarsel_man_pages zorbel.1)
endif()
if(TARGET pakmor)
  list(APPEND tarsel_man_pages pakmor.1)
endif()
if(TARGET pakmorctl)
  list(APPEND tarsel_man_pages pakmorctl.1)
endif()
set(tarsel_man_outputs)
foreach(page IN LISTS tarsel_man_pages)
  set(source ${TARSEL_PACKAGING_DIR}/man/${page})
  if(GZIP_PROGRAM)
    set(packed ${TARSEL_PACKAGING_BUILD_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARSEL_PACKAGING_BUILD_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${packed}
      DEPENDS ${source}
      COMMENT "Compressing man page ${page}"
      VERBATIM)
    list(APPEND tarsel_man_outputs ${packed})
    install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(tarsel_man_outputs)
  add_custom_target(man_pages ALL DEPENDS ${tarsel_man_outputs})
endif()

if(TARGET pakmor)
  install(FILES ${TARSEL_PACKAGING_DIR}/pakmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The file type the desktop entry names; Debian's shared-mime-info updates its database from
  # this folder by a trigger when the package is installed or removed.
  install(FILES ${TARSEL_PACKAGING_DIR}/tarsel-tools.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  # The SVG is the one drawing; menus that want bitmaps get PNGs rendered from it.
  set(icon_svg ${TARSEL_PACKAGING_DIR}/icons/pakmor.svg)
  set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${icon_svg} DESTINATION ${hicolor}/scalable/apps)
  find_program(RSVG_CONVERT_PROGRAM rsvg-convert)
  if(RSVG_CONVERT_PROGRAM)
    set(icon_pngs)
    foreach(size 48 256)
      set(png ${TARSEL_PACKAGING_BUILD_DIR}/icons/${size}x${size}/pakmor.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TARSEL_PACKAGING_BUILD_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT_PROGRAM} -w ${size} -h ${size} -o ${png} ${icon_svg}
        DEPENDS ${icon_svg}
        COMMENT "Rendering Pakmor's icon at ${size} px"
        VERBATIM)
      list(APPEND icon_pngs ${png})
      install(FILES ${png} DESTINATION ${hicolor}/${size}x${size}/apps)
    endforeach()
    add_custom_target(pakmor_icons ALL DEPENDS ${icon_pngs})
  else()
    message(STATUS "rsvg-convert not found (package librsvg2-bin): Pakmor's icon is installed as SVG only")
  endif()
endif()

# What every Debian package carries in its documentation folder; the changelog gzipped (-n: the
# same bytes from one build to the next).
install(FILES ${TARSEL_PACKAGING_DIR}/copyright DESTINATION ${TARSEL_DOC_DIR})
if(GZIP_PROGRAM)
  set(packed_changelog ${TARSEL_PACKAGING_BUILD_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${packed_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARSEL_PACKAGING_BUILD_DIR}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${TARSEL_PACKAGING_DIR}/changelog > ${packed_changelog}
    DEPENDS ${TARSEL_PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${packed_changelog})
  install(FILES ${packed_changelog} DESTINATION ${TARSEL_DOC_DIR})
endif()

if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TARSEL_DOC_DIR})
endif()
# The README's picture, so that its link holds in the installed copy.
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${TARSEL_DOC_DIR}/docs)
endif()
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/examples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TARSEL_DOC_DIR}/examples)
endif()

# The browser page (built apart by the web preset: make web) and the small server that serves
# it with the headers its converter needs.
set(WEB_PAGE_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The built browser page to install")
set(TARSEL_WEB_DIR ${CMAKE_INSTALL_DATADIR}/${TARSEL_PACKAGE_NAME}/web)
install(DIRECTORY ${WEB_PAGE_DIR}/ DESTINATION ${TARSEL_WEB_DIR} OPTIONAL)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/serve-web DESTINATION ${CMAKE_INSTALL_DATADIR}/${TARSEL_PACKAGE_NAME})

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
