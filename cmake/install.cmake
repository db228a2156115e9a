# `make install` (cmake --install): the program, its shipped data files and its manual
# page. The layout is fixed, because the installed program finds its data files from
# its own place: <prefix>/bin/pa91 reads <prefix>/share/pa91 (see
# src/platform/program_home.h), which keeps an installed tree relocatable and lets a
# DESTDIR copy run as it is.
install(TARGETS pa91 RUNTIME DESTINATION bin)
install(FILES ${PA91_DATA_FILES} DESTINATION share/pa91)
install(FILES ${CMAKE_SOURCE_DIR}/man/pa91.1 DESTINATION share/man/man1)
