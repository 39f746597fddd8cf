#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "automation/component_library.h"
#include "automation/instance.h"
#include "frame/threads.h"
#include "support/quiet_object.h"
#include "support/wait_until.h"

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

TEST_F(Registry, AComponentWithoutAnOptionalMethodIsStillTaken) {
  std::string reason;
  const ComponentRegistry registry(file);
  ASSERT_TRUE(registry.Register(kComponentProgId, ORVANE_COMPONENT_WITHOUT_OPTIONAL_PATH, reason)) << reason;
  std::unique_ptr<ComponentObject> object = CreateComponentObject(kComponentProgId, registry, &reason);
  ASSERT_NE(object, nullptr) << reason;
  EXPECT_EQ(object->Ver(), "7.2450");
  EXPECT_EQ(object->FindPicBest(0, 0, 10, 10, "a.bmp", "000000"), "");
  EXPECT_EQ(object->FindStrBest(0, 0, 10, 10, "角色", "ffc800-303030"), "");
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

TEST_F(Registry, FilesOthersCouldChangeAreNeverTrusted) {
  // A component copy anyone may overwrite, and a registry others may edit, are refused before
  // anything is loaded from them.
  const fs::path copy = dir / "dm.dll";
  fs::copy_file(ORVANE_COMPONENT_PATH, copy);
  fs::permissions(copy, fs::perms(0666));
  Write("dm.dmsoft=" + copy.string() + "\n");
  std::string reason;
  EXPECT_EQ(CreateComponentObject(kComponentProgId, ComponentRegistry(file), &reason), nullptr);
  EXPECT_NE(reason.find("component file " + copy.string() + " may be changed by others"), std::string::npos)
      << reason;
  fs::permissions(copy, fs::perms(0644));
  fs::permissions(file, fs::perms(0620));
  EXPECT_EQ(CreateComponentObject(kComponentProgId, ComponentRegistry(file), &reason), nullptr);
  EXPECT_NE(reason.find("registry " + file.string() + " may be changed by others"), std::string::npos)
      << reason;
  fs::permissions(file, fs::perms(0600));
  EXPECT_NE(CreateComponentObject(kComponentProgId, ComponentRegistry(file), &reason), nullptr) << reason;
}

TEST_F(Registry, WithoutAHomeThereIsNoRegistryAndAnExistingFolderKeepsItsMode) {
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved_registry = std::getenv("ORVANE_REGISTRY");
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string keep_registry = saved_registry ? saved_registry : "";
  const std::string keep_xdg = saved_xdg ? saved_xdg : "";
  ::unsetenv("HOME");
  ::unsetenv("ORVANE_REGISTRY");
  ::unsetenv("XDG_CONFIG_HOME");
  const fs::path path = ComponentRegistry::DefaultPath();
  ::setenv("HOME", saved_home.c_str(), 1);
  if (saved_registry) ::setenv("ORVANE_REGISTRY", keep_registry.c_str(), 1);
  if (saved_xdg) ::setenv("XDG_CONFIG_HOME", keep_xdg.c_str(), 1);
  EXPECT_TRUE(path.empty()) << path;
  std::string reason;
  EXPECT_FALSE(ComponentRegistry(path).Lookup(kComponentProgId, reason));
  EXPECT_NE(reason.find("nor HOME is set"), std::string::npos) << reason;

  fs::permissions(dir, fs::perms(0755));
  ASSERT_TRUE(ComponentRegistry(file).Register(kComponentProgId, ORVANE_COMPONENT_PATH, reason)) << reason;
  EXPECT_EQ(fs::status(dir).permissions(), fs::perms(0755));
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

// Records which calls reached the component.
class CallLog final : public testing::QuietObject {
 public:
  std::vector<std::string> calls;
  int bind_result = 0;
  int BindWindowEx(int64_t, const std::string&, const std::string&, const std::string&,
                   const std::string&, int) override {
    calls.push_back("Bind");
    return bind_result;
  }
  std::string FindPicE(int, int, int, int, const std::string&, const std::string&, double,
                       int) override {
    calls.push_back("FindPicE");
    return "0|1|2";
  }
  int MoveTo(int, int) override { return calls.push_back("MoveTo"), 1; }
  int LeftClick() override { return calls.push_back("LeftClick"), 1; }
  int KeyPress(int) override { return calls.push_back("KeyPress"), 1; }
  int KeyDown(int code) override { return calls.push_back("KeyDown" + std::to_string(code)), 1; }
  int KeyUp(int code) override { return calls.push_back("KeyUp" + std::to_string(code)), 1; }
  int SendString(int64_t, const std::string&) override { return calls.push_back("SendString"), 1; }
};

TEST(AutomationInstance, ASlotInstanceNeverActsBeforeABindSucceeds) {
  // Unbound, the component would act on the whole desktop: the operator's pointer and focus.
  auto log = std::make_unique<CallLog>();
  CallLog* seen = log.get();
  AutomationInstance instance(std::move(log));
  instance.RequireBinding("slot 4");
  auto everything = [&] {
    std::vector<std::string> results = {instance.FindPicE(0, 0, 9, 9, "a.bmp", "000000", 0.9, 0)};
    instance.MoveTo(5, 5);
    instance.LeftClick();
    instance.KeyPress(27);
    instance.SendString(0x400001, "x");
    return results;
  };
  EXPECT_EQ(everything(), std::vector<std::string>{"-1|-1|-1"});
  EXPECT_EQ(instance.BindWindowEx(0x400001, "gdi2", "", "windows", "", 0), 0);  // a failed bind
  everything();
  EXPECT_EQ(seen->calls, std::vector<std::string>{"Bind"});
  EXPECT_FALSE(instance.Bound());

  seen->bind_result = 1;
  instance.BindWindowEx(0x400001, "gdi2", "", "windows", "", 0);
  EXPECT_EQ(everything(), std::vector<std::string>{"0|1|2"});
  EXPECT_EQ(seen->calls, (std::vector<std::string>{"Bind", "Bind", "FindPicE", "MoveTo", "LeftClick",
                                                   "KeyPress", "SendString"}));
  // The login's screen instance is not limited.
  auto screen_log = std::make_unique<CallLog>();
  CallLog* screen_seen = screen_log.get();
  AutomationInstance screen(std::move(screen_log));
  screen.MoveTo(1, 1);
  EXPECT_EQ(screen_seen->calls, std::vector<std::string>{"MoveTo"});
}

TEST(AutomationInstance, KeysAThreadStillHoldsAreReleasedWhenItEnds) {
  auto log = std::make_unique<CallLog>();
  CallLog* seen = log.get();
  auto instance = std::make_shared<AutomationInstance>(std::move(log));
  Workers workers(nullptr);
  std::atomic<bool> holding{false};
  ThreadHandle worker = workers.Start([&](int) {
    instance->KeyDown(65);
    instance->KeyDown(17);
    instance->KeyUp(17);  // released by the routine itself
    holding = true;
    CurrentThreadRole().stop->WaitFor(-1);
    CheckStop();
  }, 1);
  ASSERT_NE(worker, nullptr);
  ASSERT_TRUE(testing::WaitUntil([&] { return holding.load(); }));
  ASSERT_TRUE(EndThread(worker));
  EXPECT_EQ(seen->calls, (std::vector<std::string>{"KeyDown65", "KeyDown17", "KeyUp17", "KeyUp65"}));
}

TEST(AutomationInstance, AnEmptyInstanceAnswersNothing) {
  AutomationInstance instance;
  EXPECT_TRUE(instance.Empty());
  EXPECT_EQ(instance.Ver(), "");
  EXPECT_EQ(instance.FindPicE(0, 0, 9, 9, "a.bmp", "000000", 0.9, 0), "");
  EXPECT_EQ(instance.FindStrBest(0, 0, 9, 9, "角色", "ffc800-303030"), "");
  EXPECT_EQ(instance.BindWindowEx(1, "gdi2", "", "windows", "", 0), 0);
  EXPECT_EQ(instance.KeyPress(27), 0);
}

}  // namespace
}  // namespace orvane
