# An imported target for a header-only library of the build machine whose
# headers are in /usr/include/<directory>: a link to that directory alone.
function(corvane_host_headers target directory)
  if(TARGET ${target})
    return()
  endif()
  set(include ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${include})
  if(NOT EXISTS ${include}/${directory})
    file(CREATE_LINK /usr/include/${directory} ${include}/${directory} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${include})
endfunction()
