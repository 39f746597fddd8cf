// Byte texts from outside the program: UTF-8 when they are valid UTF-8, otherwise GBK (the code
// page the account files of Windows operators are written in).
#pragma once

#include <string>
#include <string_view>

namespace orvane {

enum class TextEncoding { Utf8, Gbk, Utf16 };

bool IsValidUtf8(std::string_view bytes);

// GBK bytes as UTF-8. A byte sequence that is not GBK becomes U+FFFD and is counted in
// `*invalid` when given.
std::string GbkToUtf8(std::string_view bytes, int* invalid = nullptr);
// UTF-8 as GBK; characters GBK lacks become "?". For tests and for writing Windows files.
std::string Utf8ToGbk(std::string_view text);

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding;
  int invalid = 0;   // sequences replaced by U+FFFD
  int first_invalid_line = 0;  // 1-based line of the first of them, 0 when there is none
};

// UTF-16 with its byte-order mark (Notepad's "Unicode", little- or big-endian) is decoded as such;
// valid UTF-8 is taken as it is (without a leading byte-order mark); anything else is read as GBK.
DecodedText DecodeExternalText(std::string_view bytes);

const char* EncodingName(TextEncoding encoding);

}  // namespace orvane
