# cmake --install build/release: the system directory goes to lib/quorvel as it is, with a link to
# the program on the PATH, a desktop entry, and the two headers that a host program needs.
include(GNUInstallDirs)
set(system_directory ${CMAKE_INSTALL_LIBDIR}/quorvel)

install(TARGETS QUORVL VNTRDAEM VNTRNB VNTRAPI VNCL VNSV DESTINATION ${system_directory})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/QUORVL.HLP controls/VANTREL.HLP
    DESTINATION ${system_directory})

file(RELATIVE_PATH from_bin /${CMAKE_INSTALL_BINDIR} /${system_directory})
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK ${from_bin}/QUORVL ${PROJECT_BINARY_DIR}/packaging/quorvel SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/quorvel TYPE BIN)

install(FILES packaging/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/quorvel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES transport/vntrapi.h main/hostapi/qvhost.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvel)

if(BUILD_TESTING)
  add_test(NAME Install.GivesAProgramThatStandsOnItsOwn
      COMMAND ${PROJECT_SOURCE_DIR}/packaging/check-install ${PROJECT_BINARY_DIR}
          $<TARGET_FILE:example_host>)
endif()
