# The Windows zip, torvane-VERSION-windows-x86_64.zip (cpack --preset windows): one folder
# with torvane.exe and its copy torvane-strong.exe (the strong mode), README.txt, the manual page as plain text and the licence. The text
# files get CR LF line ends, which every Windows editor shows as lines.
find_program(TORVANE_GROFF groff REQUIRED)
set(docs ${CMAKE_CURRENT_BINARY_DIR}/docs)
configure_file(README-windows.txt ${docs}/README.unix @ONLY)
set(crlf ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/crlf.cmake)
add_custom_command(OUTPUT ${docs}/README.txt
  COMMAND ${crlf} ${docs}/README.unix ${docs}/README.txt
  DEPENDS ${docs}/README.unix crlf.cmake VERBATIM)
# Plain ASCII from groff: no overstrikes for bold or underline, no escape sequences.
add_custom_command(OUTPUT ${docs}/torvane-manual.txt
  COMMAND ${TORVANE_GROFF} -man -Tascii -P-cbou ${CMAKE_CURRENT_SOURCE_DIR}/torvane.6
          > ${docs}/torvane-manual.unix
  COMMAND ${crlf} ${docs}/torvane-manual.unix ${docs}/torvane-manual.txt
  DEPENDS torvane.6 crlf.cmake VERBATIM)
add_custom_command(OUTPUT ${docs}/LICENSE.txt
  COMMAND ${crlf} ${PROJECT_SOURCE_DIR}/LICENSE ${docs}/LICENSE.txt
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE crlf.cmake VERBATIM)
add_custom_target(windows_docs ALL
  DEPENDS ${docs}/README.txt ${docs}/torvane-manual.txt ${docs}/LICENSE.txt)

install(TARGETS torvane RUNTIME DESTINATION .)
# A copy the engine knows by its name and plays the strong mode under: a command of its
# own for GUIs that keep one entry a program.
install(PROGRAMS $<TARGET_FILE:torvane> DESTINATION . RENAME torvane-strong.exe)
install(FILES ${docs}/README.txt ${docs}/torvane-manual.txt ${docs}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VENDOR "Torvane developers")
set(CPACK_PACKAGE_FILE_NAME torvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
