#include "panel/qt/main_window.h"

#include <spdlog/spdlog.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <atomic>

#include "frame/stops.h"
#include "panel/account_file.h"
#include "panel/qt/account_table_model.h"
#include "panel/qt/compact_row_delegate.h"
#include "panel/qt/eliding_combo_box.h"
#include "tasks/task_buttons.h"

namespace orvane {

namespace {

enum class Kind { Button, Selector, CheckBox, Edit, Label };

// One control of the window. `page` is -1 on the window, else the tab page (0 = tab "1"); the
// place is relative to the window or to the tab control. Sizes are ours: the form gives places.
struct FormControl {
  Kind kind;
  const char* name;
  const char* caption;
  int page;
  int x, y, w, h;
};

const FormControl kControls[] = {
    {Kind::CheckBox, "选择框2", "", -1, 250, 3, 18, 18},
    {Kind::Button, "一键登录", "一键登录", -1, 10, 259, 60, 28},
    {Kind::CheckBox, "选择框7", "", -1, 73, 274, 18, 18},
    {Kind::Button, "按钮_开始游戏", "开始执行", -1, 132, 259, 60, 28},
    {Kind::Selector, "组合框1", "", -1, 198, 261, 118, 24},
    {Kind::Button, "全部停止", "停止", -1, 17, 300, 44, 24},
    {Kind::Button, "段位1", "段位", -1, 89, 296, 44, 24},
    {Kind::Selector, "组合框2", "", -1, 136, 297, 84, 24},
    {Kind::Label, "标签2", "全选", -1, 223, 301, 30, 20},
    {Kind::CheckBox, "选择框1", "", -1, 257, 302, 18, 18},
    {Kind::Button, "按钮8", "反选", -1, 280, 294, 36, 26},
    {Kind::Button, "枪王", "枪王", -1, 88, 323, 44, 24},
    {Kind::Selector, "组合框3", "", -1, 135, 323, 92, 24},
    {Kind::Button, "开标题序号", "开标题序号", -1, 232, 328, 84, 24},
    {Kind::CheckBox, "选择框4", "", -1, 136, 351, 18, 18},
    {Kind::Button, "键2", "按", -1, 8, 352, 36, 24},
    {Kind::Selector, "组合框10", "", -1, 48, 355, 80, 22},
    {Kind::Button, "按钮1", "账密路径", -1, 4, 379, 64, 28},
    {Kind::Edit, "编辑框1", "", -1, 72, 379, 244, 24},
    {Kind::Button, "按钮_功能1", "砸车", -1, 160, 408, 44, 26},
    {Kind::Selector, "组合框12", "", -1, 208, 408, 108, 24},
    {Kind::Button, "按钮3", "游戏路径", -1, 4, 412, 64, 26},
    {Kind::Edit, "编辑框2", "", -1, 72, 414, 84, 24},
    {Kind::Button, "按钮2", "关所有游戏", -1, 0, 440, 76, 28},
    {Kind::Button, "按钮_功能", "功能", -1, 160, 440, 44, 26},
    {Kind::Selector, "组合框9", "", -1, 208, 440, 108, 24},
    // Beyond the window's 319 pixels, where the form has them; the window can be widened.
    {Kind::Button, "测试", "测试", -1, 464, 404, 44, 26},
    {Kind::Button, "按钮_输入账号", "输入账号", -1, 488, 416, 64, 28},
    {Kind::CheckBox, "选择框3", "", -1, 320, 472, 18, 18},  // for its tooltip only
    {Kind::Button, "停止登录", "停止登录", -1, 3, 588, 64, 28},
    // Tab "1"
    {Kind::Button, "一阶装改", "执行", 0, 0, 25, 34, 22},
    {Kind::Selector, "组合框15", "", 0, 35, 25, 140, 22},
    {Kind::Edit, "编辑框8", "", 0, 0, 48, 60, 22},
    // Tab "2"
    {Kind::Button, "起号", "起号", 1, 2, 28, 34, 24},
    {Kind::Selector, "组合框5", "", 1, 37, 29, 120, 22},
    {Kind::Edit, "编辑框28", "", 1, 2, 56, 32, 22},
    {Kind::Selector, "组合框6", "", 1, 36, 56, 72, 22},
    // Tab "3": the form gives this button no place; it exists for its tooltip only.
    {Kind::Button, "按钮_tab索人1", "tab索人", 2, 0, 25, 60, 24},
    // Tab "4"
    {Kind::Button, "装改", "装改", 3, 8, 32, 38, 24},
    {Kind::Selector, "组合框11", "", 3, 48, 32, 150, 22},
};

constexpr const char* kPlaceProperty = "formPlace";

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

struct MainWindow::Dirty {
  std::atomic<bool> list{true};
  std::atomic<bool> controls{true};
};

MainWindow::MainWindow(Runtime& rt, std::string program_folder, PanelHooks hooks,
                       std::shared_ptr<WindowThreadState> state, FileDialog dialog)
    : rt_(rt),
      program_folder_(std::move(program_folder)),
      hooks_(std::move(hooks)),
      state_(state ? std::move(state) : std::make_shared<WindowThreadState>()),
      dialog_(std::move(dialog)),
      dirty_(std::make_shared<Dirty>()) {
  setObjectName(Q("主窗口"));
  setWindowTitle(Q(kPanelCaption));
  QFont font(Q("Noto Sans CJK SC"));
  font.setPixelSize(12);
  setFont(font);
  move(50, 50);
  resize(319, 641);

  Build();
  Wire();

  // Runs on whatever thread wrote the model: it only marks what the timer must bring up to date.
  subscription_ = rt_.form.notifier.Subscribe([dirty = dirty_](const FormChange& change) {
    switch (change.kind) {
      case FormChangeKind::Rows:
      case FormChangeKind::Cell:
      case FormChangeKind::Check:
      case FormChangeKind::Selection:
        dirty->list.store(true);
        break;
      default:
        dirty->controls.store(true);
        break;
    }
  });
  refresh_timer_ = new QTimer(this);
  connect(refresh_timer_, &QTimer::timeout, this, &MainWindow::Refresh);
  refresh_timer_->start(kRefreshMs);

  OnMainWindowCreated(rt_, program_folder_, [this](const Tooltip& tip) {
    if (auto* control = findChild<QWidget*>(Q(tip.control))) {
      control->setToolTip(Q(tip.text));
    } else {
      spdlog::error("tooltip for {}: no such control", tip.control);
    }
  });
  Refresh();
}

MainWindow::~MainWindow() {
  rt_.form.notifier.Unsubscribe(subscription_);
  Destroyed();
}

void MainWindow::Destroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  OnMainWindowDestroyed(rt_);
}

QPoint MainWindow::FormPlace(const QWidget* control) {
  return control->property(kPlaceProperty).toPoint();
}

void MainWindow::Build() {
  list_view_ = new QTreeView(this);
  list_view_->setObjectName(Q("超级列表框1"));
  list_view_->setGeometry(4, 25, 333, 229);
  list_view_->setProperty(kPlaceProperty, QPoint(4, 25));
  table_ = new AccountTableModel(rt_.list(), this);
  list_view_->setModel(table_);
  list_view_->setItemDelegate(new CompactRowDelegate(list_view_));
  list_view_->setRootIsDecorated(false);
  list_view_->setItemsExpandable(false);
  list_view_->setUniformRowHeights(true);
  list_view_->setAllColumnsShowFocus(true);
  list_view_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_view_->setTextElideMode(Qt::ElideRight);
  QHeaderView* header = list_view_->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(1);
  header->setSectionsMovable(false);
  for (int c = 0; c < AccountList::kColumns; ++c) {
    header->resizeSection(c, AccountTableModel::kColumnWidths[c]);
  }
  list_view_->viewport()->installEventFilter(this);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(Q("选择夹1"));
  tabs_->setGeometry(0, 472, 314, 120);
  tabs_->setProperty(kPlaceProperty, QPoint(0, 472));
  // No frame around the pages, so a control the form places at the tab control's left edge
  // (x = 0) sits there; a compact tab bar leaves the pages' first row (y = 25) below it.
  tabs_->setDocumentMode(true);
  tabs_->setStyleSheet(Q("QTabBar::tab { height: 20px; min-width: 24px; }"));
  QWidget* pages[4];
  for (int i = 0; i < 4; ++i) {
    pages[i] = new QWidget;
    pages[i]->setObjectName(Q("选择夹1_") + QString::number(i + 1));
    tabs_->addTab(pages[i], QString::number(i + 1));
  }

  std::vector<Selector*> selectors = rt_.form.Selectors();
  const std::pair<const char*, CheckBox*> boxes[] = {
      {"选择框1", &rt_.form.选择框1}, {"选择框2", &rt_.form.选择框2},
      {"选择框4", &rt_.form.选择框4}, {"选择框7", &rt_.form.选择框7}};
  const std::pair<const char*, EditBox*> edits[] = {
      {"编辑框1", &rt_.form.编辑框1}, {"编辑框2", &rt_.form.编辑框2},
      {"编辑框8", &rt_.form.编辑框8}, {"编辑框28", &rt_.form.编辑框28}};

  for (const FormControl& control : kControls) {
    QWidget* parent = control.page < 0 ? static_cast<QWidget*>(this) : pages[control.page];
    QWidget* widget = nullptr;
    switch (control.kind) {
      case Kind::Button:
        widget = new QPushButton(Q(control.caption), parent);
        static_cast<QPushButton*>(widget)->setAutoDefault(false);
        break;
      case Kind::Label:
        widget = new QLabel(Q(control.caption), parent);
        break;
      case Kind::CheckBox: {
        auto* box = new QCheckBox(parent);
        widget = box;
        for (const auto& [name, model] : boxes) {
          if (std::string_view(name) == control.name) check_boxes_.emplace_back(box, model);
        }
        break;
      }
      case Kind::Edit: {
        auto* edit = new QLineEdit(parent);
        widget = edit;
        for (const auto& [name, model] : edits) {
          if (std::string_view(name) == control.name) edits_.emplace_back(edit, model);
        }
        break;
      }
      case Kind::Selector: {
        auto* combo = new ElidingComboBox(parent);
        widget = combo;
        for (Selector* selector : selectors) {
          if (std::string_view(selector->name()) != control.name) continue;
          for (const std::string& item : selector->Items()) combo->addItem(QString::fromStdString(item));
          combo->setCurrentIndex(-1);  // nothing chosen: an accidental press does nothing
          selectors_.emplace_back(combo, selector);
        }
        // The list opens wide enough for its longest item even where the box is narrow.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 8);
        break;
      }
    }
    widget->setObjectName(Q(control.name));
    widget->setProperty(kPlaceProperty, QPoint(control.x, control.y));
    widget->setGeometry(control.x, control.y, control.w, control.h);
  }
  // It overlaps the tab control's lower edge by a few pixels and must stay clickable.
  findChild<QWidget*>(Q("停止登录"))->raise();
  PlaceTabPages();
}

void MainWindow::PlaceTabPages() {
  for (int i = 0; i < tabs_->count(); ++i) {
    QWidget* page = tabs_->widget(i);
    // Where the page's origin lies in the tab control; the tab bar sits above it.
    // Where the page's origin lies in the tab control (below the tab bar); known once shown.
    const QPoint origin = page->mapTo(tabs_, QPoint(0, 0));
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QPoint place = FormPlace(child) - origin;
      child->move(std::max(place.x(), 0), std::max(place.y(), 0));
    }
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  PlaceTabPages();
}

template <typename Handler>
void MainWindow::Handle(const char* name, Handler&& handler) {
  ++state_->handler_depth;
  try {
    handler();
  } catch (const PanelClosing&) {
    spdlog::info("{}: handler ended, the window is closing", name);
  } catch (const std::exception& e) {
    spdlog::error("{}: handler failed: {}", name, e.what());
  }
  --state_->handler_depth;
  if (!state_->closing.load()) Refresh();
}

void MainWindow::Wire() {
  auto button = [this](const char* name) {
    auto* b = findChild<QPushButton*>(Q(name));
    if (!b) spdlog::error("no button {}", name);
    return b;
  };
  for (const TaskButton& task : TaskButtons()) {
    if (QPushButton* b = button(task.name)) {
      connect(b, &QPushButton::clicked, this,
              [this, &task] { Handle(task.name, [&] { PressTaskButton(rt_, task); }); });
    }
  }
  connect(button("全部停止"), &QPushButton::clicked, this,
          [this] { Handle("全部停止", [&] { StopAll(rt_); }); });
  connect(button("停止登录"), &QPushButton::clicked, this,
          [this] { Handle("停止登录", [&] { StopLogin(rt_); }); });

  const std::pair<const char*, const std::function<void(Runtime&)>*> hooked[] = {
      {"一键登录", &hooks_.one_click_login},
      {"按钮2", &hooks_.close_games},
      {"开标题序号", &hooks_.number_titles},
  };
  for (const auto& [name, hook] : hooked) {
    connect(button(name), &QPushButton::clicked, this, [this, name = name, hook = hook] {
      Handle(name, [&] {
        if (*hook) {
          (*hook)(rt_);
        } else {
          spdlog::warn("{}: nothing to run in this build yet", name);
        }
      });
    });
  }

  connect(button("按钮_输入账号"), &QPushButton::clicked, this,
          [this] { Handle("按钮_输入账号", [&] { LoadAccountFile(rt_); }); });
  connect(button("按钮8"), &QPushButton::clicked, this,
          [this] { Handle("按钮8", [&] { InvertRows(rt_.list()); }); });
  const FileDialog dialog = [this](const FileDialogRequest& request) { return ShowFileDialog(request); };
  connect(button("按钮1"), &QPushButton::clicked, this, [this, dialog] {
    Handle("按钮1", [&] { PickAccountFile(rt_.form, program_folder_, dialog); });
  });
  connect(button("按钮3"), &QPushButton::clicked, this,
          [this, dialog] { Handle("按钮3", [&] { PickGameClient(rt_.form, dialog); }); });

  for (const auto& [combo, selector] : selectors_) {
    connect(combo, &QComboBox::activated, this, [selector = selector](int index) { selector->Select(index); });
  }
  for (const auto& [box, model] : check_boxes_) {
    const bool select_all = model == &rt_.form.选择框1;
    connect(box, &QCheckBox::clicked, this, [this, model = model, select_all](bool checked) {
      model->SetChecked(checked);
      if (select_all) Handle("选择框1", [&] { SetAllRows(rt_.form); });
    });
  }
  for (const auto& [edit, model] : edits_) {
    connect(edit, &QLineEdit::textEdited, this,
            [model = model](const QString& text) { model->SetText(text.toStdString()); });
  }
  connect(list_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (syncing_selection_) return;
    const QModelIndexList rows = list_view_->selectionModel()->selectedRows();
    rt_.list().SetSelected(rows.isEmpty() ? 0 : rows.first().row() + 1);
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_view_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) ListClicked(mouse->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::ListClicked(const QPoint& pos) {
  const QModelIndex index = list_view_->indexAt(pos);
  // The row under the click holds the selection; a click below the last row leaves none.
  rt_.list().SetSelected(index.isValid() ? index.row() + 1 : 0);
  Handle("超级列表框1", [&] { ToggleClickedRow(rt_.list()); });
}

void MainWindow::Refresh() {
  if (dirty_->list.exchange(false)) {
    table_->Refresh();
    SyncSelection();
  }
  if (dirty_->controls.exchange(false)) SyncControls();
}

void MainWindow::SyncSelection() {
  const int wanted = rt_.list().Selected();
  const QModelIndexList rows = list_view_->selectionModel()->selectedRows();
  const int shown = rows.isEmpty() ? 0 : rows.first().row() + 1;
  if (wanted == shown) return;
  syncing_selection_ = true;
  if (wanted == 0) {
    list_view_->selectionModel()->clearSelection();
  } else {
    list_view_->selectionModel()->setCurrentIndex(
        table_->index(wanted - 1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  syncing_selection_ = false;
}

void MainWindow::SyncControls() {
  for (const auto& [combo, selector] : selectors_) {
    const int index = selector->Index();
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
  }
  for (const auto& [box, model] : check_boxes_) {
    const bool checked = model->Checked();
    if (box->isChecked() != checked) box->setChecked(checked);
  }
  for (const auto& [edit, model] : edits_) {
    const QString text = QString::fromStdString(model->Text());
    if (edit->text() != text) edit->setText(text);
  }
}

std::optional<std::string> MainWindow::ShowFileDialog(const FileDialogRequest& request) {
  if (dialog_) return dialog_(request);
  QStringList filters;
  for (const FileFilter& filter : request.filters) {
    QStringList patterns;
    for (const std::string& p : filter.patterns) patterns << QString::fromStdString(p);
    filters << QString::fromStdString(filter.label) + " (" + patterns.join(' ') + ")";
  }
  const QString caption = request.dialog == "通用对话框1" ? Q("选择账号文件") : Q("选择游戏程序");
  const QString file = QFileDialog::getOpenFileName(
      this, caption, QString::fromStdString(request.initial_folder), filters.join(";;"));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (state_->handler_depth.load() > 0) {
    // A handler is waiting in a nested loop: unwind it, then the outer loop ends.
    spdlog::info("window closing while a handler runs; it is ended");
    state_->closing.store(true);
    QCoreApplication::exit(0);
  }
  QWidget::closeEvent(event);
}

}  // namespace orvane
