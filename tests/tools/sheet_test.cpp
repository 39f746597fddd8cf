#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/catalog.h"
#include "engine/image.h"
#include "engine/vision/bmp.h"
#include "automation/game_steps.h"
#include "tasks/arena/arena.h"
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

std::string Region(const SearchSpec& s) {
  return "data-region=\"" + std::to_string(s.x1) + "," + std::to_string(s.y1) + "," + std::to_string(s.x2) +
         "," + std::to_string(s.y2) + "\"";
}

TEST(TemplateSheet, ListsEveryPictureWithTheRegionOfEachSearchThatUsesIt) {
  const fs::path folder = fs::temp_directory_path() / ("orvane-sheet-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "王城密室.bmp", std::ios::binary) << vision::EncodeBmp(engine::Image(3, 2, 0x123456).View());
  std::ofstream(folder / "皇宫地毯.bmp", std::ios::binary) << "not a picture";

  const auto names = CatalogNames();
  const std::string sheet = TemplateSheet(folder.string(), names, CatalogSearches());
  fs::remove_all(folder);

  // Every picture has its row; every quest-line picture a recorded search.
  for (const CatalogName& n : names) {
    if (n.word) continue;
    EXPECT_FALSE(Row(sheet, n.path).empty()) << n.path;
    if (n.family == "questline") {
      EXPECT_EQ(Row(sheet, n.path).find("no recorded search uses it"), std::string::npos) << n.path;
    }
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
}

}  // namespace
}  // namespace orvane::tools
