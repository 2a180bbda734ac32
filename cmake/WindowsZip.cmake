# The Windows download: zorbel.exe, its README, the example matrix and the browser page as one
# file, in one folder named after the version, zipped (cmake's own zip writer, fixed time
# stamps, so the same build gives the same archive). `make package` builds it beside the .deb.
set(ZORBEL_ZIP_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Folder the Windows zip is written to")
set(zip_name zorbel-${PROJECT_VERSION}-windows-x64)
set(zip_root ${CMAKE_BINARY_DIR}/zip)
set(zip_file ${ZORBEL_ZIP_DIR}/${zip_name}.zip)
set(zip_readme ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
file(GLOB zip_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/matrix/*)
# The browser page as one file (make web), opened by a double-click.
set(WEB_ONE_FILE_PAGE "${PROJECT_SOURCE_DIR}/build/web/tarsel-tools.html" CACHE FILEPATH "The page as one file, for the zip")

add_custom_command(OUTPUT ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_root}/${zip_name}/examples/matrix ${ZORBEL_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorbel> ${zip_readme} ${WEB_ONE_FILE_PAGE} ${zip_root}/${zip_name}
  COMMAND ${CMAKE_COMMAND} -E copy ${zip_examples} ${zip_root}/${zip_name}/examples/matrix
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_root}
          ${CMAKE_COMMAND} -E tar cf ${zip_file} --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${zip_name}
  DEPENDS zorbel ${zip_readme} ${zip_examples} ${WEB_ONE_FILE_PAGE}
  COMMENT "Zipping ${zip_name}.zip"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${zip_file})
