# The desktop program names neither FluidSynth nor PortAudio among the libraries loaded at its
# start. One call of a function of theirs without a stand-in in LazyAudioLibraries.cpp links the
# library again, and the window then waits for it and the dozens of libraries it brings.
#
# usage: cmake -DOBJDUMP=objdump -DPROGRAM=path/to/glimra -P StartsWithoutAudioLibraries.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the libraries of ${PROGRAM}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} names no libraries: is it a program?")
endif()
foreach(line ${needed})
  if(line MATCHES "lib(portaudio|fluidsynth)[^ ]*")
    message(FATAL_ERROR "${PROGRAM} loads ${CMAKE_MATCH_0} at its start: a function of it that the "
                        "program calls has no stand-in in app/shell/LazyAudioLibraries.cpp")
  endif()
endforeach()
