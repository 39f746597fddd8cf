#include "panel/qt/window_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace orvane {

EventPump MakeEventPump(std::shared_ptr<WindowThreadState> state) {
  return [state](int64_t ms) {
    if (state->closing.load()) throw PanelClosing{};
    if (ms == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
      QEventLoop loop;
      QTimer timer;
      timer.setSingleShot(true);
      timer.setTimerType(Qt::PreciseTimer);
      QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
      // A QTimer counts in int milliseconds, so longer waits run in pieces.
      int64_t remaining = ms;
      for (;;) {
        const bool timed = remaining > 0;
        const int piece = timed ? static_cast<int>(std::min<int64_t>(remaining, INT_MAX)) : 0;
        if (timed) timer.start(piece);
        loop.exec();
        if (state->closing.load()) break;
        // Ended before its time, or an endless wait ended at all: the application is quitting.
        if (!timed || timer.isActive()) break;
        remaining -= piece;
        if (remaining <= 0) break;
      }
    }
    if (state->closing.load()) throw PanelClosing{};
  };
}

}  // namespace orvane
