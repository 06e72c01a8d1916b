// The keyboard: single keys from the key buffer, and typed lines with their editor; the line's
// conversion is console/number_reading's.
#include "console/keyboard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/number_reading.h"
#include "console/pc_keys.h"
#include "console/screen.h"

namespace {

constexpr std::size_t kMaxLineLength = 255;
constexpr std::size_t kTabStop = 8;
constexpr int kLastWindowRow = 24;  // rows 1-24 scroll, row 25 does not
// A break ends the run like a program stopped from the keyboard.
constexpr int kBreakExitStatus = 130;

void WriteChars(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

// ---------------------------------------------------------------------------------------------
// The line editor.

bool IsWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class LineEditor {
 public:
  // The line starts at the cursor; in the pending-wrap state that is column 1 of the next row.
  LineEditor() : start_offset_(CursorColumn() - 1), rows_{CursorRow()} {}

  // Edits until Enter and returns the line; the cursor is then hidden and on the row below the
  // one that held it.
  std::string Edit() {
    Show();
    for (;;) {
      const std::string key = WaitForKey();
      if (key.size() == 2 && key[0] == '\0') {
        Extended(static_cast<unsigned char>(key[1]));
      } else if (key.size() == 1) {
        const char c = key[0];
        if (c == kEnterCode) break;
        if (c == kCtrlCCode) Break();
        Character(c);
      }
      Show();
    }
    ShowCursor(false);
    NewLine();
    return line_;
  }

 private:
  void Character(char c) {
    switch (c) {
      case kBackspaceCode:
        if (pos_ > 0) {
          --pos_;
          line_.erase(pos_, 1);
        } else if (!line_.empty()) {
          line_.erase(0, 1);
        }
        return;
      case kTabCode:
        for (std::size_t n = kTabStop - pos_ % kTabStop; n > 0; --n) {
          if (!Type(' ')) return;
        }
        return;
      case kEscCode:
        line_.clear();
        pos_ = 0;
        insert_ = false;
        return;
      case kCtrlTCode:
        return;
      default:
        Type(c);
        return;
    }
  }

  // One typed character at the position; false (with a beep) when the line is full.
  bool Type(char c) {
    const bool lengthens = insert_ || pos_ == line_.size();
    if (lengthens && line_.size() >= kMaxLineLength) {
      CurrentPlatform().Beep();
      return false;
    }
    if (insert_) {
      line_.insert(pos_, 1, c);
    } else if (pos_ < line_.size()) {
      line_[pos_] = c;
    } else {
      line_ += c;
    }
    ++pos_;
    return true;
  }

  void Extended(unsigned char scan) {
    switch (scan) {
      case kLeftScan:
        if (pos_ > 0) --pos_;
        break;
      case kRightScan:
        if (pos_ < line_.size()) ++pos_;
        break;
      case kCtrlLeftScan:
        while (pos_ > 0 && !IsWordCharacter(line_[pos_ - 1])) --pos_;
        while (pos_ > 0 && IsWordCharacter(line_[pos_ - 1])) --pos_;
        break;
      case kCtrlRightScan:
        while (pos_ < line_.size() && IsWordCharacter(line_[pos_])) ++pos_;
        while (pos_ < line_.size() && !IsWordCharacter(line_[pos_])) ++pos_;
        break;
      case kHomeScan:
        pos_ = 0;
        break;
      case kEndScan:
        pos_ = line_.size();
        break;
      case kCtrlEndScan:
        line_.erase(pos_);
        break;
      case kDelScan:
        if (pos_ < line_.size()) line_.erase(pos_, 1);
        return;
      case kInsScan:
        insert_ = !insert_;
        return;
      default:  // arrows up and down and the keys without a use here
        return;
    }
    insert_ = false;
  }

  // Ctrl+C: the run ends after the pupil has seen the break.
  [[noreturn]] void Break() {
    ShowCursor(false);
    MoveToOffset(line_.size());
    WriteChars("*Break*");
    NewLine();
    WriteChars("Hit any key to return to system");
    WaitForKey();
    NewLine();
    EndRun(ProgramEnd{kBreakExitStatus});
  }

  // Redraws the line (blanks where characters were removed) and puts the cursor at the
  // position.
  void Show() {
    const std::size_t cells = std::max(drawn_, line_.size());
    ClaimRowsFor(std::max(cells, pos_ + 1) - 1);
    for (std::size_t i = 0; i < cells; ++i) {
      const std::size_t offset = start_offset_ + i;
      const int row = rows_[offset / kColumns];
      if (row < 1) continue;  // scrolled off the top
      if (i == 0 || offset % kColumns == 0)
        MoveCursor(row, static_cast<int>(offset % kColumns) + 1);
      PutChar(i < line_.size() ? static_cast<std::uint8_t>(line_[i]) : ' ');
    }
    drawn_ = cells;
    MoveToOffset(pos_);
    ShowCursor(true, insert_);
  }

  // Puts the cursor on the cell of line index i, adding rows below as needed.
  void MoveToOffset(std::size_t i) {
    ClaimRowsFor(i);
    const std::size_t offset = start_offset_ + i;
    MoveCursor(rows_[offset / kColumns], static_cast<int>(offset % kColumns) + 1);
  }

  // Makes sure the screen has a row for line index i. A row past the bottom of the text window
  // scrolls it, exactly as a new line would.
  void ClaimRowsFor(std::size_t i) {
    const std::size_t needed = (start_offset_ + i) / kColumns + 1;
    while (rows_.size() < needed) {
      const int last = rows_.back();
      if (last < kLastWindowRow) {
        rows_.push_back(last + 1);
        continue;
      }
      MoveCursor(kLastWindowRow, 1);
      NewLine();
      for (int& row : rows_) {
        if (row >= 1 && row <= kLastWindowRow) --row;
      }
      rows_.push_back(kLastWindowRow);
    }
  }

  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  std::size_t start_offset_;  // column of the first cell, 0-based; 80 in the pending-wrap state
  std::vector<int> rows_;     // screen row of each row the line has used; 0 once scrolled off
  std::size_t drawn_ = 0;     // cells that have shown a character of this line
};

}  // namespace

std::string PollKey() {
  if (Keys().Empty()) WaitOnPlatform(TimePoint::min());
  if (Keys().Empty()) return {};
  return Keys().Pop();
}

std::string WaitForKey() {
  while (Keys().Empty()) WaitOnPlatform(kForever);
  return Keys().Pop();
}

TypedValue ReadTypedLine(std::string_view prompt, bool question_mark, InputKind kind) {
  for (;;) {
    WriteChars(prompt);
    if (question_mark) WriteChars("? ");
    const std::string line = LineEditor().Edit();
    TypedValue value;
    if (kind == InputKind::Number) {
      const LineConversion conversion = ConvertNumberLine(line, value.number);
      if (conversion == LineConversion::Ok) return value;
      if (conversion == LineConversion::Overflow) {
        NewLine();
        WriteChars("Overflow");
      }
    } else if (ConvertTextLine(line, value.text)) {
      return value;
    }
    NewLine();
    WriteChars("Redo from start");
    NewLine();
  }
}
