// Reading numbers from text: the number at the start of a text as NumberValue reads it, and the
// conversion of a whole typed line to a number or a text, as ReadTypedLine needs it.
#pragma once

#include <string>
#include <string_view>

// The number at the start of the text; never fails, 0 when there is none. A number beyond the
// double range gives an infinity of its sign.
double NumberValue(std::string_view text);

// How a typed line converts. The value (or text) is set only when the line converts.
enum class LineConversion { Ok, Failed, Overflow };
LineConversion ConvertNumberLine(std::string_view line, float& value);
bool ConvertTextLine(std::string_view line, std::string& text);
