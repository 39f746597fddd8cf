// Territory battle (button 枪王, selector 组合框3): reach the royal city's secret chamber, walk to the
// totem or the general, fight the general, occupy the totem, leave the chamber.
#pragma once

#include <span>

#include "automation/catalog_list.h"
#include "automation/named_search.h"
#include "automation/slot.h"

namespace orvane {

// Template lists, exactly as they are passed to the component.
inline constexpr const char* kPositionCheckList = "皇宫地毯.bmp|皇宫地毯2.bmp|王城密室.bmp";
inline constexpr const char* kCarpetList = "皇宫地毯.bmp|皇宫地毯2.bmp";
inline constexpr const char* kTeleporterPortrait = "密室传送者头像.bmp";
inline constexpr const char* kChamberName = "王城密室.bmp";
inline constexpr const char* kFirstSkillList =
    "孤光残影.bmp|孤光残影1.bmp|孤光残影2.bmp|孤光残影4.bmp|孤光残影5.bmp";
// Also the test whether invincibility is ready.
inline constexpr const char* kSecondSkillList =
    "占无敌.bmp|占无敌1.bmp|占无敌2.bmp|无敌2.bmp|无敌3.bmp|占无敌alt.bmp|占无敌ctl.bmp";
inline constexpr const char* kInvincibleBuffList =
    "无敌.bmp|无敌1.bmp|无敌2.bmp|占无敌3.bmp|召唤小无敌.bmp|召唤小无敌1.bmp|召唤大无敌.bmp";
inline constexpr const char* kInPlaceReviveList = "帮会原地.bmp|帮会原地1.bmp";
inline constexpr const char* kTotemPrompt = "双击图腾.bmp";
inline constexpr const char* kGuildNameLabel = "帮会f名字.bmp";
inline constexpr const char* kTotemWindow = "图腾双击.bmp";
inline constexpr const char* kOccupationBar = "占领中.bmp";
// The walk's list names "大将头像.bmp" twice; the attack's has no "大将脑袋4.bmp" and keeps the
// trailing full stop of "大将脑袋2.bmp." (the name resolves to "大将脑袋2.bmp").
inline constexpr const char* kGeneralWalkList =
    "大将头像.bmp|大将.bmp|大将头像.bmp|大将1.bmp|大将3.bmp|大将4.bmp|大将5.bmp|大将6.bmp|大将脑袋.bmp|"
    "大将脑袋1.bmp|大将脑袋2.bmp|大将脑袋3.bmp|大将脑袋4.bmp|大将脑袋5.bmp";
inline constexpr const char* kGeneralAttackList =
    "大将头像.bmp|大将.bmp|大将1.bmp|大将3.bmp|大将4.bmp|大将5.bmp|大将6.bmp|大将脑袋.bmp|"
    "大将脑袋1.bmp|大将脑袋2.bmp.|大将脑袋3.bmp|大将脑袋5.bmp";

// Every search of the routines, as they make it (the catalog lists them for the template sheet).
inline constexpr SearchSpec kPositionCheck{"position check: carpet or chamber", 7, 1, 1280, 798,
                                           kPositionCheckList, "505050", 0.9};
inline constexpr SearchSpec kFindCarpet{"secret chamber: find the carpet", 18, 63, 1257, 758, kCarpetList,
                                        "505050", 0.9};
inline constexpr SearchSpec kFindTeleporter{"secret chamber: find the teleporter", 23, 71, 641, 562,
                                            kTeleporterPortrait, "505050", 0.9};
inline constexpr SearchSpec kInChamber{"secret chamber: map name shows the chamber", 1129, 5, 1277, 35,
                                       kChamberName, "000000", 0.9};
inline constexpr SearchSpec kFirstSkillReady{"invincibility: first skill ready", 116, 667, 1169, 801,
                                             kFirstSkillList, "505050", 0.9};
inline constexpr SearchSpec kSecondSkillReady{"invincibility: second skill ready", 116, 667, 1169, 801,
                                              kSecondSkillList, "505050", 0.9};
inline constexpr SearchSpec kInvincibleBuff{"invincibility: buff shows", 432, 9, 719, 221, kInvincibleBuffList,
                                            "505050", 0.9};
inline constexpr SearchSpec kReviveButton{"revive: in-place button", 103, 118, 1143, 658, kInPlaceReviveList,
                                          "000000", 0.9};
inline constexpr SearchSpec kFindTotemPrompt{"totem: double-click prompt", 141, 99, 1080, 706, kTotemPrompt,
                                             "505050", 0.9};
inline constexpr SearchSpec kFindNameLabel{"totem: guild name label", 141, 99, 1080, 706, kGuildNameLabel, "505050",
                                           0.9};
inline constexpr SearchSpec kFindTotemWindow{"totem: totem window open", 141, 99, 1080, 706, kTotemWindow,
                                             "505050", 0.9};
inline constexpr SearchSpec kFindOccupationBar{"totem: occupation bar", 141, 99, 1080, 706, kOccupationBar,
                                               "505050", 0.9};
inline constexpr SearchSpec kFindGeneralToWalk{"general: walk to the general", 4, 4, 1276, 797,
                                               kGeneralWalkList, "505050", 0.9};
inline constexpr SearchSpec kFindGeneralToAttack{"general: attack the general", 4, 4, 1276, 797,
                                                 kGeneralAttackList, "505050", 0.9};

// The lists and searches above, for the catalog.
std::span<const CatalogList> TerritoryLists();
std::span<const SearchSpec> TerritorySearches();

// Each account walks to its own spot near the totem by a click on the big map.
void WalkToTotem(const Slot& s);
void LeaveSecretChamber(const Slot& s);
// From the royal city into the secret chamber ("进密室"); returns on stop too.
void EnterSecretChamber(const Slot& s);

// One pass of the occupation. `companions_started` lives as long as the worker: the first pass
// starts the revive and skill threads, later ones none.
void OccupyTotem(const Slot& s, bool& companions_started);

// Casts the invincibility skills until the slot is stopped.
void InvincibleSkillLoop(const Slot& s);
// One pass of that loop (no repeat); true when a skill was cast.
bool InvincibleSkillPass(const Slot& s);
// Attacks while an invincibility buff shows.
void InvincibleBuffWatch(const Slot& s);
// Thread entries started beside the worker (their handles go into TaskThreads).
void SkillThread(const Slot& s);
void ReviveThread(const Slot& s);

void WalkToGeneral(const Slot& s);
// One pass of the attack on the general.
void StrikeGeneral(const Slot& s);

}  // namespace orvane
