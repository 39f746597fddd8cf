// One offscreen QApplication for the whole test binary, made on first use.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace orvane::testing {

inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "panel_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* a = new QApplication(argc, argv);
    // Tests close windows; that must not end the loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

}  // namespace orvane::testing
