// The control panel window in Win32 common controls. It mirrors the form model: the operator's
// edits go into the model at once; what workers write reaches the controls on a short timer (they
// never touch a control). It builds itself from the form's control table (window_form.h) and sends
// every click to PanelActions, as the Qt window does.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "panel/panel_handlers.h"
#include "panel/window_form.h"

namespace orvane {

class MainWindow {
 public:
  // Creates the window (hidden) with its controls and runs the creation handler (tooltips,
  // component set-up, settings). `dialog` replaces the file dialogs (tests); empty means the
  // system's own.
  MainWindow(Runtime& rt, std::string program_folder, PanelHooks hooks, std::shared_ptr<WindowThreadState> state,
             FileDialog dialog = {});
  // Destroys the window unless it has gone already (the destruction handler saves the settings).
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  // Null once the window has been destroyed.
  bool alive() const { return window_ != nullptr; }
  void Show();
  // Destroys the window now (as the operator's close does when no handler runs).
  void Destroy();

  // Brings the controls up to date with the model now (the timer does it every kRefreshMs).
  void Refresh();
  // The control of that form name (the list and the tab control included); null when none.
  HWND Control(const std::string& name) const;
  // The shared balloon tooltip window; null before the first tooltip was registered.
  HWND tooltips() const { return tooltips_; }
  // Tab page `page` (0 = tab "1"), which holds that page's controls.
  HWND Page(int page) const { return page >= 0 && page < kTabPages ? pages_[page] : nullptr; }
  // What the closed selector of that form name shows: its chosen item, or the item's beginning and
  // "…" when the item is too wide for the box.
  std::wstring SelectorShows(const std::string& name) const;

  // Clicks the button of that form name, as the operator would: its handler runs now. False when
  // there is no such button or it is disabled.
  bool PressButton(const std::string& name);
  // Where the control of that form name lies in the client area (item 0), row `item`'s tick box of
  // the account list, or item `item` of a selector's list as it opens below the selector.
  std::optional<ControlPlace> PlaceOf(const std::string& name, int item) const;
  // Saves the picture of the window's client area as PNG; false when it cannot.
  bool SaveShot(const std::string& path);

  PanelActions& actions() { return actions_; }
  // Runs `task` on the window thread once the messages already waiting have been handled.
  void Post(std::function<void()> task);
  // Called once the window has been destroyed (the program's loop ends then).
  std::function<void()> on_destroyed;

  // Whether `window` is a panel window; its keyboard messages then go through the dialog manager
  // (Tab between controls) before the usual translation.
  static bool TranslateForPanel(MSG& message);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ListProcedure(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR data);
  LRESULT Handle(HWND window, UINT message, WPARAM w, LPARAM l);

  void Build();
  void PickFont();
  HWND Create(const FormControl& control, HWND parent, int x, int y, int id);
  void RegisterTooltip(const Tooltip& tip);
  void Command(int id, int code, HWND control);
  LRESULT Notify(NMHDR* header);
  void DrawSelector(const DRAWITEMSTRUCT& item);
  // `text`, or its beginning and "…", in at most `width` pixels of the window's font.
  std::wstring FittedText(const std::wstring& text, int width) const;
  void ShowPage(int page);
  void ListClicked(int x, int y);
  void AfterHandler(bool refresh);
  void RefreshList();
  void SyncSelection();
  void SyncControls();
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);
  void Destroyed();

  struct Entry {
    const FormControl* form;  // null for the list and the tab control
    HWND handle;
  };

  Runtime& rt_;
  std::shared_ptr<WindowThreadState> state_;
  FileDialog dialog_;
  PanelActions actions_;
  FormChanges changes_;
  bool destroyed_ = false;
  bool syncing_ = false;  // the window itself is changing controls: no operator input

  HWND window_ = nullptr;
  HWND list_ = nullptr;
  HWND tabs_ = nullptr;
  HWND tooltips_ = nullptr;
  HWND pages_[kTabPages] = {};
  HFONT font_ = nullptr;
  std::vector<Entry> controls_;  // by command id - kFirstId
  std::map<std::string, HWND> by_name_;
  std::vector<AccountList::Row> shown_rows_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace orvane
