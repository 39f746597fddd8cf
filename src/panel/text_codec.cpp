#include "panel/text_codec.h"

#include <algorithm>
#include <cstdint>

#include "platform/gbk.h"

namespace orvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The sequences a decoder could not read: how many, and where in its output the first one's
// replacement begins (the text itself may hold a U+FFFD of its own before it).
struct Replacements {
  int count = 0;
  size_t first = std::string::npos;

  void Add(std::string& out, std::string_view replacement) {
    if (count++ == 0) first = out.size();
    out.append(replacement);
  }
};

// GBK bytes as UTF-8, its unreadable sequences counted in `replaced`.
std::string GbkToUtf8Counted(std::string_view bytes, Replacements& replaced) {
  int invalid = 0;
  size_t first = std::string::npos;
  std::string text = platform::GbkToUtf8(bytes, kReplacement, &invalid, &first);
  if (invalid > 0 && replaced.count == 0) replaced.first = first;
  replaced.count += invalid;
  return text;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int length;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (end - p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    p += length;
  }
  return true;
}

std::string GbkToUtf8(std::string_view bytes, int* invalid) {
  Replacements replaced;
  std::string text = GbkToUtf8Counted(bytes, replaced);
  if (invalid) *invalid = replaced.count;
  return text;
}

std::string Utf8ToGbk(std::string_view text) { return platform::Utf8ToGbk(text); }

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// UTF-16 after its byte-order mark; unpaired surrogates and an odd last byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian, Replacements& replaced) {
  std::string out;
  auto unit = [&](size_t i) {
    const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? uint32_t(b0 << 8 | b1) : uint32_t(b1 << 8 | b0);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      replaced.Add(out, kReplacement);
      continue;
    }
    AppendUtf8(out, u);
  }
  if (i < bytes.size()) replaced.Add(out, kReplacement);
  return out;
}

// The decoded text with the count and the 1-based line of the sequences that could not be read.
DecodedText Decoded(std::string text, TextEncoding encoding, const Replacements& replaced) {
  DecodedText decoded{std::move(text), encoding, replaced.count, 0};
  if (replaced.count > 0) {
    const auto end = decoded.text.begin() + long(std::min(replaced.first, decoded.text.size()));
    decoded.first_invalid_line = 1 + int(std::count(decoded.text.begin(), end, '\n'));
  }
  return decoded;
}

}  // namespace

DecodedText DecodeExternalText(std::string_view bytes) {
  const bool le = bytes.starts_with("\xFF\xFE"), be = bytes.starts_with("\xFE\xFF");
  Replacements replaced;
  if (le || be) {
    std::string text = Utf16ToUtf8(bytes.substr(2), be, replaced);
    return Decoded(std::move(text), TextEncoding::Utf16, replaced);
  }
  if (IsValidUtf8(bytes)) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return {std::string(bytes), TextEncoding::Utf8, 0, 0};
  }
  std::string text = GbkToUtf8Counted(bytes, replaced);
  return Decoded(std::move(text), TextEncoding::Gbk, replaced);
}

const char* EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Gbk: return "GBK";
    case TextEncoding::Utf16: return "UTF-16";
  }
  return "?";
}

}  // namespace orvane
