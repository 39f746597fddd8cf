// The account file: one "account=password" line per account, its path the text of 编辑框1.
// Row r of the account list, entry r of AccountLines and slot r stand for the same account.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/runtime.h"
#include "panel/text_codec.h"

namespace orvane {

inline constexpr const char* kPanelCaption = "OrvaneV1.0";
// Shown in columns 1 and 2 when 选择框2 was ticked at loading time.
inline constexpr const char* kAccountMaskText = "我是你爸，千变万化";
// The password column never shows a password.
inline constexpr const char* kPasswordMaskText = "******";
inline constexpr const char* kMainlineText = "主线";
inline constexpr const char* kUnboundText = "未绑定";
inline constexpr const char* kAccountFormatErrorText = "请输入正确的账号密码路径和格式！！";
// "{}": the line. A file in neither UTF-8, GBK nor UTF-16 is refused rather than loaded as garbage.
inline constexpr const char* kAccountEncodingErrorText = "账号文件第{}行不是UTF-8、GBK或UTF-16编码的文字，未载入。";
inline constexpr int kAccountLimit = kSlotCount;

// Lines end at CR LF or at a lone LF; a final line end gives no extra empty line.
std::vector<std::string_view> SplitAccountLines(std::string_view text);
// Parts between "=" signs; an empty part counts, except one empty part at the end ("a=" has one
// part, "=p" has two: "" and "p").
std::vector<std::string_view> SplitAccountParts(std::string_view line);
// Empty or only blanks: no account, and no row either.
bool IsBlankAccountLine(std::string_view line);

struct AccountText {
  std::vector<std::string> lines;  // the accounts' full lines, at most kAccountLimit
  int accounts = 0;                // non-blank lines in the whole text
  int malformed_line = 0;          // line number (1-based, in the file) of the first line with one
                                   // part among the loaded ones; 0 when there is none
};

// Takes the accounts of a decoded text, stopping at the limit or at the first malformed line
// (whose predecessors are kept).
AccountText ParseAccountText(std::string_view text);

enum class AccountLoadResult { Loaded, Truncated, Malformed, Undecodable };

// Who loads the file: the operator (按钮_输入账号), who is told about it in a message box, or the
// login, which must not stop on a box half-way: it writes into the log and the rows instead.
enum class AccountLoadBy { Operator, Login };

struct AccountLoad {
  AccountLoadResult result = AccountLoadResult::Loaded;
  int rows = 0;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Handler of 按钮_输入账号, also run by the login: reads the file named by 编辑框1 (a missing file
// gives an empty list), replaces AccountLines and every row of the list, all rows checked.
// More than kAccountLimit accounts: the first ones are loaded and a message box says so (in a
// login: the log and the rows' statuses say so, and the login goes on).
// Bytes that are no text of the encodings operators use: a message box naming the line; the list
// is left as it was (Undecodable).
// A line with one part: a message box, the settings are saved and the program ends (EndProgram);
// when a test's hook lets it return, the result is Malformed.
AccountLoad LoadAccountFile(Runtime& rt, AccountLoadBy by = AccountLoadBy::Operator);

}  // namespace orvane
