// GBK, the code page of the account and settings files of Windows operators.
#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

// GBK bytes as UTF-8. A byte sequence that is not GBK becomes `replacement` and one byte of it is
// skipped, so a damaged file still loads as far as it can; each is counted in `*invalid` when
// given, and `*first_invalid` (when given) is where the first one's replacement begins in the
// result (npos when there is none).
std::string GbkToUtf8(std::string_view bytes, std::string_view replacement, int* invalid,
                      size_t* first_invalid = nullptr);

// UTF-8 as GBK; a character GBK lacks, and a byte sequence that is not UTF-8, becomes "?".
std::string Utf8ToGbk(std::string_view text);

// Text as files of the system's code page hold it: on Linux UTF-8, the text itself; on Windows
// GBK, the code page of the operators' systems (code page 936). A text with a character GBK has
// no place for is kept whole as UTF-8 instead (which every reader of ours takes as well), and
// `*as_utf8` says so.
std::string ToSystemCodePage(std::string_view text, bool* as_utf8);

}  // namespace orvane::platform
