// The first item of the configuration file, found in its bytes as they are read, so that a file
// of any length is read only as far as that item needs.
#pragma once

#include <string>
#include <string_view>

// Missing is start-up's own: no file of that name. The scanner tells the other three apart.
enum class ConfigContents { Missing, Empty, NoNumber, Number };

class ConfigScanner {
 public:
  // Takes the next bytes of the file; true once the first item is settled and nothing after it
  // can change its value, so reading may stop.
  bool Feed(std::string_view bytes);
  // What the bytes fed so far hold; at the end of the file, what the file holds.
  ConfigContents Contents() const;
  // The first item, up to a blank, tab, comma or line end, or up to and with the first character
  // that no number can hold (the number has ended there, so the rest cannot count).
  const std::string& Item() const { return item_; }

 private:
  bool any_byte_ = false;
  bool settled_ = false;
  std::string item_;
};

// The whole file at once.
ConfigContents ScanConfiguration(std::string_view bytes, std::string& item);
