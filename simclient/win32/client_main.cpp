// zhengtu.dat for Windows: the simulated game client as a Win32 program with GDI drawing, for
// running under Wine. Same options, variables, scenarios, pictures and record as the X11 build (see
// docs/simclient.md); the window is a 1280x800 client area titled "征途" of class "ZhengTu".
//
//   zhengtu.dat [--scenario FILE] [--templates FOLDER] [--accounts FILE] [--record FILE]
//               [--screen NAME] [--pos X,Y]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "simclient/client_setup.h"
#include "simclient/places.h"
#include "simclient/render.h"
#include "simclient/session.h"
#include "simclient/win32/window.h"

namespace {

using namespace orvane::sim;
using namespace orvane::sim::win32;
namespace fs = std::filesystem;

constexpr int kWidth = 1280, kHeight = 800;
constexpr const wchar_t* kClass = L"ZhengTu";


std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Fail(const std::string& line) { return win32::Fail("zhengtu.dat", line); }

// Everything the window procedure works on.
struct Client {
  const Artwork* art = nullptr;
  Session* session = nullptr;
  Recorder* recorder = nullptr;
  std::vector<Shown> shown;
  bool announced = false;
  bool skip_char = false;  // the WM_CHAR of a key already taken by its name
  std::chrono::steady_clock::time_point last_press{};
  int last_x = -100, last_y = -100;
  bool last_was_double = false;
  // Keys pressed and not yet released, by key name (or code), counted in the window property
  // "OrvaneHeldKeys", so a run can tell that nothing was left held.
  std::set<std::string> held;
};
Client client;

// Repaints what the last event changed.
void Refresh(HWND window) {
  std::vector<Shown> now = client.session->Visible();
  const Rect changed = Changed(*client.art, client.shown, now);
  client.shown = std::move(now);
  if (changed.x1 > changed.x2 || changed.y1 > changed.y2) return;
  RECT r{changed.x1, changed.y1, changed.x2 + 1, changed.y2 + 1};
  InvalidateRect(window, &r, FALSE);
}

void Hold(HWND window, WPARAM vk, LPARAM flags, bool down) {
  std::string name = KeyName(vk, flags);
  if (name.empty()) name = "vk " + std::to_string(vk);
  const size_t before = client.held.size();
  if (down) {
    client.held.insert(name);
  } else {
    client.held.erase(name);
  }
  if (client.held.size() != before) {
    SetPropW(window, L"OrvaneHeldKeys", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(client.held.size())));
  }
}

void Press(HWND window, int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  // A second press soon after at the same place is a double click, as in the X11 build.
  const auto now = std::chrono::steady_clock::now();
  const bool twice = !client.last_was_double && now - client.last_press < std::chrono::milliseconds(400) &&
                     std::abs(x - client.last_x) <= 4 && std::abs(y - client.last_y) <= 4;
  client.last_press = now;
  client.last_x = x;
  client.last_y = y;
  client.last_was_double = twice;
  if (twice)
    client.session->DoubleClick(x, y);
  else
    client.session->Click(x, y);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      const Rect area{std::max(0, int(ps.rcPaint.left)), std::max(0, int(ps.rcPaint.top)),
                      std::min(kWidth, int(ps.rcPaint.right)) - 1, std::min(kHeight, int(ps.rcPaint.bottom)) - 1};
      PaintArea(dc, area, [&](const Rect& strip, uint32_t* pixels, int stride) {
        client.art->Paint(client.shown, strip, pixels, stride);
      });
      EndPaint(window, &ps);
      if (!client.announced) {
        GdiFlush();
        client.announced = true;
        const unsigned long id = DisplayWindowId(window);
        std::printf("window 0x%lx\n", id);
        std::fflush(stdout);
        client.recorder->Line("window " + std::to_string(id));
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      Press(window, short(LOWORD(l)), short(HIWORD(l)));
      Refresh(window);
      return 0;
    case WM_RBUTTONDOWN: {
      const int x = short(LOWORD(l)), y = short(HIWORD(l));
      if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) client.session->RightClick(x, y);
      Refresh(window);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (short(HIWORD(w)) >= 0) return 0;  // only a turn down means something here
      POINT p{short(LOWORD(l)), short(HIWORD(l))};
      ScreenToClient(window, &p);
      if (p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight) client.session->WheelDown(p.x, p.y);
      Refresh(window);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      Hold(window, w, l, false);
      return message == WM_SYSKEYUP ? DefWindowProcW(window, message, w, l) : 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      Hold(window, w, l, true);
      const std::string name = KeyName(w, l);
      // The keypad's keys are taken by their names, and also type a character (WM_CHAR, from
      // TranslateMessage) that is not typed again. Other named keys type nothing or a control
      // character, which is not typed anyway.
      client.skip_char = name.rfind("KP_", 0) == 0;
      if (!name.empty()) {
        client.session->Key(name);
        Refresh(window);
      }
      return message == WM_SYSKEYDOWN ? DefWindowProcW(window, message, w, l) : 0;
    }
    case WM_CHAR: {
      const bool skip = client.skip_char;
      client.skip_char = false;
      if (skip || w < 0x20 || w == 0x7f) return 0;
      uint32_t cp = uint32_t(w);
      if (cp >= 0xd800 && cp <= 0xdfff) return 0;  // a surrogate half: not typed by our input
      client.session->Type(orvane::sim::Utf8(cp));
      Refresh(window);
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((w & 0xfff0) == SC_KEYMENU) return 0;  // Alt alone does not open a menu
      break;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
  const std::vector<std::string> args = Arguments();
  const fs::path folder = ProgramFolder();
  ClientOptions o{Env("ORVANE_SIM_SCENARIO"), Env("ORVANE_SIM_TEMPLATES"), Env("ORVANE_SIM_ACCOUNTS"),
                  Env("ORVANE_SIM_RECORD"), ""};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return Fail("option " + a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--scenario")
      o.scenario = v;
    else if (a == "--templates")
      o.templates = v;
    else if (a == "--accounts")
      o.accounts = v;
    else if (a == "--record")
      o.record = v;
    else if (a == "--screen")
      o.screen = v;
    else if (a == "--pos") {
      if (std::sscanf(v.c_str(), "%d,%d", &o.x, &o.y) != 2) return Fail("--pos takes X,Y");
    } else {
      return Fail("unknown option " + a);
    }
  }
  std::string error;
  auto play = LoadClientPlay(o, folder, error);
  if (!play) return Fail(error);

  Recorder recorder = OpenRecorder(o.record, uint64_t(SystemProcessId()));
  Session session(play->scenario, std::move(play->accounts), &recorder);
  if (!o.screen.empty()) session.Goto(o.screen);
  client.art = &play->art;
  client.session = &session;
  client.recorder = &recorder;
  client.shown = session.Visible();

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.lpszClassName = kClass;
  if (!RegisterClassW(&window_class)) return Fail("cannot register the window class");
  // A game window: a caption and no sizing; the client area is exactly 1280x800.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, style, FALSE);
  if (o.x < 0 || o.y < 0) o.x = o.y = 0;
  HWND window = CreateWindowExW(0, kClass, L"征途", style, o.x, o.y, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return Fail("cannot create the window");
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
