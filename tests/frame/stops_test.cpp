#include <gtest/gtest.h>

#include "frame/stops.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

class Stops : public ::testing::Test, public testing::PanelFixture {};

TEST_F(Stops, StopAllBeforeAnyLoginStopsEveryRow) {
  AddRows(3);
  CheckOnly({2});
  StopAll(rt);
  rt.WaitForBackground();
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(Status(r), "停止") << r;
    EXPECT_EQ(rt.tables.SlotStatus.Get(r), "停止") << r;
  }
}

TEST_F(Stops, StopAllWithWindowsStopsOnlyCheckedRows) {
  AddRows(3);
  AddWindows(3);
  CheckOnly({1, 3});
  StopAll(rt);
  rt.WaitForBackground();
  EXPECT_EQ(Status(1), "停止");
  EXPECT_EQ(Status(3), "停止");
  EXPECT_EQ(rt.tables.SlotStatus.Get(1), "停止");
  EXPECT_EQ(rt.tables.SlotStatus.Get(3), "停止");
  EXPECT_EQ(Status(2), "未绑定");
  EXPECT_EQ(rt.tables.SlotStatus.Get(2), "");
}

TEST_F(Stops, StopLoginMarksRowsNotAlreadyStoppedAndLeavesSlotStatus) {
  AddRows(3);
  rt.MarkStatus(2, "停止");
  rt.tables.SlotStatus.Set(3, "开始运行");
  StopLogin(rt);
  EXPECT_EQ(Status(1), "停止打开");
  EXPECT_EQ(Status(2), "停止");
  EXPECT_EQ(Status(3), "停止打开");
  EXPECT_EQ(rt.tables.SlotStatus.Get(1), "");
  EXPECT_EQ(rt.tables.SlotStatus.Get(2), "停止");
  EXPECT_EQ(rt.tables.SlotStatus.Get(3), "开始运行");
}

}  // namespace
}  // namespace orvane
