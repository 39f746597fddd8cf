// dm.dll as a COM server, registered with the system's regsvr32 and driven by name through
// IDispatch exactly as the panel drives it (automation/component_com.h).
#include <gtest/gtest.h>

#include <ole2.h>

#include "automation/component_com.h"
#include "platform/processes.h"
#include "platform/win32/utf16.h"
#include "win32_test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

using platform::win32::Utf8;
using testing::BinFolder;
using testing::Regsvr32;
using testing::SimClient;
using testing::TempFolder;

fs::path BuiltComponent() { return BinFolder() / L"dm.dll"; }

class ComponentServer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Regsvr32(BuiltComponent()), 0); }
};

TEST_F(ComponentServer, RegisteredByRegsvr32ItIsCreatedByItsProgIdAndAnswersItsVersion) {
  std::string reason;
  const auto file = RegisteredServerFile(kComponentProgId, reason);
  ASSERT_TRUE(file) << reason;
  EXPECT_TRUE(fs::equivalent(*file, BuiltComponent()));
  auto object = CreateComObject(kComponentProgId, &reason);
  ASSERT_NE(object, nullptr) << reason;
  EXPECT_EQ(object->Ver(), "7.2450");
}

TEST_F(ComponentServer, EveryMethodOfTheContractIsAnsweredByName) {
  TempFolder dir(L"methods");
  SimClient client(dir.path(), "methods", 0, 0, "select");
  HWND window = client.Window();
  ASSERT_NE(window, nullptr);
  const int64_t id = int64_t(reinterpret_cast<uintptr_t>(window));
  std::string reason;
  auto dm = CreateComObject(kComponentProgId, &reason);
  ASSERT_NE(dm, nullptr) << reason;

  EXPECT_EQ(dm->SetPath(Utf8((dir.path() / L"no such folder").wstring())), 0);
  EXPECT_EQ(dm->SetPath(Utf8(testing::Pictures().wstring())), 1);
  EXPECT_EQ(dm->SetDict(1, "zk.txt"), 0);
  EXPECT_EQ(dm->SetDict(0, "zk.txt"), 1);
  EXPECT_EQ(dm->BindWindowEx(0, "gdi2", "windows", "windows", "", 0), 0);
  EXPECT_EQ(dm->BindWindowEx(id, "gdi2", "windows", "windows", "", 0), 1);

  // The selection screen shows its word at (600, 300) and its enter button at (616, 740).
  EXPECT_EQ(dm->FindPicE(0, 0, 1279, 799, "no-such.bmp|进入游戏.bmp", "000000", 0.9, 0), "1|616|740");
  EXPECT_EQ(dm->FindPicE(0, 0, 600, 700, "进入游戏.bmp", "000000", 0.9, 0), "-1|-1|-1");
  EXPECT_EQ(dm->FindStrE(500, 250, 800, 350, "角色选择", "ffc800-000000", 0.9), "0|600|300");
  EXPECT_EQ(dm->FindPicBest(600, 700, 800, 799, "进入游戏.bmp", "000000"), "616,740,1.0000");
  EXPECT_EQ(dm->FindStrBest(500, 250, 800, 350, "角色选择", "ffc800-000000"), "600,300,1.0000");

  EXPECT_EQ(dm->MoveTo(250, 360), 1);
  EXPECT_EQ(dm->RightClick(), 1);
  EXPECT_EQ(dm->WheelDown(), 1);
  EXPECT_EQ(dm->LeftDoubleClick(), 1);  // the character: into the game
  EXPECT_TRUE(client.Recorded("screen game"));
  EXPECT_EQ(dm->KeyDown(0x11), 1);
  EXPECT_EQ(dm->KeyPress(0x70), 1);
  EXPECT_EQ(dm->KeyUp(0x11), 1);
  EXPECT_EQ(dm->SendString(id, "2"), 1);
  EXPECT_EQ(dm->MoveTo(5, 6), 1);
  EXPECT_EQ(dm->LeftClick(), 1);
  EXPECT_TRUE(client.Recorded("click 5 6"));
  const std::string record = client.Record();
  for (const char* line : {"rclick 250 360\n", "wheel 250 360\n", "dclick 250 360\n", "key Control_L\n", "key F1\n",
                           "text (no field) 1 bytes\n"}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << record;
  }
  EXPECT_EQ(client.HeldKeys(), 0);
}

// One Invoke of the object as a late-binding caller makes it.
struct Invocation {
  const wchar_t* method;
  std::vector<VARIANT> args;  // in the caller's order
  HRESULT expected;
  UINT wrong_arg = 0;         // for a type mismatch: its index as the caller passed them, last first
  bool named = false;         // passes one argument by name
};

VARIANT Int(int v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}
VARIANT Text(const wchar_t* v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_BSTR;
  x.bstrVal = SysAllocString(v);
  return x;
}
VARIANT Nothing() {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_DISPATCH;
  x.pdispVal = nullptr;
  return x;
}

TEST_F(ComponentServer, UnknownNamesAndArgumentsOfTheWrongKindAreRefusedCleanly) {
  EnsureComOnThisThread();
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(L"dm.dmsoft", &clsid), S_OK);
  IDispatch* dm = nullptr;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dm)), S_OK);

  // Names: any letter case; nothing else, and no argument names.
  auto id_of = [&](const wchar_t* name, DISPID& id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return dm->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  };
  DISPID exact = 0, folded = 0, unknown = 0;
  EXPECT_EQ(id_of(L"FindPicE", exact), S_OK);
  EXPECT_EQ(id_of(L"findpice", folded), S_OK);
  EXPECT_EQ(folded, exact);
  EXPECT_EQ(id_of(L"FindPic", unknown), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(unknown, DISPID_UNKNOWN);
  EXPECT_EQ(id_of(L"Capture", unknown), DISP_E_UNKNOWNNAME);
  LPOLESTR with_argument[] = {const_cast<LPOLESTR>(L"MoveTo"), const_cast<LPOLESTR>(L"x")};
  DISPID ids[2] = {};
  EXPECT_EQ(dm->GetIDsOfNames(IID_NULL, with_argument, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  std::vector<Invocation> cases = {
      {L"MoveTo", {Int(1), Int(2)}, S_OK},
      {L"MoveTo", {Text(L"12"), Text(L"34")}, S_OK},  // texts of numbers are numbers, as for any caller
      {L"MoveTo", {Int(1)}, DISP_E_BADPARAMCOUNT},
      {L"Ver", {Int(1)}, DISP_E_BADPARAMCOUNT},
      {L"MoveTo", {Text(L"left"), Int(2)}, DISP_E_TYPEMISMATCH, 1},
      {L"MoveTo", {Int(1), Nothing()}, DISP_E_TYPEMISMATCH, 0},
      {L"FindPicE", {Int(0), Int(0), Int(9), Int(9), Text(L"a.bmp"), Text(L"000000"), Text(L"most"), Int(0)},
       DISP_E_TYPEMISMATCH, 1},
      {L"SetPath", {Nothing()}, DISP_E_TYPEMISMATCH, 0},
      {L"MoveTo", {Int(1), Int(2)}, DISP_E_NONAMEDARGS, 0, true},
  };
  for (Invocation& c : cases) {
    DISPID id = 0;
    ASSERT_EQ(id_of(c.method, id), S_OK);
    std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
    DISPID named_id = 0;
    DISPPARAMS params{reversed.data(), c.named ? &named_id : nullptr, UINT(reversed.size()), c.named ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    UINT wrong = 99;
    EXPECT_EQ(dm->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, &wrong),
              c.expected)
        << Utf8(c.method) << " with " << c.args.size() << " arguments";
    if (c.expected == DISP_E_TYPEMISMATCH) EXPECT_EQ(wrong, c.wrong_arg) << Utf8(c.method);
    VariantClear(&result);
    for (VARIANT& v : c.args) VariantClear(&v);
  }
  // An id the object never gave.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dm->Invoke(999, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  dm->Release();
}

TEST_F(ComponentServer, UnregisteringACopyElsewhereLeavesTheRegistrationOfThisOne) {
  TempFolder dir(L"copy");
  const fs::path copy = dir.path() / L"dm.dll";
  fs::copy_file(BuiltComponent(), copy);
  EXPECT_EQ(Regsvr32(copy, /*unregister=*/true), 0);
  std::string reason;
  EXPECT_NE(CreateComObject(kComponentProgId, &reason), nullptr) << reason;

  EXPECT_EQ(Regsvr32(BuiltComponent(), /*unregister=*/true), 0);
  EXPECT_EQ(CreateComObject(kComponentProgId, &reason), nullptr);
  EXPECT_NE(reason.find("not registered"), std::string::npos) << reason;
  EXPECT_FALSE(RegisteredServerFile(kComponentProgId, reason));
}

TEST_F(ComponentServer, OurRegistrationToolRegistersItAsRegsvr32Does) {
  ASSERT_EQ(Regsvr32(BuiltComponent(), /*unregister=*/true), 0);
  const std::string tool = Utf8((BinFolder() / L"orvane-regsvr.exe").wstring());
  std::string why;
  EXPECT_EQ(platform::RunProgramAndWait(tool, {Utf8(BuiltComponent().wstring()), "-s"}, &why), 0) << why;
  std::string reason;
  EXPECT_NE(CreateComObject(kComponentProgId, &reason), nullptr) << reason;
  // A file that is no component: exit code 3.
  EXPECT_EQ(platform::RunProgramAndWait(tool, {Utf8((BinFolder() / L"scenarios" / L"login.scn").wstring()), "-s"}, &why),
            3);
}

}  // namespace
}  // namespace orvane
