#include "simclient/win32/window.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "simclient/places.h"

namespace orvane::sim::win32 {


std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(Utf8(args[i]));
  LocalFree(args);
  return out;
}

bool ReadDesktopArguments(const std::filesystem::path& program_folder, DesktopArguments& out, std::string& error) {
  const std::vector<std::string> args = Arguments();
  out.templates = std::getenv("ORVANE_SIM_TEMPLATES") ? std::getenv("ORVANE_SIM_TEMPLATES") : "";
  out.places_file = PlacesFile(program_folder);
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) {
      error = "option " + a + " needs a value";
      return false;
    }
    if (a == "--templates") {
      out.templates = args[++i];
    } else if (a == "--places") {
      out.places_file = std::filesystem::u8path(args[++i]);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  if (out.templates.empty()) out.templates = program_folder.string();
  return true;
}

void PaintArea(HDC dc, const Rect& area, const Painter& paint) {
  constexpr int kStripRows = 64;
  const int width = area.x2 - area.x1 + 1;
  if (width <= 0 || area.y2 < area.y1) return;
  std::vector<uint32_t> pixels(size_t(width) * kStripRows);
  for (int y = area.y1; y <= area.y2; y += kStripRows) {
    const int rows = std::min(kStripRows, area.y2 - y + 1);
    paint({area.x1, y, area.x2, y + rows - 1}, pixels.data(), width);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, area.x1, y, DWORD(width), DWORD(rows), 0, 0, 0, UINT(rows), pixels.data(), &info,
                      DIB_RGB_COLORS);
  }
}

std::string KeyName(WPARAM vk, LPARAM flags) {
  const bool extended = (flags >> 24) & 1;
  const unsigned scan = unsigned(flags >> 16) & 0xff;
  if (vk >= VK_F1 && vk <= VK_F24) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return "KP_" + std::to_string(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_CANCEL: return "Cancel";
    case VK_BACK: return "BackSpace";
    case VK_TAB: return "Tab";
    case VK_CLEAR: return "Clear";
    case VK_RETURN: return extended ? "KP_Enter" : "Return";
    // The generic modifier codes come with the scan code or the extended bit that tells the side.
    case VK_SHIFT: return MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX) == VK_RSHIFT ? "Shift_R" : "Shift_L";
    case VK_CONTROL: return extended ? "Control_R" : "Control_L";
    case VK_MENU: return extended ? "Alt_R" : "Alt_L";
    case VK_LSHIFT: return "Shift_L";
    case VK_RSHIFT: return "Shift_R";
    case VK_LCONTROL: return "Control_L";
    case VK_RCONTROL: return "Control_R";
    case VK_LMENU: return "Alt_L";
    case VK_RMENU: return "Alt_R";
    case VK_PAUSE: return "Pause";
    case VK_CAPITAL: return "Caps_Lock";
    case VK_ESCAPE: return "Escape";
    case VK_PRIOR: return "Prior";
    case VK_NEXT: return "Next";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_SELECT: return "Select";
    case VK_PRINT:
    case VK_SNAPSHOT: return "Print";
    case VK_EXECUTE: return "Execute";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_HELP: return "Help";
    case VK_LWIN: return "Super_L";
    case VK_RWIN: return "Super_R";
    case VK_APPS: return "Menu";
    case VK_MULTIPLY: return "KP_Multiply";
    case VK_ADD: return "KP_Add";
    case VK_SEPARATOR: return "KP_Separator";
    case VK_SUBTRACT: return "KP_Subtract";
    case VK_DECIMAL: return "KP_Decimal";
    case VK_DIVIDE: return "KP_Divide";
    case VK_NUMLOCK: return "Num_Lock";
    case VK_SCROLL: return "Scroll_Lock";
    default: return "";
  }
}

unsigned long SystemProcessId() {
  // Under Wine on Linux the process is a Linux process: ask the kernel, as nothing of Windows knows
  // that id (a file under /proc/self would be opened by wineserver, and name its process).
  using HostVersion = void (*)(const char** sysname, const char** release);
  const auto host = reinterpret_cast<HostVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_host_version")));
  const char* sysname = nullptr;
  if (host) host(&sysname, nullptr);
#if defined(__x86_64__)
  if (sysname && std::string(sysname) == "Linux") {
    long pid = 39;  // getpid
    asm volatile("syscall" : "+a"(pid) : : "rcx", "r11", "memory");
    if (pid > 0) return static_cast<unsigned long>(pid);
  }
#endif
  return GetCurrentProcessId();
}

unsigned long DisplayWindowId(HWND window) {
  if (HANDLE x11 = GetPropW(window, L"__wine_x11_whole_window")) return reinterpret_cast<uintptr_t>(x11);
  return reinterpret_cast<uintptr_t>(window);
}

int Fail(const char* program, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program, line.c_str());
  std::fflush(stderr);
  return 2;
}

}  // namespace orvane::sim::win32
