// The Win32 process and window services (platform/win32), against programs this test starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/processes.h"
#include "platform/win32/utf16.h"
#include "platform/windows.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using platform::win32::Utf8;
using platform::win32::Wide;
using testing::BinFolder;
using testing::PollUntil;
using testing::ProgramFolder;
using testing::ReadText;
using testing::TempFolder;

std::string Child() { return Utf8((ProgramFolder() / L"orvane-test-child.exe").wstring()); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Starts the child with `args` after its report file and returns the report once written.
std::string RunChild(const fs::path& report, const std::vector<std::string>& args, const std::string& folder = "",
                     const std::vector<std::string>& environment = {}) {
  std::vector<std::string> all = {Utf8(report.wstring())};
  all.insert(all.end(), args.begin(), args.end());
  std::string why;
  EXPECT_TRUE(platform::StartProgram(Child(), all, folder, environment, &why)) << why;
  // Once it reads whole: under load Wine has shown the renamed report before its text.
  std::string text;
  EXPECT_TRUE(PollUntil([&] { return !(text = ReadText(report)).empty(); }, 20000));
  return text;
}

TEST(Processes, AProgramGetsItsArgumentsFolderAndEnvironmentAsGiven) {
  TempFolder dir(L"args 中文");
  // Each as the program reads it back from its command line: blanks, quotes, backslashes before
  // quotes and at the end, an empty one, Chinese.
  const std::vector<std::string> args = {"plain",  "with blank", "say \"hi\"", "C:\\folder\\",
                                         "a\\\\\"b", "",           "账号 文件",  "tab\there"};
  const std::string report = RunChild(dir.path() / L"report.txt", args, Utf8(dir.path().wstring()),
                                      {"ORVANE_TEST_VALUE=中文 值", "PATH=" + Utf8(dir.path().wstring())});
  std::vector<std::string> expected;
  for (const std::string& a : args) expected.push_back("arg " + a);
  expected.push_back("folder " + Utf8(dir.path().wstring()));
  expected.push_back("value 中文 值");
  EXPECT_EQ(Lines(report), expected);
}

TEST(Processes, AProgramInheritsNoHandleOfOurs) {
  TempFolder dir(L"handles");
  const fs::path target = dir.path() / L"ours.txt";
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE ours = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(ours, INVALID_HANDLE_VALUE);
  const std::string report = RunChild(
      dir.path() / L"report.txt", {"--handle", std::to_string(reinterpret_cast<uintptr_t>(ours))});
  CloseHandle(ours);
  EXPECT_NE(report.find("handle refused\n"), std::string::npos) << report;
  EXPECT_EQ(ReadText(target), "");
}

TEST(Processes, AStartedProgramIsListedByItsImageNameAndAliveUntilEnded) {
  TempFolder dir(L"listed");
  std::string why;
  const auto pid = platform::StartProgram(Child(), {Utf8((dir.path() / L"report.txt").wstring()), "--wait", "60"},
                                          "", &why);
  ASSERT_TRUE(pid) << why;
  const auto processes = platform::ListProcesses();
  ASSERT_TRUE(processes);
  const auto it = std::find_if(processes->begin(), processes->end(), [&](const auto& p) { return p.pid == *pid; });
  ASSERT_NE(it, processes->end());
  EXPECT_EQ(it->image_name, "orvane-test-child.exe");
  EXPECT_TRUE(std::is_sorted(processes->begin(), processes->end(),
                             [](const auto& a, const auto& b) { return a.pid < b.pid; }));
  EXPECT_TRUE(platform::ProcessAlive(*pid));
  EXPECT_TRUE(platform::OnOurDesktop(*pid));
  EXPECT_TRUE(platform::EndProcess(*pid));
  EXPECT_TRUE(PollUntil([&] { return !platform::ProcessAlive(*pid); }, 10000));
}

TEST(Processes, WhatCannotBeStartedOrEndedIsRefusedWithItsReason) {
  std::string why;
  EXPECT_FALSE(platform::StartProgram(Utf8((ProgramFolder() / L"no-such-program.exe").wstring()), {}, "", &why));
  EXPECT_FALSE(why.empty());
  why.clear();
  EXPECT_FALSE(platform::StartProgram(Child(), {"x"}, "C:\\no such folder", &why));
  EXPECT_NE(why.find("no such folder"), std::string::npos) << why;
  for (int64_t pid : {int64_t(0), int64_t(4), int64_t(-1)}) EXPECT_FALSE(platform::EndProcess(pid)) << pid;
  EXPECT_FALSE(platform::ProcessAlive(0));
}

TEST(Processes, RunAndWaitGivesTheProgramsExitCode) {
  TempFolder dir(L"wait");
  std::string why;
  EXPECT_EQ(platform::RunProgramAndWait(Child(), {Utf8((dir.path() / L"report.txt").wstring())}, &why), 0) << why;
  EXPECT_TRUE(fs::exists(dir.path() / L"report.txt"));  // it had ended when the call returned
  EXPECT_EQ(platform::RunProgramAndWait(Child(), {}, &why), 2);  // the child's usage error
  EXPECT_FALSE(platform::RunProgramAndWait(Utf8((ProgramFolder() / L"no-such-program.exe").wstring()), {}, &why));
}

TEST(Processes, AProgramIsFoundInThePathWithOrWithoutItsExtension) {
  const std::wstring saved = [] {
    wchar_t value[32768];
    const DWORD n = GetEnvironmentVariableW(L"PATH", value, 32768);
    return std::wstring(value, n);
  }();
  SetEnvironmentVariableW(L"PATH", (L"C:\\nowhere;\"" + ProgramFolder().wstring() + L"\";" + saved).c_str());
  EXPECT_EQ(platform::FindProgramInPath("orvane-test-child"), Utf8((ProgramFolder() / L"orvane-test-child.exe").wstring()));
  EXPECT_EQ(platform::FindProgramInPath("orvane-test-child.exe"),
            Utf8((ProgramFolder() / L"orvane-test-child.exe").wstring()));
  EXPECT_EQ(platform::FindProgramInPath("no-such-program"), "");
  SetEnvironmentVariableW(L"PATH", saved.c_str());
}

// A plain window of this test process.
HWND MakeWindow(const wchar_t* title, HWND owner = nullptr) {
  static const ATOM window_class = [] {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"OrvaneTestWindow";
    return RegisterClassW(&c);
  }();
  EXPECT_NE(window_class, 0);
  HWND window = CreateWindowExW(0, L"OrvaneTestWindow", title, owner ? WS_POPUP | WS_CAPTION : WS_OVERLAPPEDWINDOW,
                                40, 40, 300, 200, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

uint64_t Id(HWND window) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)); }

TEST(Windows, AClientsWindowIsListedWithItsProcessClassAndTitle) {
  TempFolder dir(L"windows");
  testing::SimClient client(dir.path(), "one");
  HWND window = client.Window();
  ASSERT_NE(window, nullptr);
  const auto windows = platform::ListTopLevelWindows();
  const auto it = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.window == Id(window); });
  ASSERT_NE(it, windows.end());
  EXPECT_EQ(it->process_id, client.pid());
  EXPECT_EQ(it->thread_id, int64_t(GetWindowThreadProcessId(window, nullptr)));
  EXPECT_EQ(it->class_name, "ZhengTu");
  EXPECT_EQ(it->title, "征途");
  EXPECT_TRUE(platform::ProcessHasWindow(client.pid()));
  EXPECT_EQ(platform::WindowProcessId(Id(window)), client.pid());
  // The login numbers the clients' titles.
  EXPECT_TRUE(platform::SetWindowTitle(Id(window), "3"));
  EXPECT_EQ(platform::WindowTitle(Id(window)), "3");
  EXPECT_TRUE(platform::SetWindowTitle(Id(window), "征途 二"));
  EXPECT_EQ(platform::WindowTitle(Id(window)), "征途 二");
}

TEST(Windows, TheListGoesFromTheTopmostDownAndLeavesHiddenWindowsOut) {
  HWND below = MakeWindow(L"below");
  HWND above = MakeWindow(L"above");
  HWND hidden = MakeWindow(L"hidden");
  ShowWindow(hidden, SW_HIDE);
  SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(below, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::vector<uint64_t> order;
  for (const auto& w : platform::ListTopLevelWindows()) {
    if (w.process_id == int64_t(GetCurrentProcessId())) order.push_back(w.window);
  }
  EXPECT_EQ(order, (std::vector<uint64_t>{Id(above), Id(below)}));
  for (HWND w : {below, above, hidden}) DestroyWindow(w);
}

TEST(Windows, TheRootOwnerIsTheTopOfTheChainOfOwners) {
  HWND main = MakeWindow(L"main");
  HWND dialog = MakeWindow(L"dialog", main);
  HWND inner = MakeWindow(L"inner", dialog);
  EXPECT_EQ(platform::RootOwner(Id(inner)), Id(main));
  EXPECT_EQ(platform::RootOwner(Id(dialog)), Id(main));
  EXPECT_EQ(platform::RootOwner(Id(main)), Id(main));
  for (HWND w : {inner, dialog, main}) DestroyWindow(w);
  EXPECT_EQ(platform::RootOwner(Id(main)), 0u);
  EXPECT_FALSE(platform::SetWindowTitle(Id(main), "gone"));
  EXPECT_EQ(platform::WindowTitle(Id(main)), "");
  EXPECT_EQ(platform::WindowProcessId(Id(main)), 0);
  EXPECT_FALSE(platform::ActivateWindow(Id(main)));
}

TEST(Windows, AMinimisedWindowIsRestoredWhenActivated) {
  HWND window = MakeWindow(L"activated");
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));
  platform::ActivateWindow(Id(window));
  EXPECT_FALSE(IsIconic(window));
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvane
