/*
 * Returns the group tasks' image lists, template searches and text searches as three read-only
 * tables. Each table is a static array inside its function, so the returned span stays valid after
 * the call.
 */
#include "tasks/group/group.h"

namespace orvane {

std::span<const CatalogList> GroupLists() {
  // A row gives the list's name as text beside the list itself. The compiler does not compare the
  // two, so a rename has to change both.
  static const CatalogList lists[] = {
      {"group", "kChariotList", kChariotList, false},
      {"group", "kSafeReviveList", kSafeReviveList, false},
      {"group", "kPointReviveButton", kPointReviveButton, false},
      {"group", "kScissorsList", kScissorsList, false},
      {"group", "kRedPacket", kRedPacket, false},
      {"group", "kDetectionWords", kDetectionWords, true},
      {"group", "kLastPointDetectionWords", kLastPointDetectionWords, true},
      {"group", "kSouthSuburbWord", kSouthSuburbWord, true},
      {"group", "kBorderWord", kBorderWord, true},
      {"group", "kWelfareNpcList", kWelfareNpcList, false},
      {"group", "kWageExchangeEntry", kWageExchangeEntry, false},
      {"group", "kExchangeConfirmList", kExchangeConfirmList, false},
  };
  return lists;
}

std::span<const SearchSpec> GroupSearches() {
  // Filled by hand: a new search constant is not returned until it is added here.
  static constexpr SearchSpec searches[] = {
      kSearchWelfareNpc,         kSearchWageExchangeEntry, kSearchExchangeConfirm,
      kSearchChariot,            kSearchSafeRevive,        kSearchPointReviveButton,
      kSearchScissors,           kSearchRedPacket,         kSearchChariotIcon,
  };
  return searches;
}

std::span<const TextSearchSpec> GroupTextSearches() {
  static constexpr TextSearchSpec searches[] = {kSearchDetection, kSearchLastPointDetection, kSearchSouthSuburb,
                                                kSearchBorder};
  return searches;
}

}  // namespace orvane
