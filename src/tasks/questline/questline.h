// New-character quest line (button 起号, selector 组合框5): the level-30 routine that takes a new
// character from its first dialogue through the starter village, the exams and the Phoenix City
// quests, and the Phoenix City quests on their own. Both play beside the quest accept thread.
#pragma once

#include "automation/slot.h"

namespace orvane {

// "到30级": the opening stages, the starter village loop, items, outfit and dragonflies, the exam
// stage and the Phoenix City quests. Starts the quest accept thread first.
void LevelThirtyRoutine(const Slot& s);
// "凤凰城任务合集": the Phoenix City quest chain, up to the "一键202" event button.
void PhoenixCityRoutine(const Slot& s);
// A companion thread: keeps clicking the quest finish and accept buttons until the slot is stopped.
void QuestAcceptThread(const Slot& s);
// The literary and martial exams, the monkey box and the flight to Phoenix City ("395,397").
void ExamStageRoutine(const Slot& s);

// The stages of the level-30 routine, in the order it runs them.
namespace quest {
void FirstDialogues(const Slot& s);     // stage 1
void StaffClassChoice(const Slot& s);   // stage 2
void CollectorQuest(const Slot& s);     // stage 3, at most 5 passes
void ExperiencePill(const Slot& s);     // stage 4, at most 3 passes
// Stage 5; false when a stop at the start of a pass ends the whole routine.
bool StarterVillageLoop(const Slot& s);
void Consumables(const Slot& s);        // stage 6, two passes
bool FashionOutfit(const Slot& s);      // stage 7, at most 3 passes; false on stop
void PaintingItem(const Slot& s);       // stage 8
void BuyDragonflies(const Slot& s);     // stage 9
bool DragonflyIntoBar(const Slot& s);   // stage 10; false on stop
}  // namespace quest

}  // namespace orvane
