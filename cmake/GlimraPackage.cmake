# The Debian package, made by CPack from what cmake --install puts under the prefix:
#   cmake -S . -B build-package -DCMAKE_INSTALL_PREFIX=/usr ... && cmake --build build-package
#   cd build-package && cpack -G DEB
# (./dev.sh package does all of it). The package is glimra_<version>_<arch>.deb.

set(CPACK_PACKAGE_NAME glimra)
set(CPACK_PACKAGE_VENDOR "Glimra developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGE_CONTACT "${GLIMRA_PACKAGE_MAINTAINER}")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary line above it and formats the lines as the
# control file wants them (an empty line separates paragraphs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Glimra plays timed light shows drawn as a grid of coloured cells whose
patterns flicker at rates that follow envelopes over the program's running
time, with a binaural-beat tone, Ogg Vorbis music and MIDI music in step.
It edits programs, generates them from MIDI files, and opens and saves them
as .glm files. glimra-cli does the same work from the command line.

Warning: flickering light can trigger seizures in people with photosensitive
epilepsy, and binaural tones should be heard at a comfortable volume.")

# Everything lands under /usr, installed with DESTDIR so that the desktop entry names
# /usr/bin/glimra and nothing is run on the packager's machine (the MIME database, the icon
# cache and the menus are updated by the system's own triggers when the package installs).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

# Shared libraries the binaries link are found by dpkg-shlibdeps. FluidSynth and PortAudio are
# opened by the program when it first plays sound (see app/), so they are named here, with the
# package that holds each library on the building machine, and so is the SoundFont that MIDI
# music needs (the default General MIDI SoundFont both packages provide is looked for first).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(GLIMRA_PACKAGE_DEPENDS "")
find_program(GLIMRA_DPKG_QUERY dpkg-query)
foreach(path ${GLIMRA_LAZY_AUDIO_LIBRARIES})
  get_filename_component(library "${path}" REALPATH)
  if(GLIMRA_DPKG_QUERY)
    execute_process(COMMAND ${GLIMRA_DPKG_QUERY} -S "${library}" OUTPUT_VARIABLE owner ERROR_QUIET)
    if(owner MATCHES "^(([^:, ]+)[^, ]*):")
      # The dependency the library's package asks of programs that link it, as
      # dpkg-shlibdeps would write it ("libportaudio2", "libfluidsynth3 (>= 2.3.1)").
      set(package ${CMAKE_MATCH_2})
      set(dependency ${package})
      set(shlibs "/var/lib/dpkg/info/${CMAKE_MATCH_1}.shlibs")
      if(EXISTS "${shlibs}")
        file(STRINGS "${shlibs}" entries REGEX "^[^ ]+ [^ ]+ ${package}( |$)")
        if(entries MATCHES "^[^ ]+ [^ ]+ ([^;]+)")
          set(dependency "${CMAKE_MATCH_1}")
        endif()
      endif()
      list(APPEND GLIMRA_PACKAGE_DEPENDS "${dependency}")
    endif()
  endif()
endforeach()
list(APPEND GLIMRA_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm")
list(JOIN GLIMRA_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
