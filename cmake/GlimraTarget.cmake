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
