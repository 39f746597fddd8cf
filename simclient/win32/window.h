// The little Win32 the Windows builds of the simulated client and its launcher share: painting
// through GDI, key names as the X11 build reports them, and what identifies the process and window
// to the panel when they run under Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/win32/utf16.h"
#include "simclient/scenario.h"

namespace orvane::sim::win32 {

using platform::win32::Utf8;
using platform::win32::Wide;

// The command line as UTF-8 arguments, the program first.
std::vector<std::string> Arguments();

// What the launcher and the taskbar take: [--templates FOLDER] [--places FILE]. Their defaults:
// $ORVANE_SIM_TEMPLATES, else the program's folder; the places file of PlacesFile.
struct DesktopArguments {
  std::string templates;
  std::filesystem::path places_file;
};
// False, with the mistake in `error`, for anything else on the command line.
bool ReadDesktopArguments(const std::filesystem::path& program_folder, DesktopArguments& out, std::string& error);

// Paints the inclusive `area` of the window's client area through `paint(strip, pixels, stride)`
// (pixels 0x00RRGGBB), a strip of rows at a time, so no whole-window buffer is kept.
using Painter = std::function<void(const Rect& strip, uint32_t* pixels, int stride)>;
void PaintArea(HDC dc, const Rect& area, const Painter& paint);

// The X keysym name of a key that types no character ("Return", "F1", "Control_L" …), as the X11
// build records it; "" for a key that types a character (it arrives as WM_CHAR).
std::string KeyName(WPARAM virtual_key, LPARAM flags);

// The process id the operating system knows: under Wine the Unix process id (which the panel and
// _NET_WM_PID use), else the Windows one.
unsigned long SystemProcessId();

// The X window Wine shows `window` in; the window handle itself where there is none.
unsigned long DisplayWindowId(HWND window);

// Writes one line to standard error, "PROGRAM: line"; returns 2, the exit code of bad input.
int Fail(const char* program, const std::string& line);

}  // namespace orvane::sim::win32
