// The main of every end-to-end test program: an Xvfb of the program's own around all its tests.
#include <gtest/gtest.h>

#include "x11_harness.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new orvane::testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
