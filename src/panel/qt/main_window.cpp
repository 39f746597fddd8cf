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

#include "panel/account_file.h"
#include "panel/qt/account_table_model.h"
#include "panel/qt/compact_row_delegate.h"
#include "panel/qt/eliding_combo_box.h"

namespace orvane {

namespace {

constexpr const char* kPlaceProperty = "formPlace";

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

MainWindow::MainWindow(Runtime& rt, std::string program_folder, PanelHooks hooks,
                       std::shared_ptr<WindowThreadState> state, FileDialog dialog)
    : rt_(rt),
      state_(state ? std::move(state) : std::make_shared<WindowThreadState>()),
      dialog_(std::move(dialog)),
      actions_(rt, std::move(program_folder), std::move(hooks), state_,
               [this](const FileDialogRequest& request) { return ShowFileDialog(request); }),
      changes_(rt.form) {
  setObjectName(Q(kMainWindowName));
  setWindowTitle(Q(kPanelCaption));
  QFont font(Q(kPanelFontFamily));
  font.setPixelSize(kPanelFontPixels);
  setFont(font);
  move(kWindowPlace.x, kWindowPlace.y);
  resize(kWindowPlace.w, kWindowPlace.h);

  Build();
  Wire();

  refresh_timer_ = new QTimer(this);
  connect(refresh_timer_, &QTimer::timeout, this, &MainWindow::Refresh);
  refresh_timer_->start(kRefreshMs);

  OnMainWindowCreated(rt_, actions_.program_folder(), [this](const Tooltip& tip) {
    if (auto* control = findChild<QWidget*>(Q(tip.control))) {
      control->setToolTip(Q(tip.text));
    } else {
      spdlog::error("tooltip for {}: no such control", tip.control);
    }
  });
  Refresh();
}

MainWindow::~MainWindow() { Destroyed(); }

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
  list_view_->setObjectName(Q(kListName));
  list_view_->setGeometry(kListPlace.x, kListPlace.y, kListPlace.w, kListPlace.h);
  list_view_->setProperty(kPlaceProperty, QPoint(kListPlace.x, kListPlace.y));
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
    header->resizeSection(c, kListColumnWidths[c]);
  }
  list_view_->viewport()->installEventFilter(this);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(Q(kTabsName));
  tabs_->setGeometry(kTabsPlace.x, kTabsPlace.y, kTabsPlace.w, kTabsPlace.h);
  tabs_->setProperty(kPlaceProperty, QPoint(kTabsPlace.x, kTabsPlace.y));
  // No frame around the pages, so a control the form places at the tab control's left edge
  // (x = 0) sits there; a compact tab bar leaves the pages' first row (y = 25) below it.
  tabs_->setDocumentMode(true);
  tabs_->setStyleSheet(Q("QTabBar::tab { height: 20px; min-width: 24px; }"));
  QWidget* pages[kTabPages];
  for (int i = 0; i < kTabPages; ++i) {
    pages[i] = new QWidget;
    pages[i]->setObjectName(Q(kTabsName) + Q("_") + QString::number(i + 1));
    tabs_->addTab(pages[i], QString::number(i + 1));
  }

  for (const FormControl& control : FormControls()) {
    QWidget* parent = control.page < 0 ? static_cast<QWidget*>(this) : pages[control.page];
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Button: {
        auto* button = new QPushButton(Q(control.caption), parent);
        button->setAutoDefault(false);
        buttons_.push_back(button);
        widget = button;
        break;
      }
      case ControlKind::Label:
        widget = new QLabel(Q(control.caption), parent);
        break;
      case ControlKind::CheckBox: {
        auto* box = new QCheckBox(parent);
        widget = box;
        if (CheckBox* model = rt_.form.FindCheckBox(control.name)) check_boxes_.emplace_back(box, model);
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        widget = edit;
        if (EditBox* model = rt_.form.FindEditBox(control.name)) edits_.emplace_back(edit, model);
        break;
      }
      case ControlKind::Selector: {
        auto* combo = new ElidingComboBox(parent);
        widget = combo;
        if (Selector* selector = rt_.form.FindSelector(control.name)) {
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
  findChild<QWidget*>(Q(kRaisedControl))->raise();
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

void MainWindow::AfterHandler(bool refresh) {
  if (refresh && !state_->closing.load()) Refresh();
}

void MainWindow::Wire() {
  for (QPushButton* button : buttons_) {
    const std::string name = button->objectName().toStdString();
    connect(button, &QPushButton::clicked, this, [this, name] {
      actions_.ButtonClicked(name);
      AfterHandler(true);
    });
  }
  for (const auto& [combo, selector] : selectors_) {
    connect(combo, &QComboBox::activated, this, [selector = selector](int index) { selector->Select(index); });
  }
  for (const auto& [box, model] : check_boxes_) {
    connect(box, &QCheckBox::clicked, this, [this, name = std::string(model->name())](bool checked) {
      actions_.CheckBoxClicked(name, checked);
      AfterHandler(true);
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
  AfterHandler(actions_.ListClicked(index.isValid() ? index.row() + 1 : 0));
}

void MainWindow::Refresh() {
  if (changes_.TakeList()) {
    table_->Refresh();
    SyncSelection();
  }
  if (changes_.TakeControls()) SyncControls();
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
  const QString file = QFileDialog::getOpenFileName(
      this, QString::fromStdString(request.title), QString::fromStdString(request.initial_folder), filters.join(";;"));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (state_->CloseWhileHandlerRuns()) {
    spdlog::info("window closing while a handler runs; it is ended");
    QCoreApplication::exit(0);
  }
  QWidget::closeEvent(event);
}

}  // namespace orvane
