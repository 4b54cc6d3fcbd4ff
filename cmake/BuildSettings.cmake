# Build types, linker and unity settings. Included right after project(), before any target.
# How to measure the build and what these levers buy: README.md, "Build time".

# --- Build types ---------------------------------------------------------------------------------
# CI: optimised like RelWithDebInfo, without debug info. Debug info is half of the objects' size and
# most of the linker's work; a build that only runs the tests does not need it. `./run` uses this
# type unless VELINORA_BUILD_TYPE names another (RelWithDebInfo for a debugger).
# (Enabling the language already left an empty cache entry for the chosen type: fill it.)
if(NOT CMAKE_CXX_FLAGS_CI)
  set(CMAKE_CXX_FLAGS_CI "-O2 -g0 -DNDEBUG" CACHE STRING "C++ flags of the CI build type (no debug info)" FORCE)
endif()
foreach(_kind EXE SHARED MODULE STATIC)
  set(CMAKE_${_kind}_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the CI build type")
  mark_as_advanced(CMAKE_${_kind}_LINKER_FLAGS_CI)
endforeach()
mark_as_advanced(CMAKE_CXX_FLAGS_CI)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE CI CACHE STRING "Build type: CI (no debug info), RelWithDebInfo, Debug, Release" FORCE)
endif()

# Debug builds keep their debug info in .dwo files beside the objects: the linker copies none of it.
option(VELINORA_SPLIT_DWARF "Debug info in .dwo files beside the objects (Debug, RelWithDebInfo)" ON)
if(VELINORA_SPLIT_DWARF AND CMAKE_BUILD_TYPE MATCHES "^(Debug|RelWithDebInfo)$")
  add_compile_options(-gsplit-dwarf)
endif()

# --- Linker --------------------------------------------------------------------------------------
# mold (package mold) links the test executables several times faster than ld.bfd; lld is next.
set(VELINORA_LINKER "auto" CACHE STRING "Linker: auto (mold, else lld, else the compiler's default), mold, lld, gold, bfd, default")
set_property(CACHE VELINORA_LINKER PROPERTY STRINGS auto mold lld gold bfd default)
if(NOT VELINORA_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  if(VELINORA_LINKER STREQUAL "auto")
    set(_candidates mold lld)
  else()
    set(_candidates ${VELINORA_LINKER})
  endif()
  set(_linker "")
  foreach(_ld IN LISTS _candidates)
    check_linker_flag(CXX "-fuse-ld=${_ld}" VELINORA_HAVE_LINKER_${_ld})
    if(VELINORA_HAVE_LINKER_${_ld})
      set(_linker ${_ld})
      break()
    endif()
  endforeach()
  if(_linker)
    add_link_options(-fuse-ld=${_linker})
    message(STATUS "Linker: ${_linker}")
  elseif(NOT VELINORA_LINKER STREQUAL "auto")
    message(FATAL_ERROR "VELINORA_LINKER=${VELINORA_LINKER}: the compiler cannot link with it")
  else()
    message(STATUS "Linker: the compiler's default (neither mold nor lld found; ./run setup installs mold)")
  endif()
endif()

# --- Unity builds --------------------------------------------------------------------------------
# The sources of each library and test executable are compiled in batches, so the Qt and
# GoogleTest headers are read once per batch instead of once per file. Turn it off to check that
# every file includes what it uses (-DVELINORA_UNITY_BUILD=OFF), or for quicker rebuilds of one file.
option(VELINORA_UNITY_BUILD "Compile each library and test executable in batches of sources" ON)
set(VELINORA_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per batch of a unity build")
