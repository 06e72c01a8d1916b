// The page's files: a directory tree held in the program's own memory, answering the C library's
// file calls (open, read, write, rename, readdir and the rest) in place of the runtime's larger
// file system. The program's rules for PTREVOK.CFG run on it as on a disk; the page reads and
// writes the file through the functions below.
#ifndef PTREVOK_PLATFORM_BROWSER_BROWSER_FILES_H_
#define PTREVOK_PLATFORM_BROWSER_BROWSER_FILES_H_

#include <optional>
#include <string>
#include <string_view>

// The bytes of the regular file at this path; nothing where there is none.
std::optional<std::string> ReadMemoryFile(std::string_view path);
// Puts these bytes in the file at this path, making it where it is missing; false where its
// directory is missing or the name is a directory.
bool WriteMemoryFile(std::string_view path, std::string_view bytes);
// Removes the regular file at this path, if there is one.
void RemoveMemoryFile(std::string_view path);

#endif  // PTREVOK_PLATFORM_BROWSER_BROWSER_FILES_H_
