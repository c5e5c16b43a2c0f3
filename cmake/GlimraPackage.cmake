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

# The shared libraries the binaries link, FluidSynth and PortAudio among them, are found by
# dpkg-shlibdeps. MIDI music needs a General MIDI SoundFont, which no library names: the default
# one that both packages provide is looked for first.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm")

include(CPack)
