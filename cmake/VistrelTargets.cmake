# Sources are collected per folder so that adding a file needs no edit here.
function(vistrel_collect out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled headers (cmake/VistrelPch.h): the Qt headers cost most of each file's
# compile time. Targets of one kind have the same flags and Qt module macros, so the
# first target of a kind builds the header and the others reuse it.
function(vistrel_precompile target kind)
  if(NOT VISTREL_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY VISTREL_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/VistrelPch.h)
    set_property(GLOBAL PROPERTY VISTREL_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

# The test programs' own code: compiled without optimisation and, under the
# sanitizers, without the dynamic-type check, which together took about half of
# each test file's compile time. The code under test keeps every check; what a
# test file does itself is glue around it. Every target of the "test" kind takes
# the same options, so that they still share one precompiled header.
option(VISTREL_QUICK_TEST_CODE "Compile the tests' own code at -O0 (without the vptr check under sanitizers)" ON)
function(vistrel_test_code target)
  if(NOT VISTREL_QUICK_TEST_CODE)
    return()
  endif()
  target_compile_options(${target} PRIVATE -O0)
  if(VISTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
