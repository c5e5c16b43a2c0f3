# Warnings on for our own code, as errors with GLIMRA_WERROR (which dev.sh and CI set);
# sanitizers as options.
set(GLIMRA_SANITIZER_FLAGS "")
if(GLIMRA_ASAN)
  set(GLIMRA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(GLIMRA_TSAN)
  set(GLIMRA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(GLIMRA_SANITIZER_FLAGS)
  add_compile_options(${GLIMRA_SANITIZER_FLAGS})
  add_link_options(${GLIMRA_SANITIZER_FLAGS})
endif()

# Coverage for libFuzzer across all our code, not only the fuzz targets themselves.
if(GLIMRA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# GCC 12 reports -Wrestrict inside libstdc++'s std::string at -O3 for plain operator+ chains
# (GCC bug 105329, a false positive that later releases fixed), so a Release build would stop on
# code that is correct. The warning stays on for every other compiler.
set(GLIMRA_GCC12_RESTRICT "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(GLIMRA_GCC12_RESTRICT -Wno-restrict)
endif()

function(glimra_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra ${GLIMRA_GCC12_RESTRICT}
                                             $<$<BOOL:${GLIMRA_WERROR}>:-Werror>)
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${GLIMRA_WERROR}>:/WX>)
  endif()
endfunction()

# The address-sanitizer build's programs keep ALSA's plugin modules loaded to the end, so that
# the leak check at exit can still see their memory (tests/sanitizer/KeepAudioPluginsLoaded.cpp).
# glimra_sanitizer_support(target) adds that to an executable; other builds get nothing.
if(GLIMRA_ASAN)
  add_library(glimra_keep_audio_plugins OBJECT ${PROJECT_SOURCE_DIR}/tests/sanitizer/KeepAudioPluginsLoaded.cpp)
  target_link_libraries(glimra_keep_audio_plugins INTERFACE ${CMAKE_DL_LIBS})
  target_link_options(glimra_keep_audio_plugins INTERFACE LINKER:--export-dynamic-symbol=dlclose)
  glimra_warnings(glimra_keep_audio_plugins)
endif()
function(glimra_sanitizer_support target)
  if(GLIMRA_ASAN)
    target_link_libraries(${target} PRIVATE glimra_keep_audio_plugins)
  endif()
endfunction()
