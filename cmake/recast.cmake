# Recast, Detour and DetourCrowd, compiled as part of the build from the distribution's own source
# package (which scripts/bootstrap unpacks with apt-get source) with the game's floating-point flags,
# for the reason cmake/bullet.cmake gives: the navigation meshes and the agents' steering are part of
# every timeline, and a library compiled to fuse multiply-adds on one processor parts from another.
# Sets RECAST_INCLUDE_DIR and RECAST_LIBRARIES.
option(DREAD_SYSTEM_RECAST "Link the distribution's compiled Recast and Detour (timelines are then tied to the processor they were compiled for)" OFF)
set(DREAD_RECAST_SOURCE "" CACHE PATH "Recast's unpacked source package (default: the one scripts/bootstrap unpacks)")

# dread_unpacked_source: cmake/bullet.cmake.
if(NOT DREAD_SYSTEM_RECAST AND NOT DREAD_RECAST_SOURCE)
  dread_unpacked_source(DREAD_RECAST_SOURCE recast librecast-dev recastnavigation Recast/Source/Recast.cpp)
endif()

if(NOT DREAD_SYSTEM_RECAST AND DREAD_RECAST_SOURCE AND EXISTS "${DREAD_RECAST_SOURCE}/Recast/Source/Recast.cpp")
  set(RECAST_INCLUDE_DIR)
  set(dread_recast_sources)
  foreach(part Recast Detour DetourCrowd)
    file(GLOB part_sources ${DREAD_RECAST_SOURCE}/${part}/Source/*.cpp)
    list(APPEND dread_recast_sources ${part_sources})
    list(APPEND RECAST_INCLUDE_DIR ${DREAD_RECAST_SOURCE}/${part}/Include)
  endforeach()
  add_library(dread_recast STATIC ${dread_recast_sources})
  target_include_directories(dread_recast SYSTEM PUBLIC ${RECAST_INCLUDE_DIR})
  set_target_properties(dread_recast PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Optimised in every build type (as the distribution builds it), and not ours to warn about.
  target_compile_options(dread_recast PRIVATE -O2 -w)
  set(RECAST_LIBRARIES dread_recast)
  message(STATUS "Recast: compiled from ${DREAD_RECAST_SOURCE}")
else()
  if(NOT DREAD_SYSTEM_RECAST)
    message(WARNING "Recast's source package was not found (scripts/bootstrap unpacks it); the distribution's "
                    "compiled Recast and Detour are linked, so timelines are tied to the processor they were "
                    "compiled for. Set DREAD_RECAST_SOURCE, or DREAD_SYSTEM_RECAST=ON to mean it.")
  else()
    message(WARNING "DREAD_SYSTEM_RECAST: the distribution's compiled Recast and Detour are linked; timelines are "
                    "tied to the processor they were compiled for.")
  endif()
  find_library(RECAST_LIB Recast REQUIRED)
  find_library(DETOUR_LIB Detour REQUIRED)
  find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
  find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
  set(RECAST_LIBRARIES ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})
endif()
