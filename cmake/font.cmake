# The 8 x 14 glyphs of code page 437, generated at build time from console-setup's VGA font: the
# console paints them on the graphics surface and the window draws the text screen with them.
set(PTREVOK_FONT /usr/share/consolefonts/Uni2-VGA14.psf.gz CACHE FILEPATH
    "PSF1 8x14 font with a Unicode table (package console-setup-linux)")
if(NOT EXISTS ${PTREVOK_FONT})
  message(FATAL_ERROR "${PTREVOK_FONT} is missing: install console-setup-linux")
endif()



# ptrevok_font_table(TARGET): adds the generated font table to TARGET's sources. The generator
# runs on the build machine (cmake/generators.cmake); the web build, which has no tools/, makes
# it here.
include(${CMAKE_CURRENT_LIST_DIR}/generators.cmake)
function(ptrevok_font_table target)
  set(gen ${CMAKE_BINARY_DIR}/generated)
  if(NOT TARGET ptrevok_make_font)
    ptrevok_generator(ptrevok_make_font SOURCES tools/make_font.cpp console/cp437.cpp)
  endif()
  get_target_property(make_font ptrevok_make_font PTREVOK_COMMAND)
  get_target_property(make_font_depends ptrevok_make_font PTREVOK_DEPENDS)
  add_custom_command(
    OUTPUT ${gen}/font_table.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND gzip -dc ${PTREVOK_FONT} > ${gen}/font.psf
    COMMAND ${make_font} ${gen}/font.psf ${gen}/font_table.cpp
    DEPENDS ${make_font_depends} ${PTREVOK_FONT}
    COMMENT "Generating the 8x14 font table")
  target_sources(${target} PRIVATE ${gen}/font_table.cpp)
endfunction()
