#include "panel/panel_app.h"

#include <spdlog/spdlog.h>

#include <QApplication>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include "frame/ui_hooks.h"
#include "panel/qt/main_window.h"
#include "panel/qt/message_box.h"
#include "panel/qt/window_thread.h"
#include "panel/run_log.h"

namespace orvane {

struct PanelApp::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
  std::shared_ptr<WindowThreadState> state = std::make_shared<WindowThreadState>();
  QWidget* window = nullptr;  // the main window while it shows
};

PanelApp::PanelApp(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QFont font(QString::fromUtf8("Noto Sans CJK SC"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  SetMessageBoxHook(ShowQtMessageBox);
  MakeWindowThread(MakeEventPump(impl_->state));
}

PanelApp::~PanelApp() {
  SetMessageBoxHook({});
  MakeWindowThread({});
}

int PanelApp::Run(Runtime& rt, const std::string& program_folder) {
  StatusLog status_log(rt.form);
  int code = 0;
  {
    MainWindow window(rt, program_folder, hooks, impl_->state);
    window.show();
    impl_->window = &window;
    if (autorun) {
      QTimer::singleShot(0, &window, [this, &rt, &window] {
        const int result = autorun(rt);
        QApplication::exit(result);
        window.close();
      });
    }
    code = QApplication::exec();
    impl_->window = nullptr;
    spdlog::info("main window closed");
  }
  // Waits after the window has gone (shutdown) are plain waits again.
  impl_->state->closing.store(false);
  return code;
}

bool PanelApp::PressButton(const std::string& name) {
  if (impl_->window == nullptr) return false;
  auto* button = impl_->window->findChild<QPushButton*>(QString::fromStdString(name));
  if (button == nullptr || !button->isEnabled()) return false;
  button->click();
  return true;
}

bool PanelApp::PlaceOf(const std::string& name, int item, ControlPlace& place) {
  if (impl_->window == nullptr) return false;
  QRect rect;
  if (auto* list = impl_->window->findChild<QTreeView*>(QString::fromStdString(name)); list && item > 0) {
    // The row's tick box: the start of its first cell, as wide as the row is high.
    if (item > list->model()->rowCount()) return false;
    const QRect cell = list->visualRect(list->model()->index(item - 1, 0));
    rect = QRect(list->viewport()->mapTo(impl_->window, cell.topLeft()), QSize(cell.height(), cell.height()));
  } else if (QWidget* control = impl_->window->findChild<QWidget*>(QString::fromStdString(name)); control && item == 0) {
    rect = QRect(control->mapTo(impl_->window, QPoint(0, 0)), control->size());
  } else {
    return false;
  }
  place = {rect.x(), rect.y(), rect.width(), rect.height()};
  return true;
}

bool PanelApp::SaveWindowShot(const std::string& path) {
  if (impl_->window == nullptr) return false;
  return impl_->window->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace orvane
