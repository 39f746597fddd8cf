// The Win32 panel window: the controls of the form at their places with their captions, selectors,
// tooltips, the list, worker writes, clicks, settings at creation and destruction, the window
// thread's nested loop, message boxes. The same checks as the Qt window's, on Win32 controls.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "frame/stops.h"
#include "frame/timing.h"
#include "panel/account_file.h"
#include "panel/win32/main_window.h"
#include "panel/win32/message_box.h"
#include "panel/win32/window_thread.h"
#include "platform/gbk.h"
#include "platform/win32/utf16.h"
#include "support/panel_fixture.h"
#include "tasks/task_buttons.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using platform::win32::Utf8;
using platform::win32::Wide;
using testing::PanelFixture;
using testing::ReadText;
using testing::TempFolder;

// Handles the window thread's messages for `ms` milliseconds.
void Pump(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (std::chrono::steady_clock::now() < deadline);
}

bool PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(10);
  }
  return true;
}

std::string Text(HWND window) {
  wchar_t text[512];
  const int n = GetWindowTextW(window, text, 512);
  return Utf8(std::wstring_view(text, size_t(std::max(n, 0))));
}

class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

class PanelWindowTest : public ::testing::Test {
 protected:
  PanelWindowTest() : in_folder(folder.path()) {}

  MainWindow& Window() {
    if (!window) {
      window = std::make_unique<MainWindow>(p.rt, "C:\\orvane", hooks, nullptr, dialog);
      window->Show();
      Pump(20);
    }
    return *window;
  }
  HWND Control(const char* name) {
    HWND control = Window().Control(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  HWND List() { return Control("超级列表框1"); }
  std::string Shown(int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(List(), row - 1, column, text, 256);
    return Utf8(text);
  }
  bool ShownChecked(int row) { return ListView_GetCheckState(List(), row - 1) != 0; }
  // A click of the operator's on a button or a check box.
  void Click(const char* name) { SendMessageW(Control(name), BM_CLICK, 0, 0); }
  // A press of the left button on the list, in its client pixels.
  void ClickList(POINT at) { SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y)); }
  POINT RowPoint(int row, int column) {
    RECT cell{};
    ListView_GetSubItemRect(List(), row - 1, column, LVIR_BOUNDS, &cell);
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }
  // A control's place in its window's client area, or in the tab control when it is on a page.
  POINT Place(HWND control, HWND relative_to) {
    RECT r{};
    GetWindowRect(control, &r);
    POINT p{r.left, r.top};
    ScreenToClient(relative_to, &p);
    return p;
  }

  TempFolder folder{L"panel-窗口"};
  InFolder in_folder;
  PanelFixture p;
  PanelHooks hooks;
  FileDialog dialog;
  std::unique_ptr<MainWindow> window;
};

TEST_F(PanelWindowTest, EveryControlHasItsNameCaptionAndPlace) {
  MainWindow& w = Window();
  EXPECT_EQ(Text(w.handle()), "OrvaneV1.0");
  RECT client{}, frame{};
  GetClientRect(w.handle(), &client);
  EXPECT_EQ(client.right, 319);
  EXPECT_EQ(client.bottom, 641);
  GetWindowRect(w.handle(), &frame);
  EXPECT_EQ(frame.left, 50);
  EXPECT_EQ(frame.top, 50);
  EXPECT_TRUE(GetWindowLongW(w.handle(), GWL_STYLE) & WS_VISIBLE);

  const struct {
    const char* name;
    const char* caption;  // buttons and labels
    int x, y;
    int page;  // -1: on the window
  } controls[] = {
      {"超级列表框1", nullptr, 4, 25, -1},   {"选择框1", nullptr, 257, 302, -1},
      {"标签2", "全选", 223, 301, -1},        {"按钮8", "反选", 280, 294, -1},
      {"选择框2", nullptr, 250, 3, -1},       {"按钮_输入账号", "输入账号", 488, 416, -1},
      {"按钮1", "账密路径", 4, 379, -1},      {"编辑框1", nullptr, 72, 379, -1},
      {"按钮3", "游戏路径", 4, 412, -1},      {"编辑框2", nullptr, 72, 414, -1},
      {"一键登录", "一键登录", 10, 259, -1},  {"停止登录", "停止登录", 3, 588, -1},
      {"全部停止", "停止", 17, 300, -1},      {"按钮2", "关所有游戏", 0, 440, -1},
      {"开标题序号", "开标题序号", 232, 328, -1},
      {"按钮_开始游戏", "开始执行", 132, 259, -1},
      {"组合框1", nullptr, 198, 261, -1},     {"枪王", "枪王", 88, 323, -1},
      {"组合框3", nullptr, 135, 323, -1},     {"选择框4", nullptr, 136, 351, -1},
      {"段位1", "段位", 89, 296, -1},         {"组合框2", nullptr, 136, 297, -1},
      {"键2", "按", 8, 352, -1},              {"组合框10", nullptr, 48, 355, -1},
      {"按钮_功能1", "砸车", 160, 408, -1},   {"组合框12", nullptr, 208, 408, -1},
      {"按钮_功能", "功能", 160, 440, -1},    {"组合框9", nullptr, 208, 440, -1},
      {"选择框7", nullptr, 73, 274, -1},      {"测试", "测试", 464, 404, -1},
      {"选择夹1", nullptr, 0, 472, -1},       {"选择框3", nullptr, 320, 472, -1},
      {"一阶装改", "执行", 0, 25, 0},         {"组合框15", nullptr, 35, 25, 0},
      {"编辑框8", nullptr, 0, 48, 0},         {"起号", "起号", 2, 28, 1},
      {"组合框5", nullptr, 37, 29, 1},        {"组合框6", nullptr, 36, 56, 1},
      {"编辑框28", nullptr, 2, 56, 1},        {"按钮_tab索人1", nullptr, 0, 25, 2},
      {"装改", "装改", 8, 32, 3},             {"组合框11", nullptr, 48, 32, 3},
  };
  HWND tabs = Control("选择夹1");
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    HWND control = Control(c.name);
    if (!control) continue;
    const POINT place = Place(control, c.page < 0 ? w.handle() : tabs);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.y, c.y);
    if (c.page >= 0) EXPECT_EQ(GetParent(control), w.Page(c.page));
    if (c.caption) EXPECT_EQ(Text(control), c.caption);
  }
  RECT list{}, tab_rect{};
  GetWindowRect(List(), &list);
  GetWindowRect(tabs, &tab_rect);
  EXPECT_EQ(list.right - list.left, 333);
  EXPECT_EQ(list.bottom - list.top, 229);
  EXPECT_EQ(tab_rect.right - tab_rect.left, 314);
  EXPECT_EQ(tab_rect.bottom - tab_rect.top, 120);
  ASSERT_EQ(TabCtrl_GetItemCount(tabs), 4);
  for (int i = 0; i < 4; ++i) {
    wchar_t text[8] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 8;
    TabCtrl_GetItem(tabs, i, &item);
    EXPECT_EQ(Utf8(text), std::to_string(i + 1));
  }
  // 停止登录 overlaps the tab control and is on top of it: a click there reaches the button.
  RECT stop{};
  GetWindowRect(Control("停止登录"), &stop);
  EXPECT_EQ(WindowFromPoint({stop.left + 5, stop.bottom - 5}), Control("停止登录"));
}

TEST_F(PanelWindowTest, SelectorsListTheirItemsInOrderAndStartWithNoneChosen) {
  Window();
  for (Selector* selector : p.form.Selectors()) {
    SCOPED_TRACE(selector->name());
    HWND combo = Control(selector->name());
    if (!combo) continue;
    EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);  // cannot be typed into
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), LRESULT(selector->Items().size()));
    for (size_t i = 0; i < selector->Items().size(); ++i) {
      wchar_t text[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      EXPECT_EQ(Utf8(text), selector->Items()[i]);
    }
  }
  // A chosen item too wide for its box is shortened, not cut; a short one is shown as it is.
  p.form.组合框2.SelectText("会自动继续报名剩下所有场次");
  Window().Refresh();
  const std::wstring shown = Window().SelectorShows("组合框2");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), L'\u2026');
  EXPECT_EQ(Wide("会自动继续报名剩下所有场次").rfind(shown.substr(0, shown.size() - 1), 0), 0u);
  p.form.组合框2.SelectText("初级场");
  Window().Refresh();
  EXPECT_EQ(Window().SelectorShows("组合框2"), Wide("初级场"));
}

TEST_F(PanelWindowTest, ElevenBalloonTooltipsCarryTheirTexts) {
  Window();
  HWND tips = Window().tooltips();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(GetWindowLongW(tips, GWL_STYLE) & TTS_BALLOON);
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 11);
  for (const Tooltip& tip : Tooltips()) {
    SCOPED_TRACE(tip.control);
    HWND control = Control(tip.control);
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(Utf8(text), tip.text);
  }
}

TEST_F(PanelWindowTest, ListShowsFiveColumnsWithTheirHeadersAndWidths) {
  Window();
  const char* headers[] = {"序号", "账号", "密码", "", "当前状态(注意执行到哪一步)"};
  const int widths[] = {36, 37, 37, 1, 195};
  EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(List())), 5);
  for (int c = 0; c < 5; ++c) {
    wchar_t text[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = text;
    column.cchTextMax = 64;
    ASSERT_TRUE(ListView_GetColumn(List(), c, &column));
    EXPECT_EQ(Utf8(text), headers[c]);
    EXPECT_EQ(column.cx, widths[c]);
  }
  EXPECT_TRUE(ListView_GetExtendedListViewStyle(List()) & LVS_EX_CHECKBOXES);
}

TEST_F(PanelWindowTest, WorkerWritesReachTheListOnTheTimerAndNeverStallIt) {
  p.AddRows(200);
  Window();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int round = 0; round < 200; ++round) {
      for (int r = 1; r <= 200; ++r) p.form.超级列表框1.SetStatus(r, "第" + std::to_string(round) + "步");
    }
    p.form.超级列表框1.SetCell(7, 5, "unseen");
    done = true;
  });
  // The window thread keeps handling its messages while the storm goes on.
  int passes = 0;
  do {
    Pump(5);
    ++passes;
  } while (!done);
  worker.join();
  // The refresh timer brings the list up to date; nothing here calls Refresh.
  EXPECT_TRUE(PumpUntil([&] { return Shown(200, 4) == "第199步"; }, 10'000));
  EXPECT_EQ(Shown(1, 4), "第199步");
  EXPECT_EQ(Shown(200, 0), "200");
  EXPECT_EQ(ListView_GetItemCount(List()), 200);
  EXPECT_GT(passes, 0);
}

TEST_F(PanelWindowTest, ClickingARowTogglesItAndClickingBelowTheRowsUnchecksAll) {
  p.AddRows(3);
  Window().Refresh();
  AccountList& list = p.form.超级列表框1;
  ClickList(RowPoint(2, 4));
  EXPECT_FALSE(list.IsChecked(2));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_FALSE(ShownChecked(2));
  EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_SELECTED), 1);
  // On the row's own check box: one toggle, not two.
  RECT box{};
  ListView_GetItemRect(List(), 1, &box, LVIR_ICON);
  ClickList({box.left - 8, (box.top + box.bottom) / 2});
  EXPECT_TRUE(list.IsChecked(2));
  EXPECT_TRUE(ShownChecked(2));
  // The list's own keys do not tick a box behind the panel's back.
  SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0);
  SendMessageW(List(), WM_KEYUP, VK_SPACE, 0);
  Window().Refresh();
  EXPECT_TRUE(list.IsChecked(2));
  EXPECT_TRUE(ShownChecked(2));
  ClickList(RowPoint(2, 1));
  EXPECT_FALSE(list.IsChecked(2));
  RECT client{};
  GetClientRect(List(), &client);
  ClickList({50, client.bottom - 5});
  EXPECT_EQ(list.Selected(), 0);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(list.IsChecked(r)) << r;
  EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_SELECTED), -1);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(ShownChecked(r)) << r;
}

// What a pointer driven from outside the program is told (plans' "place"): where to press.
TEST_F(PanelWindowTest, PlacesLeadAPointerToTheControlTheRowsBoxAndTheSelectorsItem) {
  p.AddRows(3);
  Window().Refresh();
  const auto button = Window().PlaceOf("键2", 0);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->x, 8);
  EXPECT_EQ(button->y, 352);
  const auto on_page = Window().PlaceOf("编辑框8", 0);
  ASSERT_TRUE(on_page);
  EXPECT_EQ(on_page->x, 0);
  EXPECT_EQ(on_page->y, 472 + 48);
  EXPECT_FALSE(Window().PlaceOf("超级列表框1", 4));
  EXPECT_FALSE(Window().PlaceOf("组合框10", 8));
  EXPECT_FALSE(Window().PlaceOf("没有", 0));

  // The middle of row 2's box, pressed there: row 2 and no other changes.
  const auto box = Window().PlaceOf("超级列表框1", 2);
  ASSERT_TRUE(box);
  EXPECT_GE(box->w, 10);
  POINT at{box->x + box->w / 2, box->y + box->h / 2};
  MapWindowPoints(Window().handle(), List(), &at, 1);
  LVHITTESTINFO hit{};
  hit.pt = at;
  ListView_HitTest(List(), &hit);
  EXPECT_EQ(hit.iItem, 1);
  EXPECT_TRUE(hit.flags & LVHT_ONITEMSTATEICON);
  ClickList(at);
  EXPECT_FALSE(p.form.超级列表框1.IsChecked(2));
  EXPECT_TRUE(p.form.超级列表框1.IsChecked(1) && p.form.超级列表框1.IsChecked(3));

  // Item 7 of 组合框10, where its list shows it once opened.
  const auto item = Window().PlaceOf("组合框10", 7);
  ASSERT_TRUE(item);
  HWND combo = Control("组合框10");
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Pump(50);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  POINT middle{item->x + item->w / 2, item->y + item->h / 2};
  MapWindowPoints(Window().handle(), info.hwndList, &middle, 1);
  const LRESULT found = SendMessageW(info.hwndList, LB_ITEMFROMPOINT, 0, MAKELPARAM(middle.x, middle.y));
  EXPECT_EQ(LOWORD(found), 6);
  EXPECT_EQ(HIWORD(found), 0);  // inside the list
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(PanelWindowTest, SelectAllTwiceUnchecksAndInvertFlips) {
  p.AddRows(3);
  p.CheckOnly({2});
  Window();
  Click("选择框1");
  EXPECT_TRUE(p.form.选择框1.Checked());
  for (int r = 1; r <= 3; ++r) EXPECT_TRUE(p.form.超级列表框1.IsChecked(r));
  Click("选择框1");
  EXPECT_FALSE(p.form.选择框1.Checked());
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(p.form.超级列表框1.IsChecked(r));
  p.CheckOnly({1});
  Click("按钮8");
  EXPECT_FALSE(p.form.超级列表框1.IsChecked(1));
  EXPECT_TRUE(p.form.超级列表框1.IsChecked(3));
  EXPECT_TRUE(ShownChecked(3));
}

TEST_F(PanelWindowTest, OperatorChoicesGoIntoTheModelAndModelChangesComeBack) {
  Window();
  HWND combo = Control("组合框3");
  // What the system does when the operator picks an item.
  SendMessageW(combo, CB_SETCURSEL, 2, 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(p.form.组合框3.Text(), "占领");
  SetWindowTextW(Control("编辑框2"), Wide("C:\\征途\\启动.exe").c_str());
  EXPECT_EQ(p.form.编辑框2.Text(), "C:\\征途\\启动.exe");
  Click("选择框2");
  EXPECT_TRUE(p.form.选择框2.Checked());

  // Written elsewhere (another thread, a handler): shown after the next refresh.
  std::thread([&] {
    p.form.组合框10.SelectText("F1到F7");
    p.form.编辑框28.SetText("飞龙");
    p.form.选择框7.SetChecked(true);
  }).join();
  Window().Refresh();
  EXPECT_EQ(SendMessageW(Control("组合框10"), CB_GETCURSEL, 0, 0), 6);
  EXPECT_EQ(Text(Control("编辑框28")), "飞龙");
  EXPECT_EQ(SendMessageW(Control("选择框7"), BM_GETCHECK, 0, 0), BST_CHECKED);
  // Bringing the boxes up to date is not an edit of the operator's.
  EXPECT_EQ(p.form.编辑框28.Text(), "飞龙");
}

TEST_F(PanelWindowTest, EveryTaskButtonRunsItsStartLoop) {
  p.AddRows(1);
  p.AddWindows(1);
  Window();
  for (const TaskButton& task : TaskButtons()) {
    SCOPED_TRACE(task.name);
    HWND button = Control(task.name);
    if (!button) continue;
    EXPECT_EQ(Text(button), task.caption);
    p.form.超级列表框1.SetStatus(1, "未绑定");
    Click(task.name);
    const std::string expected = task.marking.kind == Marking::SlotStarted ? "开始运行" : task.marking.text;
    EXPECT_EQ(p.Status(1), expected);
    EXPECT_EQ(HandleList(p.rt, task.list).Count(), 1);
  }
}

TEST_F(PanelWindowTest, StopButtonsAndHookedButtonsCallTheirOperations) {
  p.AddRows(2);
  std::vector<std::string> called;
  hooks.one_click_login = [&](Runtime&) { called.push_back("login"); };
  hooks.number_titles = [&](Runtime&) { called.push_back("titles"); };
  // close_games left empty: the button only logs.
  Window();
  Click("一键登录");
  EXPECT_TRUE(Window().PressButton("开标题序号"));
  Click("按钮2");
  EXPECT_EQ(called, (std::vector<std::string>{"login", "titles"}));
  EXPECT_FALSE(Window().PressButton("组合框3"));
  EXPECT_FALSE(Window().PressButton("没有这个按钮"));

  Click("停止登录");
  EXPECT_EQ(p.Status(1), kStopLoginText);
  Click("全部停止");
  p.rt.WaitForBackground();
  EXPECT_EQ(p.Status(1), "停止");
  EXPECT_EQ(p.rt.tables.SlotStatus.Get(2), "停止");
}

TEST_F(PanelWindowTest, AccountButtonLoadsMaskedAccountsAndPickersFillTheirBoxes) {
  const fs::path accounts = folder.path() / L"账号 列表.txt";
  std::ofstream(accounts, std::ios::binary) << "a=1\r\nb=2\r\n";
  std::optional<std::string> answer = Utf8(accounts.wstring());
  std::vector<FileDialogRequest> asked;
  dialog = [&](const FileDialogRequest& request) {
    asked.push_back(request);
    return answer;
  };
  Window();
  Click("按钮1");
  EXPECT_EQ(Text(Control("编辑框1")), Utf8(accounts.wstring()));
  Click("选择框2");
  Click("按钮_输入账号");
  EXPECT_EQ(Shown(2, 0), "2");
  EXPECT_EQ(Shown(2, 1), kAccountMaskText);
  EXPECT_EQ(Shown(2, 2), kAccountMaskText);
  EXPECT_EQ(Shown(2, 4), "未绑定");
  EXPECT_TRUE(ShownChecked(1) && ShownChecked(2));
  answer.reset();
  Click("按钮3");
  EXPECT_EQ(p.form.编辑框2.Text(), "");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].title, "选择账号文件");
  EXPECT_EQ(asked[0].initial_folder, "C:\\orvane");
  EXPECT_EQ(asked[1].title, "选择游戏程序");
}

TEST_F(PanelWindowTest, SettingsAreReadAtCreationAndWrittenInGbkWhenTheWindowGoes) {
  std::ofstream(folder.path() / L"账密.ini", std::ios::binary) << platform::Utf8ToGbk("C:\\操作员\\账号.txt");
  Window();
  EXPECT_EQ(Text(Control("编辑框1")), "C:\\操作员\\账号.txt");
  SetWindowTextW(Control("编辑框28"), Wide("飞龙").c_str());
  SetWindowTextW(Control("编辑框2"), Wide("C:\\게임\\client.exe").c_str());  // no place in GBK
  window.reset();
  EXPECT_EQ(ReadText(folder.path() / L"角色取名.ini"), platform::Utf8ToGbk("飞龙"));
  EXPECT_EQ(ReadText(folder.path() / L"账密.ini"), platform::Utf8ToGbk("C:\\操作员\\账号.txt"));
  EXPECT_EQ(ReadText(folder.path() / L"游戏.ini"), "C:\\게임\\client.exe");
}

// The window thread's waits, as the login and the start loops wait on it.
class WindowThreadTest : public ::testing::Test {
 protected:
  WindowThreadTest() : in_folder(folder.path()) { MakeWindowThread(MakeEventPump(state)); }
  ~WindowThreadTest() override { MakeWindowThread({}); }

  TempFolder folder{L"thread"};
  InFolder in_folder;
  std::shared_ptr<WindowThreadState> state = std::make_shared<WindowThreadState>();
  RealClock clock;
};

TEST_F(WindowThreadTest, WaitsOnTheWindowThreadRunOtherHandlersMeanwhile) {
  FormModel form;
  Runtime rt(form, clock);
  MainWindow window(rt, "C:\\orvane", {}, state);
  for (int64_t ms : {0, 30}) {
    SCOPED_TRACE(ms);
    bool ran = false;
    window.Post([&] { ran = true; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PreciseDelay(clock, ms), 1);
    EXPECT_TRUE(ran);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
}

TEST_F(WindowThreadTest, AnEndlessWaitEndsWhenTheProgramsLoopIsAskedToEnd) {
  FormModel form;
  Runtime rt(form, clock);
  MainWindow window(rt, "C:\\orvane", {}, state);
  bool quit_inside_wait = false, wait_returned = false;
  window.Post([&] {
    // Quit from a handler that runs inside the wait: the wait returns, and so does the outer loop.
    window.Post([&] {
      quit_inside_wait = true;
      PostQuitMessage(5);
    });
    PreciseDelay(clock);
    wait_returned = true;
  });
  EXPECT_EQ(RunMessageLoop(), 5);
  EXPECT_TRUE(quit_inside_wait);
  EXPECT_TRUE(wait_returned);
}

TEST_F(WindowThreadTest, ClosingTheWindowUnwindsAHandlerThatIsStillWaiting) {
  FormModel form;
  Runtime rt(form, clock);
  PanelHooks hooks;
  bool returned_normally = false;
  int started = 0;
  hooks.one_click_login = [&](Runtime& r) {
    ++started;
    PreciseDelay(r.clock);  // as long as the login would run
    returned_normally = true;
  };
  {
    MainWindow window(rt, "C:\\orvane", hooks, state);
    window.on_destroyed = [] { PostQuitMessage(0); };
    window.Show();
    form.编辑框28.SetText("飞龙");
    window.Post([&] { window.PressButton("一键登录"); });
    window.Post([&] { PostMessageW(window.handle(), WM_CLOSE, 0, 0); });
    RunMessageLoop();
    EXPECT_TRUE(window.alive());  // it goes once the handler has unwound, as the program's run does
    window.on_destroyed = nullptr;  // as the program's run: no quit left for the next modal loop
    window.Destroy();
    EXPECT_FALSE(window.alive());
  }
  state->closing.store(false);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(returned_normally);
  EXPECT_EQ(state->handler_depth.load(), 0);
  EXPECT_EQ(ReadText(folder.path() / L"角色取名.ini"), platform::Utf8ToGbk("飞龙"));
}

TEST_F(WindowThreadTest, MessageBoxesShowTheirIconAndTitleFromAnyThread) {
  const struct {
    MessageIcon icon;
    LPCWSTR shown;
    bool from_worker;
  } cases[] = {
      {MessageIcon::Information, IDI_INFORMATION, false},
      {MessageIcon::Error, IDI_ERROR, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from_worker);
    // Read the box while it is up, then close it.
    std::string title, text;
    HICON icon = nullptr;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      while (!stop) {
        HWND box = FindWindowW(L"#32770", nullptr);
        // Once it has been filled in.
        if (box && IsWindowVisible(box) && !Text(GetDlgItem(box, 0xFFFF)).empty()) {
          title = Text(box);
          text = Text(GetDlgItem(box, 0xFFFF));
          // The icon is the box's picture control.
          for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
              icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            }
          }
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return;
        }
        Sleep(5);
      }
    });
    if (c.from_worker) {
      std::thread([&] { ShowWin32MessageBox(c.icon, "初始化完毕,请重新运行程序！", "初始化..."); }).join();
    } else {
      ShowWin32MessageBox(c.icon, "初始化完毕,请重新运行程序！", "初始化...");
    }
    stop = true;
    reader.join();
    EXPECT_EQ(title, "初始化...");
    EXPECT_EQ(text, "初始化完毕,请重新运行程序！");
    EXPECT_EQ(icon, LoadIconW(nullptr, c.shown));
  }
}

}  // namespace
}  // namespace orvane
