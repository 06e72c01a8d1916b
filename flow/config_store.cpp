// The rules of the configuration file, whichever store holds it.
#include "flow/config_store.h"

#include "console/host.h"
#include "console/keyboard.h"
#include "console/number_reading.h"
#include "console/screen.h"
#include "program/program_state.h"

namespace {

// A file that changes under every attempt is given up on rather than raced for ever.
constexpr int kAttempts = 8;

}  // namespace

void StopWithMessage(const std::string& message) {
  WriteLine(message);
  WriteText("Hit any key to return to system");
  WaitForKey();
  NewLine();
  EndRun(ProgramEnd{1, message});
}

ConfigOutcome ReadConfigurationFrom(ConfigStore& store) {
  for (int attempt = 0;; ++attempt) {
    std::string item;
    switch (store.Read(item)) {
      case ConfigContents::Missing:
      case ConfigContents::NoNumber:
        break;
      case ConfigContents::Empty:
        return ConfigOutcome::Empty;
      case ConfigContents::Number:
        EntryStyle = static_cast<float>(NumberValue(item));
        return ConfigOutcome::Read;
    }
    if (attempt == kAttempts) StopWithMessage(std::string(kConfigFileName) + " keeps changing");
    store.PutDefault();
  }
}
