# Writes the service worker into the site with the list of the page's files and a version made
# from their contents, so that any change to a file makes a new worker that fetches them anew.
# Usage: cmake -DSITE=DIR -DTEMPLATE=sw.js -DFILES="a;b;..." -P stamp_worker.cmake
set(digests "")
set(names "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  list(APPEND names "${file}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PTREVOK_SITE_VERSION)
# One string of names a blank apart, so the worker's template stays a script a linter can read.
list(JOIN names " " PTREVOK_SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
