// PTREVOK.CFG in the web build: the page's own copy of it (storage.js), one per copy of the page,
// read and written at start-up by the same rules as the file on a disk; and what the page's "For
// teachers" section asks of those rules.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "console/number_reading.h"
#include "flow/config_file.h"
#include "flow/config_store.h"
#include "flow/config_text.h"

// clang-format off
// Takes the page's copy as the run starting finds it: its length, -1 for none.
EM_JS(int, ptrevok_config_take, (), {
  return Module.ptrevokPage.takeConfig();
});
// Copies the bytes taken last into the program's memory at `into`.
EM_JS(void, ptrevok_config_copy, (char* into), {
  Module.ptrevokPage.copyConfig(into);
});
// Puts this line in place of the copy taken last, unless another tab of this copy of the page
// changed it since: then it stands, and 0 says so.
EM_JS(int, ptrevok_config_put, (const char* line), {
  return Module.ptrevokPage.putConfig(UTF8ToString(line));
});
// clang-format on

namespace {

class PageStore final : public ConfigStore {
 public:
  ConfigContents Read(std::string& item) override {
    const int length = ptrevok_config_take();
    if (length < 0) return ConfigContents::Missing;
    std::string bytes(std::size_t(length), '\0');
    ptrevok_config_copy(bytes.data());
    return ScanConfiguration(bytes, item);
  }
  bool PutDefault() override { return ptrevok_config_put(kDefaultConfig) != 0; }
};

}  // namespace

ConfigOutcome ReadConfiguration() {
  PageStore store;
  return ReadConfigurationFrom(store);
}

// The answer-entry style a start of the program takes from these bytes of PTREVOK.CFG (a length
// of -1 for no file): 2 is digit by digit, 1 typed answers. A file that is missing or holds no
// number is made the default line.
extern "C" EMSCRIPTEN_KEEPALIVE int ptrevok_entry_style_of(const char* bytes, int length) {
  std::string item;
  const ConfigContents contents =
      length < 0 ? ConfigContents::Missing
                 : ScanConfiguration(std::string_view(bytes, std::size_t(length)), item);
  switch (contents) {
    case ConfigContents::Missing:
    case ConfigContents::NoNumber:
      return ptrevok_entry_style_of(kDefaultConfig, int(sizeof kDefaultConfig - 1));
    case ConfigContents::Empty:
      return 1;
    case ConfigContents::Number:
      break;
  }
  return static_cast<float>(NumberValue(item)) == 2.0f ? 2 : 1;
}

// The file the page writes for a teacher's choice of style: the program's default line, with
// the style's number in place of the default's.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ptrevok_config_line(int style) {
  static std::string line;
  line = kDefaultConfig;
  line.replace(line.find('2'), 1, std::to_string(style));
  return line.c_str();
}
