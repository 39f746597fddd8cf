// The control panel window. It mirrors the form model: the operator's edits go into the model at
// once; what workers write reaches the widgets on a short timer (they never touch a widget).
// Every control carries its form name as its object name.
#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "panel/panel_handlers.h"
#include "panel/panel_app.h"
#include "panel/qt/window_thread.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace orvane {

class AccountTableModel;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the controls and runs the creation handler (tooltips, component set-up, settings).
  // `dialog` replaces the file dialogs (tests); empty means Qt's own.
  MainWindow(Runtime& rt, std::string program_folder, PanelHooks hooks,
             std::shared_ptr<WindowThreadState> state, FileDialog dialog = {});
  // Runs the destruction handler (settings saved) unless it already ran.
  ~MainWindow() override;

  // Brings the widgets up to date with the model now (the timer does it every kRefreshMs).
  void Refresh();
  // The place a control was given, relative to the window or, on a tab page, to the tab control.
  static QPoint FormPlace(const QWidget* control);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Refreshes after a handler unless the window is closing.
  void AfterHandler(bool refresh);
  void Build();
  void Wire();
  void PlaceTabPages();
  void SyncSelection();
  void SyncControls();
  void ListClicked(const QPoint& pos);
  std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);
  void Destroyed();

  Runtime& rt_;
  std::shared_ptr<WindowThreadState> state_;
  FileDialog dialog_;
  PanelActions actions_;
  FormChanges changes_;
  bool destroyed_ = false;
  bool syncing_selection_ = false;

  QTreeView* list_view_ = nullptr;
  AccountTableModel* table_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTimer* refresh_timer_ = nullptr;
  std::vector<std::pair<QComboBox*, Selector*>> selectors_;
  std::vector<std::pair<QCheckBox*, CheckBox*>> check_boxes_;
  std::vector<QPushButton*> buttons_;
  std::vector<std::pair<QLineEdit*, EditBox*>> edits_;
};

}  // namespace orvane
