#include "tasks/task_buttons.h"

#include <spdlog/spdlog.h>

#include "frame/timing.h"

namespace orvane {

namespace {

const TaskButton kButtons[] = {
    {"枪王", "枪王", ThreadList::Aux, {Marking::SlotStarted, "", 0}, TerritoryDispatcher, 200},
    {"按钮_开始游戏", "开始执行", ThreadList::Task, {Marking::SlotStarted, "", 0}, GroupDispatcher, 50},
    {"起号", "起号", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, QuestlineDispatcher, 50},
    {"段位1", "段位", ThreadList::Task, {Marking::CheckedRows, "开始运行2", 500}, ArenaDispatcher, 50},
    {"一阶装改", "执行", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, ExchangeDispatcher, 50},
    {"装改", "装改", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, FourthTierDispatcher, 50},
    {"按钮_功能1", "砸车", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, FamilyDispatcher, 50},
    {"按钮_功能", "功能", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, BrotherhoodDispatcher, 50},
    {"键2", "按", ThreadList::Task, {Marking::CheckedRows, "开始运行1", 0}, KeysDispatcher, 50},
    {"测试", "测试", ThreadList::Aux, {Marking::SlotStarted, "", 0}, RunTestWorker, 70},
};

}  // namespace

std::span<const TaskButton> TaskButtons() { return kButtons; }

const TaskButton* FindTaskButton(std::string_view name) {
  for (const TaskButton& button : kButtons) {
    if (name == button.name) return &button;
  }
  return nullptr;
}

void PressTaskButton(Runtime& rt, const TaskButton& button) {
  const SlotRoutine worker = button.worker;
  StartCheckedWorkers(
      rt, button.list, [&rt, worker](int slot) { worker(rt, slot); }, button.marking,
      button.spacing);
}

void RunTestWorker(Runtime& rt, int slot) { TestWorker(rt, slot); }

int TestWorker(Runtime& rt, int slot) {
  ReseedRandom(rt.clock);
  const int number = static_cast<int>(RandomBetween(1, 10));
  spdlog::info("slot {}: test worker drew {}", slot, number);
  return number;
}

}  // namespace orvane
