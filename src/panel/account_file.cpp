#include "panel/account_file.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/ui_hooks.h"
#include "panel/program_end.h"
#include "panel/settings_files.h"
#include "platform/utf8_path.h"

namespace orvane {

std::vector<std::string_view> SplitAccountLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::vector<std::string_view> SplitAccountParts(std::string_view line) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t eq = line.find('=');
    parts.push_back(line.substr(0, eq));
    if (eq == std::string_view::npos) break;
    line.remove_prefix(eq + 1);
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

bool IsBlankAccountLine(std::string_view line) {
  return line.find_first_not_of(" \t\r\f\v") == std::string_view::npos;
}

AccountText ParseAccountText(std::string_view text) {
  AccountText result;
  int line_number = 0;
  for (std::string_view line : SplitAccountLines(text)) {
    ++line_number;
    if (IsBlankAccountLine(line)) continue;
    ++result.accounts;
    if (result.malformed_line != 0 || result.accounts > kAccountLimit) continue;
    if (SplitAccountParts(line).size() < 2) {
      result.malformed_line = line_number;
      continue;
    }
    result.lines.emplace_back(line);
  }
  return result;
}

namespace {

std::string ReadAccountBytes(const std::string& path) {
  if (path.empty()) {
    spdlog::warn("account file: 编辑框1 names no file, the list is emptied");
    return {};
  }
  std::ifstream in(platform::Utf8Path(path), std::ios::binary);
  if (!in) {
    spdlog::warn("account file {} cannot be read, the list is emptied", path);
    return {};
  }
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

AccountList::Row MakeRow(int row, std::string_view line, bool masked) {
  const auto parts = SplitAccountParts(line);
  AccountList::Row r;
  r.cells[0] = std::to_string(row);
  r.cells[1] = masked ? kAccountMaskText : std::string(parts[0]);
  r.cells[2] = masked ? kAccountMaskText : kPasswordMaskText;
  r.cells[3] = kMainlineText;
  r.cells[AccountList::kStatusColumn] = kUnboundText;
  r.checked = true;
  return r;
}

}  // namespace

AccountLoad LoadAccountFile(Runtime& rt, AccountLoadBy by) {
  const std::string path = rt.form.编辑框1.Text();
  const DecodedText decoded = DecodeExternalText(ReadAccountBytes(path));
  if (decoded.invalid > 0) {
    spdlog::error("account file {} ({}): {} byte sequences cannot be read, the first on line {}; not loaded",
                  path, EncodingName(decoded.encoding), decoded.invalid, decoded.first_invalid_line);
    ShowMessageBox(MessageIcon::Information,
                   fmt::format(fmt::runtime(kAccountEncodingErrorText), decoded.first_invalid_line),
                   kPanelCaption);
    AccountLoad refused;
    refused.result = AccountLoadResult::Undecodable;
    refused.rows = rt.list().RowCount();
    refused.encoding = decoded.encoding;
    return refused;
  }
  const AccountText accounts = ParseAccountText(decoded.text);
  const bool masked = rt.form.选择框2.Checked();

  std::vector<AccountList::Row> rows;
  rows.reserve(accounts.lines.size());
  for (const std::string& line : accounts.lines) {
    rows.push_back(MakeRow(static_cast<int>(rows.size()) + 1, line, masked));
  }
  rt.tables.AccountLines.Replace(accounts.lines);
  rt.list().ReplaceRows(std::move(rows));

  AccountLoad load;
  load.rows = static_cast<int>(accounts.lines.size());
  load.encoding = decoded.encoding;

  if (accounts.malformed_line != 0) {
    // The line itself is not logged: it may hold a password.
    spdlog::error("account file {}: line {} is not account=password", path,
                  accounts.malformed_line);
    ShowMessageBox(MessageIcon::Information, kAccountFormatErrorText, kPanelCaption);
    SaveSettings(rt);
    EndProgram(1);
    load.result = AccountLoadResult::Malformed;
    return load;
  }
  spdlog::info("account file {} ({}): {} accounts loaded{}", path, EncodingName(decoded.encoding),
               load.rows, masked ? ", shown masked" : "");
  if (accounts.accounts > kAccountLimit) {
    load.result = AccountLoadResult::Truncated;
    const std::string text = fmt::format("账号文件有{}个账号，最多支持{}个，已载入前{}个。",
                                         accounts.accounts, kAccountLimit, kAccountLimit);
    if (by == AccountLoadBy::Operator) {
      ShowMessageBox(MessageIcon::Information, text, kPanelCaption);
    } else {
      spdlog::warn("account file {}: {}", path, text);
      for (int r = 1; r <= load.rows; ++r) rt.list().SetStatus(r, text);
    }
  }
  return load;
}

}  // namespace orvane
