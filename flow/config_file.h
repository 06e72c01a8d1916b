// The configuration file: EntryStyle read from it at start-up, the default written where it is
// missing or holds no number.
#pragma once

inline constexpr const char* kConfigFileName = "PTREVOK.CFG";
// What the program writes where the file is missing or holds no number: blank, 2 (digit by
// digit), blank, carriage return, line feed.
inline constexpr char kDefaultConfig[] = " 2 \r\n";

enum class ConfigOutcome { Read, Empty };
// Reads EntryStyle from the configuration file, creating or replacing it with the default where
// the file is missing or holds no number: PTREVOK.CFG in the current directory on the native
// platforms (config_file.cpp), the page's own copy in the web build (web/page_config.cpp). A
// file that cannot be used ends the run with a message.
ConfigOutcome ReadConfiguration();

// The file in the current directory, for the tests: called with the temporary file's name once
// the default is in it, just before the file is given its name, so a test can look at the file
// while its writer still holds it (or write the file meanwhile, as someone else would).
inline void (*before_placing_config)(const char* temporary_name) = nullptr;

// Gives the file `from` the name `to` only where nothing stands under that name, and never
// replaces what appears there meanwhile. False with errno set where it could not (EEXIST: the
// name is taken).
bool PlaceNewFile(const char* from, const char* to);
