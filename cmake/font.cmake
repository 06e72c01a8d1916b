# The 8 x 14 glyphs of code page 437, generated at build time from console-setup's VGA font: the
# console paints them on the graphics surface and the window draws the text screen with them.
set(PTREVOK_FONT /usr/share/consolefonts/Uni2-VGA14.psf.gz CACHE FILEPATH
    "PSF1 8x14 font with a Unicode table (package console-setup-linux)")
if(NOT EXISTS ${PTREVOK_FONT})
  message(FATAL_ERROR "${PTREVOK_FONT} is missing: install console-setup-linux")
endif()



# ptrevok_font_table(TARGET): adds the generated font table to TARGET's sources. The generator
# always runs on the build machine: natively it is the tools/ target, in the web build it is
# compiled with the build machine's own compiler, never with emcc.
function(ptrevok_font_table target)
  set(gen ${CMAKE_BINARY_DIR}/generated)
  set(make_font_sources ${PTREVOK_ROOT}/tools/make_font.cpp
                        ${PTREVOK_ROOT}/console/cp437.cpp)
  if(EMSCRIPTEN)
    find_program(HOST_CXX NAMES c++ g++ REQUIRED)
    set(make_font ${gen}/make_font)
    set(build_make_font COMMAND ${HOST_CXX} -std=c++20 -O1 -I${PTREVOK_ROOT}
                        ${make_font_sources} -o ${make_font})
    set(make_font_depends ${make_font_sources})
  else()
    set(make_font ptrevok_make_font)
    set(build_make_font)
    set(make_font_depends ptrevok_make_font)
  endif()
  add_custom_command(
    OUTPUT ${gen}/font_table.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    ${build_make_font}
    COMMAND gzip -dc ${PTREVOK_FONT} > ${gen}/font.psf
    COMMAND ${make_font} ${gen}/font.psf ${gen}/font_table.cpp
    DEPENDS ${make_font_depends} ${PTREVOK_FONT}
    COMMENT "Generating the 8x14 font table")
  target_sources(${target} PRIVATE ${gen}/font_table.cpp)
endfunction()
