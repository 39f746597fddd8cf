#include "panel/account_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/ui_hooks.h"
#include "panel/program_end.h"
#include "panel/run_log.h"
#include "panel_test_support.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::CapturedLog;
using testing::PanelFixture;
using testing::TempFolder;
using Lines = std::vector<std::string>;

Lines Strings(const std::vector<std::string_view>& views) { return Lines(views.begin(), views.end()); }

TEST(AccountText, LinesEndAtCrLfOrLoneLf) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
      {"a=1\nb=2\n", {"a=1", "b=2"}},
      {"a=1\r\nb=2", {"a=1", "b=2"}},
      {"a=1\n\r\nb=2", {"a=1", "", "b=2"}},
      {"\r\n", {""}},
      {"", {}},
      {"a\rb=2\n", {"a\rb=2"}},  // a lone CR is no line end
  };
  for (const auto& c : cases) EXPECT_EQ(Strings(SplitAccountLines(c.text)), c.lines) << c.text;
}

TEST(AccountText, PartsSplitAtEveryEqualsSign) {
  const struct {
    std::string line;
    Lines parts;
  } cases[] = {
      {"a=1", {"a", "1"}},   {"x=y=z", {"x", "y", "z"}}, {"=p", {"", "p"}}, {"a=", {"a"}},
      {"a", {"a"}},          {"=", {""}},                {"a==", {"a", ""}}, {"a==b", {"a", "", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Strings(SplitAccountParts(c.line)), c.parts) << c.line;
}

class AccountFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHook([this](MessageIcon icon, const std::string& text, const std::string& title) {
      boxes.push_back({icon, text, title});
      events.push_back("box");
    });
    SetProgramEndHook([this](int code) {
      exit_code = code;
      // The settings must already be on disk when the program ends.
      events.push_back(folder.Exists("账密.ini") ? "end after save" : "end before save");
    });
  }
  void TearDown() override {
    SetMessageBoxHook({});
    SetProgramEndHook({});
  }

  AccountLoad Load(const std::string& bytes, bool masked = false) {
    p.form.编辑框1.SetText(folder.Write("账号.txt", bytes));
    p.form.选择框2.SetChecked(masked);
    return LoadAccountFile(p.rt);
  }
  Lines Row(int r) {
    Lines cells;
    for (int c = 0; c < AccountList::kColumns; ++c) cells.push_back(p.form.超级列表框1.Cell(r, c));
    return cells;
  }
  int Rows() { return p.form.超级列表框1.RowCount(); }
  bool AllChecked() {
    for (int r = 1; r <= Rows(); ++r) {
      if (!p.form.超级列表框1.IsChecked(r)) return false;
    }
    return true;
  }

  struct Box {
    MessageIcon icon;
    std::string text, title;
  };
  TempFolder folder;
  PanelFixture p;
  std::vector<Box> boxes;
  std::vector<std::string> events;
  int exit_code = 0;
};

TEST_F(AccountFileTest, LoadsCheckedRowsAndKeepsFullLinesForTheLogin) {
  const std::string gbk_pair = Utf8ToGbk("张三=密码一\r\n李四=口令\r\n");
  const struct {
    const char* name;
    std::string bytes;
    bool masked;
    std::vector<Lines> rows;
    Lines account_lines;
    TextEncoding encoding;
  } cases[] = {
      {"two lines, CR LF", "a=1\r\nb=2\r\n", false,
       {{"1", "a", "******", "主线", "未绑定"}, {"2", "b", "******", "主线", "未绑定"}},
       {"a=1", "b=2"}, TextEncoding::Utf8},
      {"masked", "a=1\r\nb=2\r\n", true,
       {{"1", kAccountMaskText, kAccountMaskText, "主线", "未绑定"},
        {"2", kAccountMaskText, kAccountMaskText, "主线", "未绑定"}},
       {"a=1", "b=2"}, TextEncoding::Utf8},
      {"lone LF", "a=1\nb=2\n", false,
       {{"1", "a", "******", "主线", "未绑定"}, {"2", "b", "******", "主线", "未绑定"}},
       {"a=1", "b=2"}, TextEncoding::Utf8},
      {"x=y=z", "x=y=z\r\n", false, {{"1", "x", "******", "主线", "未绑定"}}, {"x=y=z"},
       TextEncoding::Utf8},
      {"=p", "=p\r\n", false, {{"1", "", "******", "主线", "未绑定"}}, {"=p"}, TextEncoding::Utf8},
      {"blank lines skipped, rows stay slots", "a=1\r\n\r\n \t\r\nb=2", false,
       {{"1", "a", "******", "主线", "未绑定"}, {"2", "b", "******", "主线", "未绑定"}},
       {"a=1", "b=2"}, TextEncoding::Utf8},
      {"GBK", gbk_pair, false,
       {{"1", "张三", "******", "主线", "未绑定"}, {"2", "李四", "******", "主线", "未绑定"}},
       {"张三=密码一", "李四=口令"}, TextEncoding::Gbk},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF王五=pw\n", false,
       {{"1", "王五", "******", "主线", "未绑定"}}, {"王五=pw"}, TextEncoding::Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AccountLoad load = Load(c.bytes, c.masked);
    EXPECT_EQ(load.result, AccountLoadResult::Loaded);
    EXPECT_EQ(load.encoding, c.encoding);
    ASSERT_EQ(Rows(), static_cast<int>(c.rows.size()));
    for (int r = 1; r <= Rows(); ++r) EXPECT_EQ(Row(r), c.rows[r - 1]) << "row " << r;
    EXPECT_TRUE(AllChecked());
    EXPECT_EQ(p.rt.tables.AccountLines.Snapshot(), c.account_lines);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(exit_code, 0);
  }
}

TEST_F(AccountFileTest, ReloadReplacesEveryRowAndChecksThemAll) {
  Load("a=1\r\nb=2\r\nc=3\r\n");
  p.form.超级列表框1.SetAllChecked(false);
  p.form.超级列表框1.SetStatus(2, "开始运行");
  Load("d=4\r\ne=5\r\n");
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Row(2), (Lines{"2", "e", "******", "主线", "未绑定"}));
  EXPECT_TRUE(AllChecked());
}

TEST_F(AccountFileTest, MissingFileEmptiesTheListWithoutAMessage) {
  Load("a=1\r\n");
  p.form.编辑框1.SetText((folder.path() / "不存在.txt").string());
  EXPECT_EQ(LoadAccountFile(p.rt).rows, 0);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(p.rt.tables.AccountLines.Empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AccountFileTest, LineWithOnePartShowsTheMessageSavesSettingsAndEnds) {
  for (const char* bad : {"bad", "bad=", "="}) {
    SCOPED_TRACE(bad);
    boxes.clear();
    events.clear();
    std::filesystem::remove(folder.path() / "账密.ini");
    p.rt.tables.SettingsDirectory.Set(folder.str());
    const AccountLoad load = Load(std::string("a=1\r\n") + bad + "\r\nc=3\r\n");
    EXPECT_EQ(load.result, AccountLoadResult::Malformed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes[0].text, "请输入正确的账号密码路径和格式！！");
    EXPECT_EQ(boxes[0].title, kPanelCaption);
    EXPECT_EQ(events, (Lines{"box", "end after save"}));
    EXPECT_NE(exit_code, 0);
    EXPECT_EQ(folder.Read("账密.ini"), p.form.编辑框1.Text());
    EXPECT_EQ(Rows(), 1);  // the lines before it were loaded
  }
}

TEST_F(AccountFileTest, MoreThanTwoHundredAccountsLoadTheFirstTwoHundredAndSaySo) {
  std::string text;
  for (int i = 1; i <= 201; ++i) text += "acct" + std::to_string(i) + "=pw\r\n";
  text += "never-examined\r\n";
  const AccountLoad load = Load(text);
  EXPECT_EQ(load.result, AccountLoadResult::Truncated);
  EXPECT_EQ(Rows(), 200);
  EXPECT_EQ(p.rt.tables.AccountLines.Count(), 200);
  EXPECT_EQ(Row(200)[1], "acct200");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("202"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("200"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(exit_code, 0);

  // Reloaded by the login: no box half-way through it; the rows and the log say so instead.
  boxes.clear();
  EXPECT_EQ(LoadAccountFile(p.rt, AccountLoadBy::Login).result, AccountLoadResult::Truncated);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Rows(), 200);
  EXPECT_EQ(p.form.超级列表框1.Status(1), "账号文件有202个账号，最多支持200个，已载入前200个。");
}

TEST_F(AccountFileTest, UnicodeFilesFromNotepadLoadAndUnreadableBytesAreRefusedWithTheirLine) {
  // Notepad's "Unicode": UTF-16 little-endian with its byte-order mark; and its big-endian kin.
  auto utf16 = [](const std::u16string& text, bool big) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = char(c >> 8), lo = char(c & 0xFF);
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes;
  };
  for (bool big : {false, true}) {
    const AccountLoad load = Load(utf16(u"张三=密码一\r\nb=2\r\n", big));
    EXPECT_EQ(load.result, AccountLoadResult::Loaded);
    EXPECT_EQ(load.encoding, TextEncoding::Utf16);
    EXPECT_EQ(p.rt.tables.AccountLines.Snapshot(), (Lines{"张三=密码一", "b=2"}));
  }
  // Neither UTF-8 nor GBK: a lone lead byte on line 2. Nothing of it is loaded.
  const AccountLoad refused = Load("a=1\r\nb=\x81\r\nc=3\r\n");
  EXPECT_EQ(refused.result, AccountLoadResult::Undecodable);
  EXPECT_EQ(p.rt.tables.AccountLines.Snapshot(), (Lines{"张三=密码一", "b=2"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "账号文件第2行不是UTF-8、GBK或UTF-16编码的文字，未载入。");
  EXPECT_EQ(exit_code, 0);
}

TEST_F(AccountFileTest, ExactlyTwoHundredAccountsLoadSilently) {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "acct" + std::to_string(i) + "=pw\n";
  EXPECT_EQ(Load(text).result, AccountLoadResult::Loaded);
  EXPECT_EQ(Rows(), 200);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AccountFileTest, PasswordsReachNeitherTheListNorTheLog) {
  CapturedLog log;
  StatusLog status_log(p.form);
  p.rt.tables.SettingsDirectory.Set(folder.str());
  Load("user=s3cret-pw\r\n");
  p.rt.MarkStatus(1, "开始运行");
  Load("user=s3cret-pw\r\nonly-s3cret\r\n");
  for (int c = 0; c < AccountList::kStoredColumns; ++c) {
    EXPECT_EQ(p.form.超级列表框1.Cell(1, c).find("s3cret"), std::string::npos) << c;
  }
  EXPECT_EQ(log.Text().find("s3cret"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("slot 1 status: 开始运行"), std::string::npos) << log.Text();
}

TEST(StatusLogTest, LogsStatusWritesWithTheirSlotAndNothingElse) {
  PanelFixture p;
  p.AddRows(3);
  CapturedLog log;
  {
    StatusLog status_log(p.form);
    p.form.超级列表框1.SetStatus(3, "到图腾");
    p.form.超级列表框1.SetCell(2, 5, "隐藏列");
    p.form.超级列表框1.SetCell(2, 2, "not-a-status");
  }
  p.form.超级列表框1.SetStatus(1, "after-detach");
  const std::string text = log.Text();
  EXPECT_NE(text.find("slot 3 status: 到图腾"), std::string::npos) << text;
  EXPECT_NE(text.find("slot 2 column 5: 隐藏列"), std::string::npos) << text;
  EXPECT_EQ(text.find("not-a-status"), std::string::npos) << text;
  EXPECT_EQ(text.find("after-detach"), std::string::npos) << text;
}

TEST(StatusLogTest, ARewriteOfTheSameTextIsLoggedOnce) {
  PanelFixture p;
  p.AddRows(2);
  CapturedLog log;
  StatusLog status_log(p.form);
  for (int i = 0; i < 20; ++i) p.form.超级列表框1.SetStatus(1, "等待中");
  p.form.超级列表框1.SetStatus(2, "等待中");
  p.form.超级列表框1.SetStatus(1, "到了");
  p.form.超级列表框1.SetStatus(1, "等待中");
  const std::string text = log.Text();
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("slot 1 status: 等待中"), 2) << text;
  EXPECT_EQ(count("slot 2 status: 等待中"), 1) << text;
  EXPECT_EQ(count("slot 1 status: 到了"), 1) << text;
}

TEST(TextCodecTest, ValidUtf8IsKeptAndAnythingElseIsReadAsGbk) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"plain ascii", true},
      {"中文", true},
      {"\xF0\x9F\x98\x80", true},   // four-byte character
      {"\xC0\xAF", false},          // overlong '/'
      {"\xED\xA0\x80", false},      // surrogate
      {"\xE4\xB8", false},          // cut off
      {Utf8ToGbk("中文账号"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(DecodeExternalText(Utf8ToGbk("中文账号=密码")).text, "中文账号=密码");
  int invalid = 0;
  EXPECT_EQ(GbkToUtf8("a\xFF" "b", &invalid), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(invalid, 1);
}

TEST(TextCodecTest, TheLineNamedIsThatOfTheFirstUnreadableSequenceNotOfAReplacementCharacterBeforeIt) {
  // A UTF-16 file may hold U+FFFD as text (left there by an earlier conversion); the line to name
  // is the one with the lone surrogate or the cut-off last unit.
  auto utf16 = [](const std::u16string& text, bool big, const std::string& tail) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = char(c >> 8), lo = char(c & 0xFF);
      bytes += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return bytes + tail;
  };
  const struct {
    std::u16string text;
    std::string tail;  // raw bytes after the units
    int line;
  } cases[] = {
      {u"a=\uFFFD\nb=2\nc=\xD800\n", "", 3},
      {u"\uFFFD=1\n\uFFFD=2\nc=\xDC00", "", 3},
      {u"a=\uFFFD\nb=2\n", "x", 3},
  };
  for (const auto& c : cases) {
    for (bool big : {false, true}) {
      const DecodedText decoded = DecodeExternalText(utf16(c.text, big, c.tail));
      EXPECT_EQ(decoded.invalid, 1);
      EXPECT_EQ(decoded.first_invalid_line, c.line) << c.line << (big ? " big-endian" : " little-endian");
    }
  }
}

}  // namespace
}  // namespace orvane
