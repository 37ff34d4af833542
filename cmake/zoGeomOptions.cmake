# Compile options of this project's own targets, per compiler; a host that adds the library as a
# subdirectory keeps its own flags.
option(ZOGEOM_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (CI turns this on)" OFF)

# library: ON for the libraries, which also stay clean under -Wshadow.
function(zo_target_options target library)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Several results are pinned bit for bit in float: never fuse or reorder.
    target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
    if(library)
      target_compile_options(${target} PRIVATE -Wshadow)
    endif()
    if(ZOGEOM_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  elseif(MSVC)
    target_compile_options(${target} PRIVATE /W4 /fp:precise)
    if(ZOGEOM_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  endif()
endfunction()
