#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "automation/component_library.h"
#include "automation/instance.h"
#include "support/quiet_object.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

class Registry : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("orvane-registry-" + std::to_string(::getpid()));
  fs::path file = dir / "components";
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(Registry, TheBuiltComponentLoadsThroughTheRegistry) {
  std::string reason;
  const ComponentRegistry registry(file);
  ASSERT_TRUE(registry.Register(kComponentProgId, ORVANE_COMPONENT_PATH, reason)) << reason;
  std::unique_ptr<ComponentObject> object = CreateComponentObject(kComponentProgId, registry);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Ver(), "7.2450");
  EXPECT_EQ(object->SetPath((dir / "missing").string()), 0);
  EXPECT_EQ(object->SetPath(dir.string()), 1);
  // Another ProgID is not served by it.
  EXPECT_EQ(CreateComponentObject("other.thing", registry), nullptr);
}

TEST_F(Registry, TheRegistrationToolRecordsTheFileItServes) {
  const std::string command = "ORVANE_REGISTRY=" + file.string() + " " ORVANE_REGSVR_PATH " " +
                              ORVANE_COMPONENT_PATH + " -s";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string reason;
  EXPECT_EQ(ComponentRegistry(file).Lookup(kComponentProgId, reason),
            fs::absolute(ORVANE_COMPONENT_PATH).string());
  const std::string refused = "ORVANE_REGISTRY=" + file.string() + " " ORVANE_REGSVR_PATH " " +
                              file.string() + " -s";
  EXPECT_NE(std::system(refused.c_str()), 0);  // not a component
}

TEST_F(Registry, EveryBrokenRegistryIsLikeAMissingComponent) {
  const fs::path text_file = dir / "notes.txt";
  std::ofstream(text_file) << "not a library";
  struct Case {
    std::string registry;  // "<none>": no file at all
    std::string reason;
  } cases[] = {
      {"<none>", "cannot be read"},
      {"dm.dmsoft\n", "line 1 is malformed"},
      {"other=/x\n=/y\n", "line 2 is malformed"},
      {"other.thing=/x\n", "is not registered"},
      {"dm.dmsoft=" + (dir / "gone.dll").string() + "\n", "does not exist"},
      {"dm.dmsoft=" + text_file.string() + "\n", "cannot be loaded"},
      {"dm.dmsoft=/lib/x86_64-linux-gnu/libm.so.6\n", "lacks dm_progid, dm_create"},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.registry != "<none>") Write(c.registry);
    std::string reason;
    EXPECT_EQ(CreateComponentObject(kComponentProgId, ComponentRegistry(file), &reason), nullptr)
        << c.registry;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.registry << " gave: " << reason;
  }
}

TEST_F(Registry, RegisteringKeepsOtherEntriesAndReplacesItsOwn) {
  Write("other.thing=/opt/other.so\ndm.dmsoft=/old/dm.dll\n");
  std::string reason;
  const ComponentRegistry registry(file);
  ASSERT_TRUE(registry.Register(kComponentProgId, "/new/dm.dll", reason));
  EXPECT_EQ(registry.Lookup("other.thing", reason), "/opt/other.so");
  EXPECT_EQ(registry.Lookup(kComponentProgId, reason), "/new/dm.dll");
}

// Counts how many threads are inside it at once.
class OverlapProbe : public testing::QuietObject {
 public:
  std::atomic<int> inside{0}, most{0};
  std::string Enter() {
    const int now = ++inside;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::yield();
    --inside;
    return "-1|-1|-1";
  }
  std::string FindPicE(int, int, int, int, const std::string&, const std::string&, double,
                       int) override { return Enter(); }
  std::string FindStrE(int, int, int, int, const std::string&, const std::string&,
                       double) override { return Enter(); }
  int MoveTo(int, int) override { return Enter(), 1; }
};

TEST(AutomationInstance, SerialisesCallsFromSeveralThreads) {
  auto probe = std::make_unique<OverlapProbe>();
  OverlapProbe* seen = probe.get();
  AutomationInstance instance(std::move(probe));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        instance.FindPicE(0, 0, 1, 1, "a.bmp", "000000", 0.9, 0);
        instance.MoveTo(i, i);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen->most.load(), 1);
}

TEST(AutomationInstance, AnEmptyInstanceAnswersNothing) {
  AutomationInstance instance;
  EXPECT_TRUE(instance.Empty());
  EXPECT_EQ(instance.Ver(), "");
  EXPECT_EQ(instance.FindPicE(0, 0, 9, 9, "a.bmp", "000000", 0.9, 0), "");
  EXPECT_EQ(instance.BindWindowEx(1, "gdi2", "", "windows", "", 0), 0);
  EXPECT_EQ(instance.KeyPress(27), 0);
}

}  // namespace
}  // namespace orvane
