# The program's layers, lowest first, shared by the native and the web build: each folder's own
# CMakeLists.txt lists its sources and links the layers below it.
get_filename_component(PTREVOK_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(PTREVOK_LAYERS console program screens drills flow)

# Warnings everywhere; the web build and ./test make them errors.
add_compile_options(-Wall -Wextra -Wpedantic)
