// The console font's characters, from the kernel's Unicode-to-font map.
#include "platform/terminal/terminal_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <vector>

std::optional<std::unordered_set<char32_t>> LinuxConsoleCharacters(int fd) {
  // Asked with no room first: a console answers with the size of its map, anything else refuses
  // the request.
  unimapdesc map{};
  if (ioctl(fd, GIO_UNIMAP, &map) != 0 && errno != ENOMEM) return std::nullopt;
  std::vector<unipair> entries(map.entry_ct);
  map.entries = entries.data();
  if (!entries.empty() && ioctl(fd, GIO_UNIMAP, &map) != 0) return std::nullopt;
  std::unordered_set<char32_t> characters;
  for (std::size_t i = 0; i < entries.size() && i < map.entry_ct; ++i) {
    characters.insert(entries[i].unicode);
  }
  return characters;
}
