// Fuzz target: the first item of the configuration file, whole and in two reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_reading.h"
#include "flow/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the reads split the rest.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string whole;
  const ConfigContents contents = ScanConfiguration(bytes, whole);
  const std::size_t split = data[0] % (bytes.size() + 1);
  ConfigScanner scanner;
  if (!scanner.Feed(bytes.substr(0, split))) scanner.Feed(bytes.substr(split));
  if (scanner.Contents() != contents || scanner.Item() != whole) std::abort();
  // The item holds no separator; a short one is a part of the file.
  if (whole.find_first_of(" \t\r\n,") != std::string::npos) std::abort();
  const std::size_t start = std::min(bytes.find_first_not_of(" \t\r\n"), bytes.size());
  std::string_view written = bytes.substr(start);
  written = written.substr(0, std::min(written.find_first_of(" \t\r\n,"), written.size()));
  if (written.size() <= kItemKeptAsWritten && bytes.find(whole) == std::string_view::npos)
    std::abort();
  if ((contents == ConfigContents::Empty) != bytes.empty()) std::abort();
  // Short or long, it reads as the item written in the file reads.
  if (NumberValue(whole) != NumberValue(written)) std::abort();
  return 0;
}
