# The generators run during the build, so they are built for the build machine. Natively they
# are ordinary targets, compiled like the rest. In a cross build or the web build the compiler
# cmake was given makes programs for another machine, so they are compiled with the build
# machine's own: PTREVOK_BUILD_CXX, by default CXX_FOR_BUILD from the environment, else c++.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
  set(PTREVOK_GENERATORS_APART ON)
  set(build_cxx_default c++)
  if(DEFINED ENV{CXX_FOR_BUILD} AND NOT "$ENV{CXX_FOR_BUILD}" STREQUAL "")
    set(build_cxx_default $ENV{CXX_FOR_BUILD})
  endif()
  set(PTREVOK_BUILD_CXX ${build_cxx_default} CACHE STRING
      "The build machine's C++ compiler for the generators: a name on PATH or a full path")
  # Found again at every configure, so a changed PTREVOK_BUILD_CXX takes effect.
  unset(ptrevok_build_cxx_path CACHE)
  find_program(ptrevok_build_cxx_path NAMES ${PTREVOK_BUILD_CXX})
  if(NOT ptrevok_build_cxx_path)
    message(FATAL_ERROR "PTREVOK_BUILD_CXX (${PTREVOK_BUILD_CXX}) is not a compiler found on PATH")
  endif()
  set(ptrevok_build_cxx ${ptrevok_build_cxx_path})
  unset(ptrevok_build_cxx_path CACHE)
else()
  set(PTREVOK_GENERATORS_APART OFF)
endif()

# ptrevok_generator(NAME SOURCES source... [LIBRARIES name...]): the generator NAME (sources
# relative to the top of the tree, libraries by the name -l takes). Its target's properties
# PTREVOK_COMMAND and PTREVOK_DEPENDS are what a custom command runs and depends on.
function(ptrevok_generator name)
  cmake_parse_arguments(PARSE_ARGV 1 generator "" "" "SOURCES;LIBRARIES")
  list(TRANSFORM generator_SOURCES PREPEND ${PTREVOK_ROOT}/)
  if(PTREVOK_GENERATORS_APART)
    set(directory ${CMAKE_BINARY_DIR}/build-machine)
    set(program ${directory}/${name})
    list(TRANSFORM generator_LIBRARIES PREPEND -l OUTPUT_VARIABLE link)
    add_custom_command(
      OUTPUT ${program}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
      COMMAND ${ptrevok_build_cxx} -std=c++20 -O1 -I${PTREVOK_ROOT} ${generator_SOURCES} ${link}
              -o ${program}
      DEPENDS ${generator_SOURCES}
      COMMENT "Building ${name} for the build machine"
      VERBATIM)
    add_custom_target(${name} DEPENDS ${program})
    set_target_properties(${name} PROPERTIES PTREVOK_COMMAND ${program}
                                             PTREVOK_DEPENDS "${name};${program}")
  else()
    add_executable(${name} ${generator_SOURCES})
    target_include_directories(${name} PRIVATE ${PTREVOK_ROOT})
    target_link_libraries(${name} PRIVATE ${generator_LIBRARIES})
    set_target_properties(${name} PROPERTIES PTREVOK_COMMAND ${name} PTREVOK_DEPENDS ${name})
  endif()
endfunction()
