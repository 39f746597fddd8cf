// The integer value of a text as the program reads numbers: leading blanks skipped, an optional
// sign, decimal digits up to the first other character; 0 without digits.
#pragma once

#include <algorithm>
#include <string>

namespace orvane {

inline int IntegerValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), 0x7fffffffLL);
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace orvane
