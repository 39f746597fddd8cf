// A stand-in for the dragonfly travel while it is being written elsewhere: on a panel that is open
// with its destination selected and coordinates typed it makes the searches the travel makes there
// and confirms. Linked into the group tests only.
#include "automation/game_steps.h"
#include "tasks/travel/dragonfly_travel.h"

namespace orvane {

void DragonflyCoordinateTravel(const Slot& s, DragonflyMember member) {
  const char* destination = member == DragonflyMember::Flag3   ? "蜻蜓南郊.bmp"
                            : member == DragonflyMember::Flag4 ? "蜻蜓边境.bmp"
                            : member == DragonflyMember::Flag5 ? "蜻蜓边境.bmp"
                                                               : "蜻蜓王城.bmp";
  OpenDragonflyTravel(s);
  s.Search(199, 101, 1077, 659, destination, "000000", 0.9);
  s.Search(199, 101, 1077, 659, "逗号坐标.bmp", "000000", 0.9);
  ConfirmDragonflyTravel(s);
}

}  // namespace orvane
