# Installs the desktop entry with the program's full path in its open command. It runs at
# install time, when the prefix given to cmake --install is known.
# Needs GLIMRA_DESKTOP_SOURCE, GLIMRA_DESKTOP_WORK (a folder of the build), GLIMRA_BINDIR and
# GLIMRA_APPLICATIONS_DIR (relative to the prefix, or absolute).
file(READ "${GLIMRA_DESKTOP_SOURCE}" entry)
if(IS_ABSOLUTE "${GLIMRA_BINDIR}")
  set(program "${GLIMRA_BINDIR}/glimra")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${GLIMRA_BINDIR}/glimra")
endif()
string(REPLACE "Exec=glimra " "Exec=\"${program}\" " entry "${entry}")
get_filename_component(name "${GLIMRA_DESKTOP_SOURCE}" NAME)
file(WRITE "${GLIMRA_DESKTOP_WORK}/${name}" "${entry}")
if(IS_ABSOLUTE "${GLIMRA_APPLICATIONS_DIR}")
  set(destination "${GLIMRA_APPLICATIONS_DIR}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${GLIMRA_APPLICATIONS_DIR}")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${GLIMRA_DESKTOP_WORK}/${name}")
