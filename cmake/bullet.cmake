# Bullet, compiled as part of the build from the distribution's own source package (which
# scripts/bootstrap unpacks with apt-get source), with the game's own floating-point flags: above
# all -ffp-contract=off, so that no processor fuses a multiply and an add where another rounds
# twice, and a timeline recorded on one machine replays on every other. Bullet ships each library
# as one translation unit (btLinearMathAll.cpp ...), so this is three compiles, which ccache keeps
# across build folders. Sets BULLET_INCLUDE_DIRS and BULLET_LIBRARIES.
option(DREAD_SYSTEM_BULLET "Link the distribution's compiled Bullet (timelines are then tied to the processor it was compiled for)" OFF)
set(DREAD_BULLET_SOURCE "" CACHE PATH "Bullet's unpacked source package (default: the one scripts/bootstrap unpacks)")

# Where scripts/bootstrap unpacks a source package, for the version of the installed headers'
# package: sets VAR to CACHE/dread/NAME/SOURCE-VERSION when MARKER is in it.
function(dread_unpacked_source var name headers source marker)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache "$ENV{XDG_CACHE_HOME}")
  else()
    set(cache "$ENV{HOME}/.cache")
  endif()
  # One line per installed architecture (amd64 and arm64 for a cross build): the same version.
  execute_process(COMMAND dpkg-query -W -f=\${source:Upstream-Version}\n ${headers}
                  OUTPUT_VARIABLE version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "\n.*" "" version "${version}")
  set(dir "${cache}/dread/${name}/${source}-${version}")
  if(version AND EXISTS "${dir}/${marker}")
    set(${var} "${dir}" PARENT_SCOPE)
  endif()
endfunction()

if(NOT DREAD_SYSTEM_BULLET AND NOT DREAD_BULLET_SOURCE)
  dread_unpacked_source(DREAD_BULLET_SOURCE bullet libbullet-dev bullet src/btBulletDynamicsAll.cpp)
endif()

if(NOT DREAD_SYSTEM_BULLET AND DREAD_BULLET_SOURCE AND EXISTS "${DREAD_BULLET_SOURCE}/src/btBulletDynamicsAll.cpp")
  set(dread_bullet_src "${DREAD_BULLET_SOURCE}/src")
  add_library(dread_bullet STATIC ${dread_bullet_src}/btLinearMathAll.cpp ${dread_bullet_src}/btBulletCollisionAll.cpp
              ${dread_bullet_src}/btBulletDynamicsAll.cpp)
  target_include_directories(dread_bullet SYSTEM PUBLIC ${dread_bullet_src})
  set_target_properties(dread_bullet PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Optimised in every build type (as the distribution builds it), and not ours to warn about.
  target_compile_options(dread_bullet PRIVATE -O2 -w)
  target_link_libraries(dread_bullet PUBLIC Threads::Threads)
  set(BULLET_INCLUDE_DIRS ${dread_bullet_src})
  set(BULLET_LIBRARIES dread_bullet)
  message(STATUS "Bullet: compiled from ${DREAD_BULLET_SOURCE}")
else()
  if(NOT DREAD_SYSTEM_BULLET)
    message(WARNING "Bullet's source package was not found (scripts/bootstrap unpacks it); the distribution's "
                    "compiled Bullet is linked, so timelines are tied to the processor it was compiled for. "
                    "Set DREAD_BULLET_SOURCE, or DREAD_SYSTEM_BULLET=ON to mean it.")
  else()
    message(WARNING "DREAD_SYSTEM_BULLET: the distribution's compiled Bullet is linked; timelines are tied to the "
                    "processor it was compiled for.")
  endif()
  find_package(Bullet REQUIRED)
endif()
