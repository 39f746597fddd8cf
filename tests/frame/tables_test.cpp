#include <gtest/gtest.h>

#include "frame/tables.h"

namespace orvane {
namespace {

TEST(Tables, StartEmptyWithTwoHundredEmptyStatuses) {
  Tables t;
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(t.SlotStatus.Get(slot), "");
  EXPECT_TRUE(t.SlotWindows.Empty());
  EXPECT_TRUE(t.SlotProcessIds.Empty());
  EXPECT_TRUE(t.AccountLines.Empty());
  EXPECT_TRUE(t.TaskThreads.Empty());
  EXPECT_TRUE(t.AuxThreads.Empty());
}

TEST(Tables, RefuseSlotsOutsideTheTableAndIndexesPastTheEnd) {
  Tables t;
  for (int slot : {0, -1, 201, 100000}) {
    EXPECT_FALSE(t.SlotStatus.Set(slot, "停止")) << slot;
    EXPECT_EQ(t.SlotStatus.Get(slot), "") << slot;
    EXPECT_EQ(t.SlotAutomation.Get(slot), nullptr) << slot;
  }
  EXPECT_TRUE(t.SlotStatus.Set(200, "x"));
  t.SlotWindows.Append(7);
  EXPECT_EQ(t.SlotWindows.At(1), 7u);
  EXPECT_EQ(t.SlotWindows.At(2), 0u);
  EXPECT_EQ(t.SlotWindows.At(0), 0u);
  EXPECT_FALSE(t.SlotWindows.Set(2, 9));
  EXPECT_EQ(t.AccountLines.At(1), "");
}

TEST(Tables, ReleaseEmptiesEverything) {
  Tables t;
  t.SlotStatus.Set(3, "停止");
  t.SlotWindows.Append(1);
  t.AccountLines.Append("a=1");
  t.SettingsDirectory.Set("/tmp");
  t.Release();
  EXPECT_EQ(t.SlotStatus.Get(3), "");
  EXPECT_TRUE(t.SlotWindows.Empty());
  EXPECT_TRUE(t.AccountLines.Empty());
  EXPECT_EQ(t.SettingsDirectory.Get(), "");
}

}  // namespace
}  // namespace orvane
