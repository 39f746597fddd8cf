#include "panel/qt/window_thread.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <thread>

#include "frame/timing.h"
#include "panel/qt/main_window.h"
#include "panel/qt/message_box.h"
#include "../panel_test_support.h"
#include "qt_test_support.h"

namespace orvane {
namespace {

using testing::InFolder;
using testing::TempFolder;

class WindowThreadTest : public ::testing::Test {
 protected:
  WindowThreadTest() {
    testing::OffscreenApp();
    MakeWindowThread(MakeEventPump(state));
  }
  ~WindowThreadTest() override { MakeWindowThread({}); }

  std::shared_ptr<WindowThreadState> state = std::make_shared<WindowThreadState>();
  RealClock clock;
};

TEST_F(WindowThreadTest, WaitsOnTheWindowThreadRunOtherHandlersMeanwhile) {
  for (int64_t ms : {0, 30}) {
    SCOPED_TRACE(ms);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_EQ(PreciseDelay(clock, ms), 1);
    EXPECT_TRUE(ran);
  }
}

TEST_F(WindowThreadTest, AnEndlessWaitEndsWhenTheApplicationQuits) {
  bool quit_inside_wait = false;
  bool wait_returned = false;
  QTimer::singleShot(0, [&] {
    // Quit from a handler that runs inside the wait: the wait returns, and so does the outer loop.
    QTimer::singleShot(0, [&] {
      quit_inside_wait = true;
      QCoreApplication::exit(0);
    });
    PreciseDelay(clock);
    wait_returned = true;
  });
  QApplication::exec();
  EXPECT_TRUE(quit_inside_wait);
  EXPECT_TRUE(wait_returned);
}

TEST_F(WindowThreadTest, ClosingTheWindowUnwindsAHandlerThatIsStillWaiting) {
  TempFolder folder;
  InFolder in(folder.path());
  FormModel form;
  Runtime rt(form, clock);
  PanelHooks hooks;
  bool returned_normally = false;
  int started = 0;
  hooks.one_click_login = [&](Runtime& r) {
    ++started;
    PreciseDelay(r.clock);  // as long as the login would run
    returned_normally = true;
  };
  auto window = std::make_unique<MainWindow>(rt, "/opt/orvane", hooks, state);
  window->show();
  form.编辑框28.SetText("飞龙");
  QTimer::singleShot(0, [&] { window->findChild<QPushButton*>("一键登录")->click(); });
  QTimer::singleShot(20, [&] { window->close(); });
  QApplication::exec();
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(returned_normally);
  EXPECT_EQ(state->handler_depth.load(), 0);
  window.reset();
  EXPECT_EQ(folder.Read("角色取名.ini"), "飞龙");
}

TEST_F(WindowThreadTest, MessageBoxesShowTheirIconAndTitleFromAnyThread) {
  const struct {
    MessageIcon icon;
    QMessageBox::Icon shown;
    bool from_worker;
  } cases[] = {
      {MessageIcon::Information, QMessageBox::Information, false},
      {MessageIcon::Error, QMessageBox::Critical, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from_worker);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    // Read the box while it is up, then close it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        box->accept();
      }
    });
    closer.start(5);
    if (c.from_worker) {
      bool done = false;
      std::thread worker([&] {
        ShowQtMessageBox(c.icon, "初始化完毕,请重新运行程序！", "初始化...");
        done = true;
      });
      while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      worker.join();
    } else {
      ShowQtMessageBox(c.icon, "初始化完毕,请重新运行程序！", "初始化...");
    }
    EXPECT_EQ(icon, c.shown);
    EXPECT_EQ(title, QString::fromUtf8("初始化..."));
    EXPECT_EQ(text, QString::fromUtf8("初始化完毕,请重新运行程序！"));
  }
}

}  // namespace
}  // namespace orvane
