# The Windows resource of a program (data/windows/quenbrax.rc.in): the project's version in the
# file's version information and, when the desktop program is built, the program's icon, which
# src/ui writes.
set(QUENBRAX_WINDOWS_ICO ${PROJECT_BINARY_DIR}/src/ui/icons/quenbrax.ico)

function(quenbrax_windows_resource target description)
  set(QUENBRAX_RC_NAME ${target})
  set(QUENBRAX_RC_FILE_NAME ${target}.exe)
  set(QUENBRAX_RC_DESCRIPTION ${description})
  set(QUENBRAX_RC_ICON "")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  if(QUENBRAX_BUILD_UI)
    set(QUENBRAX_RC_ICON "IDI_ICON1 ICON \"${QUENBRAX_WINDOWS_ICO}\"")
    add_dependencies(${target} quenbrax_icon_files)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${QUENBRAX_WINDOWS_ICO})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/quenbrax.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
