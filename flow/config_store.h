// Where the configuration file is kept, apart from the rules start-up reads it by: a file in the
// current directory on the native platforms (config_file.cpp), the page's own storage in the web
// build (web/page_config.cpp). Each build links one; both answer to the same rules.
#pragma once

#include <string>

#include "flow/config_file.h"
#include "flow/config_text.h"

class ConfigStore {
 public:
  // What the file holds now, with its first item; Missing where there is none. Ends the run with
  // a message where the file is there but cannot be read.
  virtual ConfigContents Read(std::string& item) = 0;
  // Puts the default line in place of what Read last found. False, having changed nothing, where
  // the file changed since (someone else wrote it meanwhile): it is then read again. Ends the run
  // with a message where the default cannot be written.
  virtual bool PutDefault() = 0;

 protected:
  ~ConfigStore() = default;
};

// Start-up's rules over a store: EntryStyle from its first number; the default put in where the
// file is missing or holds no number, then read again; an empty file left as it is.
ConfigOutcome ReadConfigurationFrom(ConfigStore& store);

// Shows why the run cannot go on, waits for a key and ends the run.
[[noreturn]] void StopWithMessage(const std::string& message);
