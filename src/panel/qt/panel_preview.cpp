// The control panel over a headless runtime, for looking at the window. Arguments, all optional:
// an account file to load; --busy=N for N rows whose statuses keep changing as workers would
// write them; --longest to choose every selector's longest item; --scroll-end to show the list's last rows; --tab=N to open tab page N (1 to 4).
#include <spdlog/spdlog.h>

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "frame/clock.h"
#include "frame/runtime.h"
#include "panel/account_file.h"
#include "panel/panel_app.h"

int main(int argc, char** argv) {
  using namespace orvane;
  PanelApp app(argc, argv);
  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);

  std::string account_file;
  int busy_rows = 0;
  bool scroll_end = false;
  bool longest = false;
  int tab = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--busy=", 0) == 0) {
      busy_rows = std::stoi(arg.substr(7));
    } else if (arg == "--longest") {
      longest = true;
    } else if (arg == "--scroll-end") {
      scroll_end = true;
    } else if (arg.rfind("--tab=", 0) == 0) {
      tab = std::stoi(arg.substr(6));
    } else {
      account_file = arg;
    }
  }

  std::atomic<bool> running{true};
  std::thread busy;
  if (busy_rows > 0) {
    for (int r = 1; r <= busy_rows; ++r) {
      const int row = form.超级列表框1.AppendRow();
      form.超级列表框1.SetCell(row, 0, std::to_string(row));
      form.超级列表框1.SetCell(row, 1, "account" + std::to_string(row));
      form.超级列表框1.SetCell(row, 2, kPasswordMaskText);
      form.超级列表框1.SetCell(row, 3, kMainlineText);
      form.超级列表框1.SetStatus(row, kUnboundText);
      form.超级列表框1.SetChecked(row, true);
    }
    busy = std::thread([&] {
      for (long n = 0; running.load(); ++n) {
        for (int r = 1; r <= busy_rows; ++r) form.超级列表框1.SetStatus(r, "运行中" + std::to_string(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  if (!account_file.empty()) {
    QTimer::singleShot(0, [&] {
      form.编辑框1.SetText(account_file);
      LoadAccountFile(rt);
    });
  }
  if (longest) {
    for (Selector* selector : form.Selectors()) {
      const auto& items = selector->Items();
      size_t best = 0;
      for (size_t i = 0; i < items.size(); ++i) {
        if (QString::fromStdString(items[i]).size() > QString::fromStdString(items[best]).size()) best = i;
      }
      selector->Select(static_cast<int>(best));
    }
  }
  QTimer::singleShot(300, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* tabs = top->findChild<QTabWidget*>(QString::fromUtf8("选择夹1"))) tabs->setCurrentIndex(tab - 1);
      if (auto* list = top->findChild<QTreeView*>(QString::fromUtf8("超级列表框1")); list && scroll_end) {
        list->scrollToBottom();
      }
    }
  });
  const int code = app.Run(rt, std::filesystem::current_path().string());
  running.store(false);
  if (busy.joinable()) busy.join();
  return code;
}
