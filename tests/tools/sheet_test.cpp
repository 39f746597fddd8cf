#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/catalog.h"
#include "engine/image.h"
#include "engine/vision/bmp.h"
#include "automation/game_steps.h"
#include "clients/one_click_login.h"
#include "tasks/arena/arena.h"
#include "tasks/group/group.h"
#include "tasks/territory/territory.h"
#include "templatecheck/sheet.h"

namespace orvane::tools {
namespace {

namespace fs = std::filesystem;

// The row of the sheet for one picture.
std::string Row(const std::string& sheet, const std::string& path) {
  const auto start = sheet.find("<tr data-name=\"" + path + "\">");
  if (start == std::string::npos) return "";
  return sheet.substr(start, sheet.find("</tr>", start) - start);
}

// The row of the sheet for one dictionary word.
std::string WordRow(const std::string& sheet, const std::string& word) {
  const auto start = sheet.find("<tr data-word=\"" + word + "\">");
  if (start == std::string::npos) return "";
  return sheet.substr(start, sheet.find("</tr>", start) - start);
}

template <class Search>
std::string Region(const Search& s) {
  return "data-region=\"" + std::to_string(s.x1) + "," + std::to_string(s.y1) + "," + std::to_string(s.x2) +
         "," + std::to_string(s.y2) + "\"";
}

TEST(TemplateSheet, ListsEveryPictureWithTheRegionOfEachSearchThatUsesIt) {
  const fs::path folder = fs::temp_directory_path() / ("orvane-sheet-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "王城密室.bmp", std::ios::binary) << vision::EncodeBmp(engine::Image(3, 2, 0x123456).View());
  std::ofstream(folder / "皇宫地毯.bmp", std::ios::binary) << "not a picture";

  // The operator's desktop places move the launcher's region.
  DesktopPlaces places;
  places.launcher_x1 = 1000;
  places.launcher_y1 = 600;
  const auto names = CatalogNames();
  const std::string sheet = TemplateSheet({folder.string(), names, CatalogSearches(places), CatalogTextSearches(),
                                           CheckTemplateFolder(folder.string(), names), "places.ini"});
  fs::remove_all(folder);

  // Every picture and every word has its row and at least one recorded search.
  for (const CatalogName& n : names) {
    const std::string row = n.word ? WordRow(sheet, n.name) : Row(sheet, n.path);
    EXPECT_FALSE(row.empty()) << n.path;
    EXPECT_EQ(row.find("no recorded search uses it"), std::string::npos) << n.path;
  }

  // The regions are the routines' own: the carpet is searched by the position check and by the walk
  // into the chamber; the chamber's name also at the top right.
  const std::string carpet = Row(sheet, "皇宫地毯.bmp");
  EXPECT_NE(carpet.find(Region(kPositionCheck)), std::string::npos) << carpet;
  EXPECT_NE(carpet.find(Region(kFindCarpet)), std::string::npos) << carpet;
  EXPECT_NE(carpet.find("refused"), std::string::npos) << carpet;
  const std::string chamber = Row(sheet, "王城密室.bmp");
  EXPECT_NE(chamber.find(Region(kInChamber)), std::string::npos) << chamber;
  EXPECT_NE(chamber.find(std::string("delta ") + kInChamber.delta), std::string::npos) << chamber;
  EXPECT_NE(chamber.find("data:image/png;base64,"), std::string::npos) << chamber;
  EXPECT_EQ(chamber.find(Region(kFindCarpet)), std::string::npos) << chamber;
  // Other families' searches, with what differs from the usual: a scan from the bottom right, a
  // lower similarity.
  const std::string entry = Row(sheet, TemplatePath(std::string(kArenaEntryList).substr(0, std::string(kArenaEntryList).find('|'))));
  EXPECT_NE(entry.find(Region(kSearchArenaEntry)), std::string::npos) << entry;
  EXPECT_NE(entry.find("direction 3"), std::string::npos) << entry;
  const std::string confirm = Row(sheet, TemplatePath(std::string(kConfirmList).substr(0, std::string(kConfirmList).find('|'))));
  EXPECT_NE(confirm.find(Region(kSearchConfirm)), std::string::npos) << confirm;
  EXPECT_NE(confirm.find("similarity 0.8"), std::string::npos) << confirm;
  // A name written with a trailing full stop is the same picture.
  EXPECT_NE(Row(sheet, "大将脑袋2.bmp").find(Region(kFindGeneralToAttack)), std::string::npos);
  EXPECT_NE(Row(sheet, "大将脑袋2.bmp").find(Region(kFindGeneralToWalk)), std::string::npos);

  // The login's desktop searches, in the screen regions the places give.
  const std::string launcher = Row(sheet, kLauncherTemplate);
  EXPECT_NE(launcher.find("data-region=\"1000,600,1481,757\""), std::string::npos) << launcher;
  EXPECT_NE(launcher.find("screen region"), std::string::npos) << launcher;
  EXPECT_NE(Row(sheet, kTaskbarTemplate).find(Region(TaskbarSearch(places, places.taskbar_left))), std::string::npos);
  EXPECT_NE(sheet.find("in the regions of places.ini"), std::string::npos);

  // Words: each search for them with its region and colours; a word the folder's dictionary cannot
  // show says why. "jc" is searched at both checkpoints, "jc1" only at the ordinary ones.
  const std::string jc = WordRow(sheet, "jc");
  EXPECT_NE(jc.find(Region(kSearchDetection)), std::string::npos) << jc;
  EXPECT_NE(jc.find(Region(kSearchLastPointDetection)), std::string::npos) << jc;
  EXPECT_NE(jc.find(std::string("colours ") + kDetectionColours), std::string::npos) << jc;
  EXPECT_NE(jc.find("no &quot;zk.txt&quot;"), std::string::npos) << jc;
  EXPECT_EQ(WordRow(sheet, "jc1").find(Region(kSearchLastPointDetection)), std::string::npos);
  EXPECT_NE(WordRow(sheet, kCharacterSelectWord).find(Region(kSearchCharacterSelect)), std::string::npos);
}

}  // namespace
}  // namespace orvane::tools
