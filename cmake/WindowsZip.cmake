# The Windows download: Pakmor.exe, pakmorctl.exe and zorbel.exe with their README, the
# examples, the manual pages as text and the browser page as one file, in one folder named after
# the version, zipped (cmake's own zip writer, fixed time stamps, so the same build gives the same
# archive). The texts have Windows' CR LF line ends. `make package` builds it beside the .deb.
set(ZORBEL_ZIP_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Folder the Windows zip is written to")
set(zip_name tarsel-tools-${PROJECT_VERSION}-windows-x64)
set(zip_root ${CMAKE_BINARY_DIR}/zip)
set(zip_top ${zip_root}/${zip_name})
set(zip_file ${ZORBEL_ZIP_DIR}/${zip_name}.zip)
set(zip_readme ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
set(zip_scenario ${PROJECT_SOURCE_DIR}/examples/scenario)
file(GLOB_RECURSE zip_scenario_files CONFIGURE_DEPENDS ${zip_scenario}/*)
set(crlf ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)
file(GLOB zip_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/matrix/*)
file(GLOB zip_man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/*.1)
find_program(GROFF groff REQUIRED)
# The browser page as one file (make web), opened by a double-click.
set(WEB_ONE_FILE_PAGE "${PROJECT_SOURCE_DIR}/build/web/tarsel-tools.html" CACHE FILEPATH "The page as one file, for the zip")

# Each manual page as plain text (no bold or underline), 80 columns.
set(man_texts)
foreach(page ${zip_man_pages})
  get_filename_component(name ${page} NAME_WE)
  set(text ${CMAKE_BINARY_DIR}/man/${name}.txt)
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${GROFF} -man -Tascii -P-cbou -rLL=78n '${page}' > '${text}.lf'"
    COMMAND ${CMAKE_COMMAND} -DIN=${text}.lf -DOUT=${text} -P ${crlf}
    DEPENDS ${page} ${crlf} VERBATIM)
  list(APPEND man_texts ${text})
endforeach()

add_custom_command(OUTPUT ${zip_file}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_top}/examples/matrix ${zip_top}/examples/scenario ${zip_top}/man
          ${ZORBEL_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Pakmor> $<TARGET_FILE:pakmorctl> $<TARGET_FILE:zorbel>
          ${WEB_ONE_FILE_PAGE} ${zip_top}
  COMMAND ${CMAKE_COMMAND} -DIN=${zip_readme} -DOUT=${zip_top}/README.txt -P ${crlf}
  COMMAND ${CMAKE_COMMAND} -E copy ${zip_examples} ${zip_top}/examples/matrix
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${zip_scenario} ${zip_top}/examples/scenario
  COMMAND ${CMAKE_COMMAND} -E copy ${man_texts} ${zip_top}/man
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_root}
          ${CMAKE_COMMAND} -E tar cf ${zip_file} --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${zip_name}
  DEPENDS Pakmor pakmorctl zorbel ${zip_readme} ${zip_scenario_files} ${zip_examples} ${man_texts} ${crlf}
          ${WEB_ONE_FILE_PAGE}
  COMMENT "Zipping ${zip_name}.zip"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${zip_file})
