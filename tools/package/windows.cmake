# The Windows zip, torvane-VERSION-windows-x86_64.zip (cpack --preset windows): one folder
# with torvane.exe (this build: MinGW's gcc, one search thread), torvane-strong.exe (the
# windows-strong preset's build: clang, thread-local records, threads; it plays the strong
# mode by its name), README.txt, the manual page as plain text and the licence. The text
# files get CR LF line ends, which every Windows editor shows as lines.

# torvane-strong.exe's own build packs nothing: the zip comes from torvane.exe's.
if(TORVANE_STRONG_PROGRAM)
  return()
endif()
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
# The strong mode's program, a command of its own for GUIs that keep one entry a program,
# built apart because its threads need clang's thread-local storage: build the
# windows-strong preset before packing.
set(TORVANE_STRONG_EXE ${PROJECT_SOURCE_DIR}/build-windows-strong/torvane-strong.exe
    CACHE FILEPATH "torvane-strong.exe for the zip, built by the windows-strong preset")
install(CODE "
  if(NOT EXISTS \"${TORVANE_STRONG_EXE}\")
    message(FATAL_ERROR \"No ${TORVANE_STRONG_EXE}: build it first with \"
                        \"cmake --preset windows-strong && cmake --build --preset windows-strong\")
  endif()
")
install(PROGRAMS ${TORVANE_STRONG_EXE} DESTINATION .)
# Stripped as torvane.exe is (CPACK_STRIP_FILES strips installed targets only).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/torvane-strong.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
")
install(FILES ${docs}/README.txt ${docs}/torvane-manual.txt ${docs}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VENDOR "Torvane developers")
set(CPACK_PACKAGE_FILE_NAME torvane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
