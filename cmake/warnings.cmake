# The warnings of g++ and clang that every target of the project gets; CI turns them into errors.
# The Windows compile check (tests/support/check_windows_sources.sh) is handed the same list.
set(VAXO_GNU_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)

function(vaxo_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE ${VAXO_GNU_WARNINGS})
    if(VAXO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
