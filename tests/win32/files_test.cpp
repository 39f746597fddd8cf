// Whole-file reads and replacements, and GBK, on Windows (platform/win32).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "platform/gbk.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using testing::ReadText;
using testing::TempFolder;

TEST(Files, AReplacementIsWholeAndLeavesNothingBeside) {
  TempFolder dir(L"replace");
  const fs::path file = dir.path() / L"账密.ini";
  std::string error;
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, "a longer first text", &error)) << error;
  ASSERT_TRUE(platform::ReplaceFileAtomically(file, "short", &error)) << error;
  EXPECT_EQ(ReadText(file), "short");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::FileRead::Read);
  EXPECT_EQ(bytes, "short");
}

TEST(Files, AReadOnlyFileOrAFolderIsNotReplaced) {
  TempFolder dir(L"refused");
  const fs::path file = dir.path() / L"游戏.ini";
  std::ofstream(file) << "kept";
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string error;
  EXPECT_FALSE(platform::ReplaceFileAtomically(file, "new", &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(ReadText(file), "kept");
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);

  const fs::path folder = dir.path() / L"角色取名.ini";
  fs::create_directory(folder);
  EXPECT_FALSE(platform::ReplaceFileAtomically(folder, "new", &error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(folder, bytes), platform::FileRead::Unreadable);
  EXPECT_EQ(platform::ReadWholeFile(dir.path() / L"missing.ini", bytes), platform::FileRead::Missing);
}

TEST(Gbk, TextGoesBothWaysAndWhatIsNotGbkIsMarked) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string gbk, utf8;
    int invalid;
  } cases[] = {
      {"plain=text\r\n", "plain=text\r\n", 0},
      {"\xD6\xD0\xCE\xC4\xD5\xCB\xBA\xC5", "中文账号", 0},
      {"a\xFF" "b", "a" + replacement + "b", 1},         // never a GBK byte
      {"\xD6\xD0\xD6", "中" + replacement, 1},           // cut off at the end
      {"\xD6\x7F" "c", replacement + "\x7F" "c", 1},     // no trail byte: one byte skipped
  };
  for (const Case& c : cases) {
    int invalid = 0;
    EXPECT_EQ(platform::GbkToUtf8(c.gbk, replacement, &invalid), c.utf8) << c.utf8;
    EXPECT_EQ(invalid, c.invalid) << c.utf8;
    if (c.invalid == 0) EXPECT_EQ(platform::Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
  }
  // What GBK cannot write, and bytes that are not UTF-8, become "?".
  EXPECT_EQ(platform::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(platform::Utf8ToGbk("x\xC3(y"), "x?(y");
}

}  // namespace
}  // namespace orvane
