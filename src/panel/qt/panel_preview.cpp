// The control panel over a headless runtime, for looking at the window: optional arguments are an
// account file to load and a number of rows whose statuses keep changing, as workers would write.
#include <spdlog/spdlog.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "frame/clock.h"
#include "frame/runtime.h"
#include "panel/account_file.h"
#include "panel/qt/panel_app.h"

int main(int argc, char** argv) {
  using namespace orvane;
  PanelApp app(argc, argv);
  FormModel form;
  RealClock clock;
  Runtime rt(form, clock);

  std::string account_file;
  int busy_rows = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--busy=", 0) == 0) {
      busy_rows = std::stoi(arg.substr(7));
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
  const int code = app.Run(rt, std::filesystem::current_path().string());
  running.store(false);
  if (busy.joinable()) busy.join();
  return code;
}
