// The installation on Windows: the carried dm.dll written into a private folder, registered with
// the system's regsvr32, and its version asked again before the operator is told it worked.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <fstream>
#include <iterator>

#include "app/install.h"
#include "app/private_folder_win32.h"
#include "automation/component_com.h"
#include "frame/ui_hooks.h"
#include "platform/processes.h"
#include "platform/win32/utf16.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using platform::win32::Utf8;
using testing::BinFolder;
using testing::TempFolder;

struct Box {
  MessageIcon icon;
  std::string text;
};

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(BinFolder() / L"dm.dll", std::ios::binary);
    carried.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(carried.empty());
    plan.carried = carried;
    plan.folder = dir.path() / L"用户" / L"component";
    plan.registration_tool = SystemRegistrationTool();
    plan.version_after = [] {
      auto object = CreateComObject(kComponentProgId);
      return object ? object->Ver() : std::string();
    };
    SetMessageBoxHook([this](MessageIcon icon, const std::string& text, const std::string&) {
      boxes.push_back({icon, text});
    });
    Unregister();
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    // Whatever a test registered, the build's own component is registered again after it.
    Unregister();
    testing::Regsvr32(BinFolder() / L"dm.dll");
  }

  // Nothing registered for the ProgID, whichever file was.
  static void Unregister() {
    std::string reason;
    while (auto file = RegisteredServerFile(kComponentProgId, reason)) {
      testing::Regsvr32(*file, /*unregister=*/true);
      if (RegisteredServerFile(kComponentProgId, reason) == file) break;
    }
  }

  bool Install() {
    try {
      InstallComponent(plan);
    } catch (const ProgramExit& exit) {
      return exit.code == 0;
    }
    return false;
  }

  TempFolder dir{L"install"};
  std::vector<unsigned char> carried;
  std::vector<Box> boxes;
  InstallPlan plan;
};

TEST_F(Installation, TheCarriedCopyIsRegisteredFromItsPrivateFolderAndAnswersTheVersion) {
  ASSERT_TRUE(Install());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(boxes[0].text, kInstalledText);
  std::string reason;
  const auto file = RegisteredServerFile(kComponentProgId, reason);
  ASSERT_TRUE(file) << reason;
  EXPECT_TRUE(fs::equivalent(*file, plan.folder / L"dm.dll"));
  // The folder made for it passes its own check again: private to the user.
  EXPECT_TRUE(PreparePrivateFolder(plan.folder, reason)) << reason;
}

TEST_F(Installation, ARegistrationThatFailedIsAFailureThoughTheToolRan) {
  // regsvr32 starts and ends, but what it was given is no component: nothing answers afterwards.
  const std::string not_a_component = "MZ but nothing more";
  plan.carried = std::span(reinterpret_cast<const unsigned char*>(not_a_component.data()), not_a_component.size());
  ASSERT_TRUE(Install());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
  EXPECT_EQ(boxes[0].text, kInstallFailedText);
  EXPECT_TRUE(fs::exists(plan.folder / L"dm.dll"));
}

TEST_F(Installation, AToolThatCannotStartIsAFailure) {
  plan.registration_tool = dir.path() / L"no-such-tool.exe";
  ASSERT_TRUE(Install());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
}

TEST_F(Installation, AFolderThatIsNoFolderOfItsOwnIsRefusedAndNothingIsWritten) {
  fs::create_directories(plan.folder.parent_path());
  std::ofstream(plan.folder) << "a file where the folder should be";
  std::string reason;
  EXPECT_FALSE(PreparePrivateFolder(plan.folder, reason));
  EXPECT_NE(reason.find("not a directory of its own"), std::string::npos) << reason;
  ASSERT_TRUE(Install());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
}

TEST(PrivateFolder, AnAccessListThatLetsAnyoneElseWriteIsRefused) {
  const std::wstring user = CurrentUserSid();
  ASSERT_FALSE(user.empty());
  struct Case {
    std::wstring dacl;
    bool others_write;
  } cases[] = {
      {L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", false},  // what we make
      {L"D:(A;OICI;FA;;;" + user + L")(A;OICI;0x1200a9;;;WD)", false},            // everyone may read
      {L"D:(A;OICI;FA;;;" + user + L")(A;OICIIO;FA;;;CO)", false},                // the creator-owner
      {L"D:P(A;OICI;FA;;;WD)", true},                                             // everyone, everything
      {L"D:(A;OICI;FA;;;" + user + L")(A;OICI;0x1301ff;;;BU)", true},             // the users may write
      {L"D:(A;OICIIO;FA;;;AU)", true},               // what is made inside: any signed-in user
      {L"D:(A;;WD;;;WD)", true},                     // may change the access list
      {L"D:(D;;FA;;;WD)(A;;FR;;;WD)", false},        // denied, and reading only
  };
  for (const Case& c : cases) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.dacl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                     nullptr))
        << Utf8(c.dacl);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    EXPECT_EQ(OthersMayWrite(present ? acl : nullptr, user), c.others_write) << Utf8(c.dacl);
    LocalFree(descriptor);
  }
  EXPECT_TRUE(OthersMayWrite(nullptr, user));  // no access list at all: everyone may do everything
}

}  // namespace
}  // namespace orvane
