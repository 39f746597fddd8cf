#include "panel/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <windowsx.h>

#include <spdlog/spdlog.h>

#include <algorithm>

#include "panel/account_file.h"
#include "panel/png_file.h"
#include "platform/utf8_path.h"
#include "platform/win32/utf16.h"

namespace orvane {

namespace {

using platform::win32::Utf8;
using platform::win32::Wide;

constexpr const wchar_t* kWindowClass = L"OrvanePanel";
constexpr const wchar_t* kPageClass = L"OrvanePanelPage";
constexpr int kListId = 10, kTabsId = 11, kFirstId = 100;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kPostedTaskMessage = WM_APP + 1;
// The tab control's tabs, as small as the Qt window's.
constexpr int kTabWidth = 24, kTabHeight = 20;
// Room for a selector's items when it opens.
constexpr int kDropDownHeight = 240;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

void RegisterClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    return true;
  }();
  (void)registered;
}

std::wstring WindowText(HWND window) {
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

bool FontInstalled(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

MainWindow::MainWindow(Runtime& rt, std::string program_folder, PanelHooks hooks,
                       std::shared_ptr<WindowThreadState> state, FileDialog dialog)
    : rt_(rt),
      state_(state ? std::move(state) : std::make_shared<WindowThreadState>()),
      dialog_(std::move(dialog)),
      actions_(rt, std::move(program_folder), std::move(hooks), state_,
               [this](const FileDialogRequest& request) { return ShowFileDialog(request); }),
      changes_(rt.form) {
  RegisterClasses();
  static const bool classes = [] {
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = Procedure;
    main.hInstance = Instance();
    main.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    main.lpszClassName = kWindowClass;
    WNDCLASSEXW page = main;
    page.lpfnWndProc = PageProcedure;
    page.hIcon = nullptr;
    page.lpszClassName = kPageClass;
    return RegisterClassExW(&main) != 0 && RegisterClassExW(&page) != 0;
  }();
  if (!classes) spdlog::error("the panel's window classes cannot be registered");
  PickFont();

  // The form's size is that of the client area, as the Qt window lays it out; the window can be
  // widened to reach the controls the form places beyond it.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, kWindowPlace.w, kWindowPlace.h};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, Wide(kPanelCaption).c_str(), style, kWindowPlace.x,
                            kWindowPlace.y, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            Instance(), this);
  if (!window_) {
    spdlog::error("the panel's window cannot be created: {}", platform::win32::ErrorText(GetLastError()));
    return;
  }
  Build();
  SetTimer(window_, kRefreshTimer, kRefreshMs, nullptr);
  OnMainWindowCreated(rt_, actions_.program_folder(), [this](const Tooltip& tip) { RegisterTooltip(tip); });
  Refresh();
}

MainWindow::~MainWindow() {
  Destroy();
  if (font_) DeleteObject(font_);
}

void MainWindow::Show() {
  if (!window_) return;
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

void MainWindow::Destroy() {
  if (window_) DestroyWindow(window_);
}

// The system's Chinese UI font where it has one; else the font the Qt window uses; else the
// system's message font. At the Qt window's pixel size either way.
void MainWindow::PickFont() {
  LOGFONTW font{};
  font.lfHeight = -kPanelFontPixels;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  std::wstring face;
  for (const std::wstring& candidate :
       {std::wstring(L"Microsoft YaHei UI"), std::wstring(L"Microsoft YaHei"), std::wstring(L"SimSun"),
        Wide(kPanelFontFamily)}) {
    if (FontInstalled(candidate)) {
      face = candidate;
      break;
    }
  }
  if (face.empty()) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      face = metrics.lfMessageFont.lfFaceName;
    }
  }
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  font_ = CreateFontIndirectW(&font);
  spdlog::info("panel font: {} at {} pixels", Utf8(face), kPanelFontPixels);
}

HWND MainWindow::Create(const FormControl& control, HWND parent, int x, int y, int id) {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  const std::wstring caption = Wide(control.caption);
  HWND handle = nullptr;
  switch (control.kind) {
    case ControlKind::Button:
      handle = CreateWindowExW(0, WC_BUTTONW, caption.c_str(), child | WS_TABSTOP | BS_PUSHBUTTON, x, y, control.w,
                               control.h, parent, menu, Instance(), nullptr);
      break;
    case ControlKind::CheckBox:
      handle = CreateWindowExW(0, WC_BUTTONW, L"", child | WS_TABSTOP | BS_AUTOCHECKBOX, x, y, control.w, control.h,
                               parent, menu, Instance(), nullptr);
      break;
    case ControlKind::Label:
      handle = CreateWindowExW(0, WC_STATICW, caption.c_str(), child | SS_LEFT | SS_NOPREFIX, x, y, control.w,
                               control.h, parent, menu, Instance(), nullptr);
      break;
    case ControlKind::Edit:
      handle = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", child | WS_TABSTOP | ES_AUTOHSCROLL, x, y,
                               control.w, control.h, parent, menu, Instance(), nullptr);
      break;
    case ControlKind::Selector: {
      // A drop-down list that cannot be typed into; drawn by us, so a chosen item too wide for the
      // box is shortened with "…" rather than cut.
      handle = CreateWindowExW(0, WC_COMBOBOXW, L"",
                               child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                               x, y, control.w, control.h + kDropDownHeight, parent, menu, Instance(), nullptr);
      if (!handle) break;
      int widest = 0;
      HDC dc = GetDC(handle);
      HGDIOBJ old = SelectObject(dc, font_);
      if (Selector* selector = rt_.form.FindSelector(control.name)) {
        for (const std::string& item : selector->Items()) {
          const std::wstring text = Wide(item);
          SendMessageW(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
          SIZE size{};
          GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
          widest = std::max<int>(widest, size.cx);
        }
      }
      SelectObject(dc, old);
      ReleaseDC(handle, dc);
      SendMessageW(handle, CB_SETCURSEL, WPARAM(-1), 0);  // nothing chosen: an accidental press does nothing
      // The list opens wide enough for its longest item even where the box is narrow.
      SendMessageW(handle, CB_SETDROPPEDWIDTH, WPARAM(std::max(control.w, widest + GetSystemMetrics(SM_CXVSCROLL) + 12)),
                   0);
      break;
    }
  }
  if (!handle) {
    spdlog::error("control {} cannot be created: {}", control.name, platform::win32::ErrorText(GetLastError()));
    return nullptr;
  }
  SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return handle;
}

void MainWindow::Build() {
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                          kListPlace.x, kListPlace.y, kListPlace.w, kListPlace.h, window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), Instance(), nullptr);
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // A long account or status is cut at its column's edge and shown whole in a tip on hovering.
  ListView_SetExtendedListViewStyle(list_,
                                    LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP | LVS_EX_DOUBLEBUFFER);
  for (int c = 0; c < AccountList::kColumns; ++c) {
    std::wstring header = Wide(kListHeaders[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = header.data();
    column.cx = kListColumnWidths[c];
    column.iSubItem = c;
    ListView_InsertColumn(list_, c, &column);
  }
  // Every click on the list goes through the panel's click handler once (a click on a row's box
  // does not toggle it twice): the list's own handling of the left button is not used.
  SetWindowSubclass(list_, ListProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
  by_name_[kListName] = list_;

  tabs_ = CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"", child | WS_CLIPCHILDREN | TCS_FIXEDWIDTH,
                          kTabsPlace.x, kTabsPlace.y, kTabsPlace.w, kTabsPlace.h, window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabsId)), Instance(), nullptr);
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  TabCtrl_SetItemSize(tabs_, kTabWidth, kTabHeight);
  for (int i = 0; i < kTabPages; ++i) {
    std::wstring text = std::to_wstring(i + 1);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    TabCtrl_InsertItem(tabs_, i, &item);
  }
  by_name_[kTabsName] = tabs_;
  // Each page lies under the tabs and spans the tab control's width, so a control the form places
  // at the tab control's left edge (x = 0) sits there.
  RECT body{0, 0, kTabsPlace.w, kTabsPlace.h};
  TabCtrl_AdjustRect(tabs_, FALSE, &body);
  const int top = std::max<int>(0, body.top);
  for (int i = 0; i < kTabPages; ++i) {
    pages_[i] = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, top, kTabsPlace.w,
                                kTabsPlace.h - top, tabs_, nullptr, Instance(), nullptr);
  }

  const auto form = FormControls();
  controls_.reserve(form.size());
  for (size_t i = 0; i < form.size(); ++i) {
    const FormControl& control = form[i];
    HWND parent = control.page < 0 ? window_ : pages_[control.page];
    const int x = control.page < 0 ? control.x : std::max(control.x, 0);
    const int y = control.page < 0 ? control.y : std::max(control.y - top, 0);
    HWND handle = Create(control, parent, x, y, kFirstId + int(i));
    controls_.push_back({&control, handle});
    if (handle) by_name_[control.name] = handle;
  }
  // Later siblings lie below earlier ones; this one overlaps the tab control and must stay on top.
  if (HWND raised = Control(kRaisedControl)) SetWindowPos(raised, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowPage(0);
}

HWND MainWindow::Control(const std::string& name) const {
  const auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

void MainWindow::RegisterTooltip(const Tooltip& tip) {
  HWND control = Control(tip.control);
  if (!control) {
    spdlog::error("tooltip for {}: no such control", tip.control);
    return;
  }
  if (!tooltips_) {
    // One balloon tooltip window, made by the first registration, shared by all later ones.
    tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, Instance(),
                                nullptr);
    SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(tooltips_, TTM_SETMAXTIPWIDTH, 0, 300);
  }
  std::wstring text = Wide(tip.text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();  // copied by the tooltip window
  if (!SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) {
    spdlog::error("tooltip for {} cannot be added", tip.control);
  }
}

bool MainWindow::TranslateForPanel(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  wchar_t name[32];
  if (!root || !GetClassNameW(root, name, 32) || wcscmp(name, kWindowClass) != 0) return false;
  return IsDialogMessageW(root, &message) != FALSE;
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return self->Handle(window, message, w, l);
}

// A tab page passes what its controls tell their parent on to the window.
LRESULT CALLBACK MainWindow::PageProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return SendMessageW(GetAncestor(window, GA_ROOT), message, w, l);
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

LRESULT CALLBACK MainWindow::ListProcedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<MainWindow*>(data);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window);
      self->ListClicked(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, ListProcedure, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, w, l);
}

LRESULT MainWindow::Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
      return 0;
    case WM_NOTIFY:
      return Notify(reinterpret_cast<NMHDR*>(l));
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      const size_t index = item->CtlID - kFirstId;
      if (item->CtlType != ODT_COMBOBOX || item->CtlID < kFirstId || index >= FormControls().size()) break;
      // The closed box as high as the form's control (its frame takes 6 pixels); items as the font.
      item->itemHeight = item->itemID == UINT(-1) ? UINT(std::max(FormControls()[index].h - 6, 1))
                                                   : UINT(kPanelFontPixels + 6);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item->CtlType != ODT_COMBOBOX) break;
      DrawSelector(*item);
      return TRUE;
    }
    case WM_TIMER:
      if (w == kRefreshTimer) Refresh();
      return 0;
    case kPostedTaskMessage: {
      if (posted_.empty()) return 0;
      const std::function<void()> task = std::move(posted_.front());
      posted_.erase(posted_.begin());
      task();
      return 0;
    }
    case WM_CLOSE:
      if (state_->CloseWhileHandlerRuns()) {
        // A handler is waiting in a nested loop: its wait unwinds it, then the outer loop ends.
        spdlog::info("window closing while a handler runs; it is ended");
        PostQuitMessage(0);
        return 0;
      }
      Destroy();
      return 0;
    case WM_DESTROY:
      KillTimer(window, kRefreshTimer);
      Destroyed();
      break;
    case WM_NCDESTROY: {
      window_ = nullptr;
      list_ = tabs_ = tooltips_ = nullptr;
      by_name_.clear();
      for (Entry& entry : controls_) entry.handle = nullptr;
      if (on_destroyed) on_destroyed();
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

void MainWindow::Command(int id, int code, HWND control) {
  const size_t index = size_t(id - kFirstId);
  if (id < kFirstId || index >= controls_.size() || control != controls_[index].handle) return;
  const FormControl& form = *controls_[index].form;
  switch (form.kind) {
    case ControlKind::Button:
      if (code != BN_CLICKED) return;
      actions_.ButtonClicked(form.name);
      AfterHandler(true);
      return;
    case ControlKind::CheckBox:
      if (code != BN_CLICKED || syncing_) return;
      actions_.CheckBoxClicked(form.name, Button_GetCheck(control) == BST_CHECKED);
      AfterHandler(true);
      return;
    case ControlKind::Selector:
      if (code != CBN_SELCHANGE || syncing_) return;
      if (Selector* selector = rt_.form.FindSelector(form.name)) {
        selector->Select(int(SendMessageW(control, CB_GETCURSEL, 0, 0)));
      }
      return;
    case ControlKind::Edit:
      if (code != EN_CHANGE || syncing_) return;
      if (EditBox* box = rt_.form.FindEditBox(form.name)) box->SetText(Utf8(WindowText(control)));
      return;
    case ControlKind::Label:
      return;
  }
}

LRESULT MainWindow::Notify(NMHDR* header) {
  if (header->hwndFrom == list_) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    switch (header->code) {
      case LVN_ITEMCHANGING:
        // A row's box changes only through the panel (its click handler, select-all, invert).
        return !syncing_ && (change->uChanged & LVIF_STATE) &&
               ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK);
      case LVN_ITEMCHANGED:
        // The keyboard moved the highlight: the model takes it.
        if (!syncing_ && (change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
          rt_.list().SetSelected(ListView_GetNextItem(list_, -1, LVNI_SELECTED) + 1);
        }
        return 0;
      default:
        return 0;
    }
  }
  if (header->hwndFrom == tabs_ && header->code == TCN_SELCHANGE) ShowPage(TabCtrl_GetCurSel(tabs_));
  return 0;
}

std::wstring MainWindow::FittedText(const std::wstring& text, int width) const {
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font_);
  auto fits = [&](const std::wstring& t) {
    SIZE size{};
    GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &size);
    return size.cx <= width;
  };
  std::wstring shown = text;
  if (!fits(shown)) {
    size_t keep = text.size();
    do {
      --keep;
      shown = text.substr(0, keep) + L"\u2026";
    } while (keep > 0 && !fits(shown));
  }
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  return shown;
}

namespace {

std::wstring ItemText(HWND selector, int item) {
  std::wstring text;
  const LRESULT length = item < 0 ? 0 : SendMessageW(selector, CB_GETLBTEXTLEN, WPARAM(item), 0);
  if (length > 0) {
    text.resize(size_t(length) + 1);
    SendMessageW(selector, CB_GETLBTEXT, WPARAM(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
  }
  return text;
}

// The text's room in an item's rectangle: a few pixels in from either side.
int TextRoom(const RECT& item) { return int(item.right - item.left) - 5; }

}  // namespace

std::wstring MainWindow::SelectorShows(const std::string& name) const {
  HWND selector = Control(name);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!selector || !GetComboBoxInfo(selector, &info)) return {};
  return FittedText(ItemText(selector, int(SendMessageW(selector, CB_GETCURSEL, 0, 0))), TextRoom(info.rcItem));
}

void MainWindow::DrawSelector(const DRAWITEMSTRUCT& item) {
  const std::wstring text = ItemText(item.hwndItem, int(item.itemID));
  const bool highlighted = (item.itemState & ODS_SELECTED) != 0;
  SetBkColor(item.hDC, GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ExtTextOutW(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
  SetTextColor(item.hDC, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(item.hDC, TRANSPARENT);
  RECT area = item.rcItem;
  area.left += 3;
  const std::wstring shown = FittedText(text, TextRoom(item.rcItem));
  DrawTextW(item.hDC, shown.c_str(), int(shown.size()), &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

void MainWindow::ShowPage(int page) {
  for (int i = 0; i < kTabPages; ++i) ShowWindow(pages_[i], i == page ? SW_SHOW : SW_HIDE);
}

void MainWindow::ListClicked(int x, int y) {
  LVHITTESTINFO hit{};
  hit.pt = {x, y};
  const int item = int(SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  AfterHandler(actions_.ListClicked(item >= 0 ? item + 1 : 0));
}

void MainWindow::AfterHandler(bool refresh) {
  if (refresh && !state_->closing.load()) Refresh();
}

void MainWindow::Refresh() {
  if (!window_) return;
  if (changes_.TakeList()) RefreshList();
  if (changes_.TakeControls()) SyncControls();
}

void MainWindow::RefreshList() {
  std::vector<AccountList::Row> rows = rt_.list().Snapshot();
  syncing_ = true;
  auto set_text = [&](int row, int column, const std::string& text) {
    std::wstring wide = Wide(text);
    ListView_SetItemText(list_, row, column, wide.data());
  };
  if (rows.size() != shown_rows_.size()) {
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    for (size_t r = 0; r < rows.size(); ++r) {
      std::wstring first = Wide(rows[r].cells[0]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = int(r);
      item.pszText = first.data();
      ListView_InsertItem(list_, &item);
      for (int c = 1; c < AccountList::kColumns; ++c) set_text(int(r), c, rows[r].cells[size_t(c)]);
      ListView_SetCheckState(list_, int(r), rows[r].checked);
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  } else {
    // A status storm touches a few cells each time: only those are set.
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int c = 0; c < AccountList::kColumns; ++c) {
        if (rows[r].cells[size_t(c)] != shown_rows_[r].cells[size_t(c)]) set_text(int(r), c, rows[r].cells[size_t(c)]);
      }
      if (rows[r].checked != shown_rows_[r].checked) ListView_SetCheckState(list_, int(r), rows[r].checked);
    }
  }
  shown_rows_ = std::move(rows);
  SyncSelection();
  syncing_ = false;
}

void MainWindow::SyncSelection() {
  const int wanted = rt_.list().Selected();
  const int shown = ListView_GetNextItem(list_, -1, LVNI_SELECTED) + 1;
  if (wanted == shown) return;
  const bool was_syncing = syncing_;
  syncing_ = true;
  if (shown > 0) ListView_SetItemState(list_, shown - 1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (wanted > 0) {
    ListView_SetItemState(list_, wanted - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, wanted - 1, FALSE);
  }
  syncing_ = was_syncing;
}

void MainWindow::SyncControls() {
  syncing_ = true;
  for (const Entry& entry : controls_) {
    if (!entry.handle) continue;
    const std::string name = entry.form->name;
    switch (entry.form->kind) {
      case ControlKind::Selector:
        if (Selector* selector = rt_.form.FindSelector(name)) {
          const int index = selector->Index();
          if (SendMessageW(entry.handle, CB_GETCURSEL, 0, 0) != index) {
            SendMessageW(entry.handle, CB_SETCURSEL, WPARAM(index), 0);
          }
        }
        break;
      case ControlKind::CheckBox:
        if (CheckBox* box = rt_.form.FindCheckBox(name)) {
          const bool checked = box->Checked();
          if ((Button_GetCheck(entry.handle) == BST_CHECKED) != checked) {
            Button_SetCheck(entry.handle, checked ? BST_CHECKED : BST_UNCHECKED);
          }
        }
        break;
      case ControlKind::Edit:
        if (EditBox* box = rt_.form.FindEditBox(name)) {
          const std::wstring text = Wide(box->Text());
          if (WindowText(entry.handle) != text) SetWindowTextW(entry.handle, text.c_str());
        }
        break;
      default:
        break;
    }
  }
  syncing_ = false;
}

std::optional<std::string> MainWindow::ShowFileDialog(const FileDialogRequest& request) {
  if (dialog_) return dialog_(request);
  // "label\0pattern;pattern\0" for each filter, then an empty entry.
  std::wstring filters;
  for (const FileFilter& filter : request.filters) {
    std::wstring patterns;
    for (const std::string& p : filter.patterns) patterns += (patterns.empty() ? L"" : L";") + Wide(p == "*" ? "*.*" : p);
    filters += Wide(filter.label) + L'\0' + patterns + L'\0';
  }
  filters += L'\0';
  const std::wstring title = Wide(request.title);
  const std::wstring folder = platform::Utf8Path(request.initial_folder).wstring();
  std::wstring file(32768, L'\0');
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = window_;
  open.lpstrFilter = filters.c_str();
  open.nFilterIndex = 1;
  open.lpstrFile = file.data();
  open.nMaxFile = DWORD(file.size());
  open.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  open.lpstrTitle = title.c_str();
  // The current folder stays as it is: the settings are saved where they were read anyway.
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  // The system's dialogs want a single-threaded COM apartment, and this thread is a member of the
  // multithreaded one (the component's objects live there): the dialog runs on a thread of its own
  // while this one keeps handling the window's messages.
  struct Shown {
    OPENFILENAMEW* open;
    BOOL chosen = FALSE;
    DWORD error = 0;
  } shown{&open};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* data) -> DWORD {
        auto* shown = static_cast<Shown*>(data);
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        shown->chosen = GetOpenFileNameW(shown->open);
        shown->error = shown->chosen ? 0 : CommDlgExtendedError();
        if (SUCCEEDED(com)) CoUninitialize();
        return 0;
      },
      &shown, 0, nullptr);
  if (!thread) {
    spdlog::error("{}: the file dialog cannot be shown: {}", request.dialog, platform::win32::ErrorText(GetLastError()));
    return std::nullopt;
  }
  std::optional<int> quit;  // for the program's loop, once the dialog is done
  while (MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = int(message.wParam);
      } else if (!TranslateForPanel(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  CloseHandle(thread);
  if (quit) PostQuitMessage(*quit);
  if (!shown.chosen) {
    if (shown.error) spdlog::error("{}: the file dialog failed ({})", request.dialog, shown.error);
    return std::nullopt;
  }
  file.resize(wcslen(file.c_str()));
  return Utf8(file);
}

std::optional<ControlPlace> MainWindow::PlaceOf(const std::string& name, int item) const {
  HWND control = Control(name);
  if (!control) return std::nullopt;
  RECT r{};
  GetWindowRect(control, &r);
  if (control == list_ && item > 0) {
    // The row's tick box: the state picture left of the item's icon place.
    if (item > ListView_GetItemCount(list_)) return std::nullopt;
    RECT icon{};
    ListView_GetItemRect(list_, item - 1, &icon, LVIR_ICON);
    int box = GetSystemMetrics(SM_CXSMICON), ignored = 0;
    if (HIMAGELIST states = ListView_GetImageList(list_, LVSIL_STATE)) ImageList_GetIconSize(states, &box, &ignored);
    MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&icon), 2);
    r = {icon.left - box, icon.top, icon.left, icon.bottom};
  } else if (item > 0) {
    // An item of a selector's list, which opens right below the box, one item height apart.
    const FormControl* form = FindFormControl(name);
    if (!form || form->kind != ControlKind::Selector || item > SendMessageW(control, CB_GETCOUNT, 0, 0)) {
      return std::nullopt;
    }
    const int height = int(SendMessageW(control, CB_GETITEMHEIGHT, 0, 0));
    const int top = r.bottom + 1 + (item - 1) * height;
    r = {r.left + 1, top, r.left + int(SendMessageW(control, CB_GETDROPPEDWIDTH, 0, 0)) - 1, top + height};
  }
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(nullptr, window_, corners, 2);
  return ControlPlace{corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y};
}

void MainWindow::Post(std::function<void()> task) {
  if (!window_) return;
  posted_.push_back(std::move(task));
  PostMessageW(window_, kPostedTaskMessage, 0, 0);
}

bool MainWindow::PressButton(const std::string& name) {
  HWND button = Control(name);
  const FormControl* form = FindFormControl(name);
  if (!button || !form || form->kind != ControlKind::Button || !IsWindowEnabled(button)) return false;
  // What a click sends the button's parent.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  return true;
}

bool MainWindow::SaveShot(const std::string& path) {
  if (!window_) return false;
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !memory) {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The window's own surface, its controls included (not what covers it where the system composes
  // windows).
  HDC source = GetDCEx(window_, nullptr, DCX_CACHE);
  const bool copied = BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != FALSE;
  ReleaseDC(window_, source);
  GdiFlush();
  std::string error;
  const bool written =
      copied && WritePng(platform::Utf8Path(path), width, height, static_cast<const uint32_t*>(bits), &error);
  if (!written) spdlog::error("the window's picture {} cannot be saved: {}", path, copied ? error : "no copy");
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return written;
}

void MainWindow::Destroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  OnMainWindowDestroyed(rt_);
}

}  // namespace orvane
