# `make install` (cmake --install): the program, its shipped data files and its manual
# page. The layout is fixed, because the installed program finds its data files from
# its own place: <prefix>/bin/pa91 reads <prefix>/share/pa91/PA91 (see
# src/platform/program_home.h), which keeps an installed tree relocatable and lets a
# DESTDIR copy run as it is.
install(TARGETS pa91 RUNTIME DESTINATION bin)
install(FILES ${PA91_DATA_FILES} DESTINATION share/pa91/PA91)
# The print files, laser form images and printer drivers are written by their
# compilers as a set; they ship as they lie in the program's folder.
install(DIRECTORY ${PA91_HOME}/ DESTINATION share/pa91/PA91
        FILES_MATCHING PATTERN "*.P91" PATTERN "*.HP" PATTERN "*.DRV")
# The manual page names the installed files under the prefix it is installed with,
# which `cmake --install --prefix` gives only then: the page is configured at install
# time. The build tree has one for the default prefix, to read in place
# (man -l build/man/pa91.1).
set(PA91_PREFIX ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/man/pa91.1.in ${CMAKE_BINARY_DIR}/man/pa91.1 @ONLY)
install(CODE "
  set(PA91_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/man/pa91.1.in\"
                 \"${CMAKE_BINARY_DIR}/man/installed/pa91.1\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/man/installed/pa91.1 ${CMAKE_SOURCE_DIR}/man/pa91-print.1
        DESTINATION share/man/man1)
# Bash completion of the commands and options, where bash-completion looks for it.
install(FILES ${CMAKE_SOURCE_DIR}/completion/pa91 DESTINATION share/bash-completion/completions)

# How the program binary is linked. A start-up to the main menu is mostly the kernel
# mapping the program and the dynamic loader finding and relocating its libraries, so
# the program links without them where the static archives are there:
#   full     everything static, the C library too (no dynamic loader at all);
#   runtime  libstdc++, libgcc and ncursesw static, the C library shared;
#   off      as the libraries come.
# The tests, tools and benchmarks link as they come either way, and a sanitizer build
# always does (the sanitizers need the shared C library).
set(PA91_STATIC full CACHE STRING "How the program binary is linked: full, runtime or off")
set_property(CACHE PA91_STATIC PROPERTY STRINGS full runtime off)
set(PA91_STATIC_MODE ${PA91_STATIC})
if(PA91_SANITIZE OR PA91_LIBFUZZER)
  set(PA91_STATIC_MODE off)
endif()
if(NOT TARGET PkgConfig::NCURSESW)
  # The ncursesw target must be visible here (found in this directory, or GLOBAL).
  message(STATUS "pa91: PkgConfig::NCURSESW is not visible here; the program links shared")
  set(PA91_STATIC_MODE off)
endif()
if(NOT PA91_STATIC_MODE STREQUAL "off")
  find_library(PA91_NCURSESW_ARCHIVE NAMES libncursesw.a)
  find_library(PA91_TINFO_ARCHIVE NAMES libtinfo.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                  OUTPUT_VARIABLE PA91_STDCXX_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                  OUTPUT_VARIABLE PA91_LIBC_ARCHIVE OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT PA91_NCURSESW_ARCHIVE OR NOT PA91_TINFO_ARCHIVE OR NOT IS_ABSOLUTE "${PA91_STDCXX_ARCHIVE}")
    message(STATUS "pa91: static archives of ncursesw or libstdc++ missing; the program links shared")
    set(PA91_STATIC_MODE off)
  elseif(PA91_STATIC_MODE STREQUAL "full" AND NOT IS_ABSOLUTE "${PA91_LIBC_ARCHIVE}")
    message(STATUS "pa91: no static C library; the program links libstdc++ and ncursesw static only")
    set(PA91_STATIC_MODE runtime)
  endif()
endif()
if(NOT PA91_STATIC_MODE STREQUAL "off")
  # ncursesw comes through the library that uses it as full paths of the shared
  # objects; a target that asks for it (PA91_STATIC_CURSES) gets the archives instead.
  set(pa91_static_curses "$<BOOL:$<TARGET_PROPERTY:PA91_STATIC_CURSES>>")
  get_target_property(pa91_curses_libraries PkgConfig::NCURSESW INTERFACE_LINK_LIBRARIES)
  set(pa91_curses_chosen)
  foreach(library IN LISTS pa91_curses_libraries)
    list(APPEND pa91_curses_chosen "$<$<NOT:${pa91_static_curses}>:${library}>")
  endforeach()
  list(APPEND pa91_curses_chosen "$<${pa91_static_curses}:${PA91_NCURSESW_ARCHIVE}>"
       "$<${pa91_static_curses}:${PA91_TINFO_ARCHIVE}>")
  set_property(TARGET PkgConfig::NCURSESW PROPERTY INTERFACE_LINK_LIBRARIES "${pa91_curses_chosen}")
  set_property(TARGET pa91 PROPERTY PA91_STATIC_CURSES ON)
  if(PA91_STATIC_MODE STREQUAL "full")
    target_link_options(pa91 PRIVATE -static)
  else()
    target_link_options(pa91 PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()
message(STATUS "pa91: static linking of the program binary: ${PA91_STATIC_MODE}")
