#include "panel/qt/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace orvane {

void ShowQtMessageBox(MessageIcon icon, const std::string& text, const std::string& title) {
  auto show = [&] {
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
  };
  if (QThread::currentThread() == qApp->thread()) {
    show();
  } else {
    // Widgets live on the window thread only.
    QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
  }
}

}  // namespace orvane
