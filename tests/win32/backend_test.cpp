// The Win32 backends against Windows simulated clients: capture of covered windows, posted input
// that reaches only its own client, keys held by a worker released at its forced end, Chinese
// template and folder names, and the screen instance of the login's desktop steps.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "automation/component_com.h"
#include "automation/instance.h"
#include "engine/win32/win32_backend.h"
#include "frame/threads.h"
#include "platform/win32/utf16.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using platform::win32::Utf8;
using testing::Picture;
using testing::PollUntil;
using testing::SimClient;
using testing::TempFolder;

uint64_t Id(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

// Pixels of the capture that differ from what the client paints there.
int Differences(const engine::Image& captured, const Picture& painted, int x, int y) {
  int wrong = 0;
  for (int row = 0; row < captured.height; ++row) {
    for (int col = 0; col < captured.width; ++col) {
      wrong += (captured.At(col, row) & 0xffffff) != (painted.pixels[size_t(y + row) * painted.width + x + col] & 0xffffff);
    }
  }
  return wrong;
}

std::unique_ptr<ComponentObject> BoundObject(HWND window) {
  std::string reason;
  auto dm = CreateComObject(kComponentProgId, &reason);
  EXPECT_NE(dm, nullptr) << reason;
  if (dm) EXPECT_EQ(dm->BindWindowEx(int64_t(Id(window)), "gdi2", "windows", "windows", "", 0), 1);
  return dm;
}

class Win32Backends : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The component the panel reaches by its ProgID: this build's.
    ASSERT_EQ(testing::Regsvr32(testing::BinFolder() / L"dm.dll"), 0);
  }
  TempFolder dir{L"backends"};
};

TEST_F(Win32Backends, ACoveredOrPartlyOffScreenClientIsCapturedAsItPaintsItself) {
  const Picture painted = testing::LoginScreen();
  ASSERT_EQ(painted.width, 1280);
  SimClient covered(dir.path(), "covered", 0, 0);
  ASSERT_NE(covered.Window(), nullptr);
  SimClient cover(dir.path(), "cover", 0, 0);  // the same place, over it
  ASSERT_NE(cover.Window(), nullptr);
  SimClient off(dir.path(), "off", 1000, 900);  // mostly beyond the 1600x1200 screen
  ASSERT_NE(off.Window(), nullptr);

  auto backend = engine::BindWin32Window(Id(covered.Window()));
  ASSERT_NE(backend, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(backend->Size(width, height));
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);
  engine::Image whole, part;
  ASSERT_TRUE(backend->Capture(0, 0, width, height, whole));
  EXPECT_EQ(Differences(whole, painted, 0, 0), 0);
  ASSERT_TRUE(backend->Capture(700, 250, 300, 120, part));
  EXPECT_EQ(part.width, 300);
  EXPECT_EQ(part.height, 120);
  EXPECT_EQ(Differences(part, painted, 700, 250), 0);
  EXPECT_FALSE(backend->Capture(1200, 0, 100, 10, part));  // beyond the client area

  // Of a window partly beyond the screen, what is on it (Wine draws nothing of the rest; Windows
  // composes the whole window).
  POINT origin{0, 0};
  ClientToScreen(off.Window(), &origin);
  const int seen_width = GetSystemMetrics(SM_CXSCREEN) - origin.x, seen_height = GetSystemMetrics(SM_CYSCREEN) - origin.y;
  ASSERT_GT(seen_width, 100);
  ASSERT_GT(seen_height, 100);
  auto partly = engine::BindWin32Window(Id(off.Window()));
  ASSERT_NE(partly, nullptr);
  ASSERT_TRUE(partly->Capture(0, 0, seen_width, seen_height, part));
  EXPECT_EQ(Differences(part, painted, 0, 0), 0);
}

TEST_F(Win32Backends, AMinimisedClientShowsNothingUntilItIsRestored) {
  SimClient client(dir.path(), "minimised", 0, 0, "select");
  HWND window = client.Window();
  ASSERT_NE(window, nullptr);
  auto dm = BoundObject(window);
  ASSERT_NE(dm, nullptr);
  dm->SetPath(Utf8(testing::Pictures().wstring()));
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "进入游戏.bmp", "000000", 0.9, 0), "0|616|740");
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(PollUntil([&] { return IsIconic(window) != FALSE; }, 5000));
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "进入游戏.bmp", "000000", 0.9, 0), "-1|-1|-1");
  ShowWindow(window, SW_RESTORE);
  ASSERT_TRUE(PollUntil([&] { return !IsIconic(window); }, 5000));
  EXPECT_TRUE(PollUntil([&] { return dm->FindPicE(0, 0, 1279, 799, "进入游戏.bmp", "000000", 0.9, 0) == "0|616|740"; },
                        5000));
}

TEST_F(Win32Backends, PostedInputReachesOnlyItsOwnClientAndLeavesThePointerAndFocus) {
  SimClient first(dir.path(), "first", 0, 0);
  SimClient second(dir.path(), "second", 0, 0);  // covers the first
  ASSERT_NE(first.Window(), nullptr);
  ASSERT_NE(second.Window(), nullptr);
  POINT pointer_before{};
  GetCursorPos(&pointer_before);
  HWND foreground_before = GetForegroundWindow();

  auto one = BoundObject(first.Window());
  auto two = BoundObject(second.Window());
  ASSERT_TRUE(one && two);
  one->MoveTo(861, 278);  // the account field
  one->LeftClick();
  one->SendString(int64_t(Id(first.Window())), "alice 中文");
  one->KeyDown(VK_RSHIFT);
  one->KeyUp(VK_RSHIFT);
  one->KeyPress(VK_TAB);
  two->MoveTo(861, 304);  // the password field
  two->LeftClick();
  two->SendString(int64_t(Id(second.Window())), "pw");
  two->KeyDown(VK_RCONTROL);
  two->KeyUp(VK_RCONTROL);
  two->KeyPress(VK_F2);

  ASSERT_TRUE(first.Recorded("key Tab"));
  ASSERT_TRUE(second.Recorded("key F2"));
  const std::string a = first.Record(), b = second.Record();
  for (const char* line : {"click 861 278\n", "text account alice 中文\n", "key Shift_R\n", "key Tab\n"}) {
    EXPECT_NE(a.find(line), std::string::npos) << line << a;
    EXPECT_EQ(b.find(line), std::string::npos) << line << b;
  }
  for (const char* line : {"click 861 304\n", "text password **\n", "key Control_R\n", "key F2\n"}) {
    EXPECT_NE(b.find(line), std::string::npos) << line << b;
    EXPECT_EQ(a.find(line), std::string::npos) << line << a;
  }
  POINT pointer_after{};
  GetCursorPos(&pointer_after);
  EXPECT_EQ(pointer_after.x, pointer_before.x);
  EXPECT_EQ(pointer_after.y, pointer_before.y);
  EXPECT_EQ(GetForegroundWindow(), foreground_before);
}

TEST_F(Win32Backends, KeysAWorkerHoldsAreReleasedWhenItIsEndedByForce) {
  SimClient client(dir.path(), "held", 0, 0, "select");
  ASSERT_NE(client.Window(), nullptr);
  auto instance = std::make_shared<AutomationInstance>(BoundObject(client.Window()));
  Workers workers(nullptr);
  std::atomic<bool> holding{false};
  ThreadHandle worker = workers.Start(
      [&](int) {
        instance->KeyDown(VK_SHIFT);
        instance->KeyDown('W');
        holding = true;
        CurrentThreadRole().stop->WaitFor(-1);
        CheckStop();
      },
      1);
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(PollUntil([&] { return holding.load() && client.HeldKeys() == 2; }, 10000)) << client.HeldKeys();
  ASSERT_TRUE(EndThread(worker));
  EXPECT_TRUE(PollUntil([&] { return client.HeldKeys() == 0; }, 10000)) << client.HeldKeys();
}

TEST_F(Win32Backends, ChineseTemplateFolderAndDictionaryNamesAreFound) {
  // A template folder of the operator's: Chinese names with blanks, a subfolder, a dictionary
  // under a name of its own.
  const fs::path folder = dir.path() / L"模板 图片";
  fs::create_directories(folder / L"段位赛的图");
  fs::copy_file(testing::Pictures() / L"进入游戏.bmp", folder / L"段位赛的图" / L"进入 游戏.bmp");
  fs::copy_file(testing::Pictures() / L"zk.txt", folder / L"字库.txt");
  SimClient client(dir.path(), "names", 0, 0, "select");
  auto dm = BoundObject(client.Window());
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->SetPath(Utf8(folder.wstring())), 1);
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "段位赛的图\\进入 游戏.bmp", "000000", 0.9, 0), "0|616|740");
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "段位赛的图/进入 游戏.bmp", "000000", 0.9, 0), "0|616|740");
  EXPECT_EQ(dm->SetDict(0, "字库.txt"), 1);
  EXPECT_EQ(dm->FindStrE(500, 250, 800, 350, "角色选择", "ffc800-000000", 0.9), "0|600|300");
}

TEST_F(Win32Backends, TheScreenInstanceSeesTheDesktopAndMovesTheRealPointer) {
  SimClient client(dir.path(), "desktop", 100, 60, "select");
  HWND window = client.Window();
  ASSERT_NE(window, nullptr);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::string reason;
  auto screen = CreateComObject(kComponentProgId, &reason);  // never bound
  ASSERT_NE(screen, nullptr) << reason;
  screen->SetPath(Utf8(testing::Pictures().wstring()));
  const std::string expected =
      "0|" + std::to_string(origin.x + 616) + "|" + std::to_string(origin.y + 740);
  EXPECT_TRUE(PollUntil([&] { return screen->FindPicE(0, 0, 1599, 1199, "进入游戏.bmp", "000000", 0.9, 0) == expected; },
                        5000))
      << screen->FindPicE(0, 0, 1599, 1199, "进入游戏.bmp", "000000", 0.9, 0) << " wanted " << expected;
  screen->MoveTo(origin.x + 20, origin.y + 30);
  POINT pointer{};
  EXPECT_TRUE(PollUntil([&] { return GetCursorPos(&pointer) && pointer.x == origin.x + 20 && pointer.y == origin.y + 30; },
                        5000))
      << pointer.x << "," << pointer.y;
  screen->LeftClick();
  EXPECT_TRUE(client.Recorded("click 20 30"));
}

}  // namespace
}  // namespace orvane
