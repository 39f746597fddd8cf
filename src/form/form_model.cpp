/*
 * Holds the state behind a form's controls and tells listeners when it changes. A setter stores
 * the new value first, under a mutex or in an atomic, and calls Notify only after any lock is
 * released, so a listener can read the control back from inside its callback. Rows count from 1
 * and columns from 0; in a change, row 0 means no single row and column -1 means no column. A
 * refused row, column or item is logged and notifies nobody.
 */
#include "form/form_model.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace orvane {

int FormNotifier::Subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.emplace_back(next_id_, std::move(listener));
  return next_id_++;
}

void FormNotifier::Unsubscribe(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void FormNotifier::Notify(const FormChange& change) const {
  // Listeners run from a copy with the lock released, so one may call Subscribe or Unsubscribe
  // itself. The price is that a listener removed during a round can still be called once, so what
  // it captures must outlive that call.
  std::vector<Listener> copy;
  {
    std::lock_guard lock(mutex_);
    if (listeners_.empty()) return;
    for (const auto& entry : listeners_) copy.push_back(entry.second);
  }
  for (const auto& listener : copy) listener(change);
}

// ---------------------------------------------------------------------------------------------

bool AccountList::ValidRow(int row, const char* what) const {
  // Reads rows_ without locking: the caller must already hold mutex_. With 3 rows, 1 to 3 pass,
  // while 0 and 4 are logged and refused.
  if (row >= 1 && row <= static_cast<int>(rows_.size())) return true;
  spdlog::error("{}: {} of row {} refused, the list has {} rows", name_, what, row, rows_.size());
  return false;
}

int AccountList::RowCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

int AccountList::AppendRow() {
  int row;
  {
    std::lock_guard lock(mutex_);
    rows_.emplace_back();
    // The size after the append is the new row's number (2 rows become 3, so row 3). It is read
    // under the lock, before another thread can append.
    row = static_cast<int>(rows_.size());
  }
  notifier_.Notify({FormChangeKind::Rows, row, -1, name_});
  return row;
}

void AccountList::DeleteAllRows() {
  {
    std::lock_guard lock(mutex_);
    rows_.clear();
    // The old selection would point at a row that no longer exists.
    selected_ = 0;
  }
  notifier_.Notify({FormChangeKind::Rows, 0, -1, name_});
}

void AccountList::ReplaceRows(std::vector<Row> rows) {
  {
    std::lock_guard lock(mutex_);
    // The swap leaves the old rows in the parameter, so they are destroyed after the lock is
    // released.
    rows_.swap(rows);
    selected_ = 0;
  }
  notifier_.Notify({FormChangeKind::Rows, 0, -1, name_});
}

bool AccountList::IsChecked(int row) const {
  std::lock_guard lock(mutex_);
  // ValidRow must come first, as it keeps row - 1 in range; a refused row reads as unchecked.
  return ValidRow(row, "check state") && rows_[row - 1].checked;
}

bool AccountList::SetChecked(int row, bool checked) {
  {
    std::lock_guard lock(mutex_);
    if (!ValidRow(row, "setting the check state")) return false;
    rows_[row - 1].checked = checked;
  }
  notifier_.Notify({FormChangeKind::Check, row, -1, name_});
  return true;
}

void AccountList::SetAllChecked(bool checked) {
  {
    std::lock_guard lock(mutex_);
    for (auto& r : rows_) r.checked = checked;
  }
  notifier_.Notify({FormChangeKind::Check, 0, -1, name_});
}

void AccountList::InvertAll() {
  {
    std::lock_guard lock(mutex_);
    for (auto& r : rows_) r.checked = !r.checked;
  }
  notifier_.Notify({FormChangeKind::Check, 0, -1, name_});
}

std::string AccountList::Cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  // A refused read returns the same empty string as an empty cell; only the log tells them apart.
  if (!ValidRow(row, "reading a cell")) return {};
  if (column < 0 || column >= kStoredColumns) {
    spdlog::error("{}: reading column {} of row {} refused", name_, column, row);
    return {};
  }
  return rows_[row - 1].cells[column];
}

bool AccountList::SetCell(int row, int column, std::string text) {
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    if (!ValidRow(row, "writing a cell")) return false;
    if (column < 0 || column >= kStoredColumns) {
      spdlog::error("{}: writing column {} of row {} refused", name_, column, row);
      return false;
    }
    std::string& cell = rows_[row - 1].cells[column];
    changed = cell != text;
    // Copied, not moved, because the notification below still needs the text.
    if (changed) cell = text;
  }
  // Sent even when the text is the same; listeners tell the two cases apart by the last field.
  notifier_.Notify({FormChangeKind::Cell, row, column, name_, text, changed});
  return true;
}

int AccountList::Selected() const {
  std::lock_guard lock(mutex_);
  return selected_;
}

void AccountList::SetSelected(int row) {
  {
    std::lock_guard lock(mutex_);
    // An out-of-range row clears the selection instead of being refused: with 3 rows, 4 stores 0.
    selected_ = (row >= 1 && row <= static_cast<int>(rows_.size())) ? row : 0;
  }
  // The change does not carry the selected row; a listener gets it from Selected().
  notifier_.Notify({FormChangeKind::Selection, 0, -1, name_});
}

std::vector<AccountList::Row> AccountList::Snapshot() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

// ---------------------------------------------------------------------------------------------

std::string Selector::Text() const {
  // Loaded once, so the test and the lookup use the same index even if Select runs in between.
  const int index = index_.load();
  return index >= 0 ? items_[index] : std::string();
}

bool Selector::Select(int index) {
  // -1 is allowed and selects nothing. Without the cast, -1 would be compared as a huge unsigned
  // number and refused.
  if (index < -1 || index >= static_cast<int>(items_.size())) {
    spdlog::error("{}: item {} refused, it has {} items", name_, index, items_.size());
    return false;
  }
  index_.store(index);
  notifier_.Notify({FormChangeKind::Selector, 0, -1, name_});
  return true;
}

bool Selector::SelectText(const std::string& text) {
  auto it = std::find(items_.begin(), items_.end(), text);
  if (it == items_.end()) {
    spdlog::error("{}: \"{}\" is not one of its items", name_, text);
    return false;
  }
  // Goes through Select, so the change is stored and notified in one place; of equal items the
  // first wins.
  return Select(static_cast<int>(it - items_.begin()));
}

void CheckBox::SetChecked(bool checked) {
  checked_.store(checked);
  notifier_.Notify({FormChangeKind::CheckBox, 0, -1, name_});
}

std::string EditBox::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void EditBox::SetText(std::string text) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  notifier_.Notify({FormChangeKind::Edit, 0, -1, name_});
}

// ---------------------------------------------------------------------------------------------

FormModel::FormModel()
    : 组合框1("组合框1",
              {"一键猜拳", "一键所有号自动打怪", "下一点", "原地复活", "安全复活", "上马", "锁人tab",
               "叉号", "一键点数车", "国旗1", "国旗2", "国旗3", "国旗4", "国旗5", "召唤战车",
               "邀请坐车", "确定", "下战车"},
              notifier),
      组合框2("组合框2", {"初级场", "中级场", "高级场", "会自动继续报名剩下所有场次", "出段位场"},
              notifier),
      组合框3("组合框3", {"到图腾", "到大将", "占领", "出密室"}, notifier),
      组合框5("组合框5", {"到30级", "凤凰城任务合集"}, notifier),
      组合框6("组合框6",
              {"楚国", "吴国", "魏国", "燕国", "齐国", "宋国", "周国", "唐国", "赵国", "汉国"},
              notifier),
      组合框9("组合框9",
              {"兄弟会砍家族车", "兄弟会砍大臣", "领奇遇宝箱开启", "活跃120宝箱领取", "换绑银",
               "日日惊喜宝箱30天", "无限原地复活", "按ESC点叉号集合"},
              notifier),
      组合框10("组合框10", {"1键", "2键", "无限按A", "F1键", "F2键", "F3键", "F1到F7"}, notifier),
      组合框11("组合框11", {"兑换风火蒲团*100券"}, notifier),
      组合框12("组合框12", {"发家致富功能", "海妖AI打", "拉繁荣度"}, notifier),
      组合框15("组合框15", {"换一阶工资包", "封印换列仙传", "11龙星套镶嵌带鉴定", "测试"}, notifier) {}

// FindSelector searches only this list, so a selector left out cannot be found by name. The
// pointers are to members and last as long as the model.
std::vector<Selector*> FormModel::Selectors() {
  return {&组合框1, &组合框2, &组合框3, &组合框5, &组合框6, &组合框9,
          &组合框10, &组合框11, &组合框12, &组合框15};
}

std::vector<CheckBox*> FormModel::CheckBoxes() { return {&选择框1, &选择框2, &选择框4, &选择框7}; }

std::vector<EditBox*> FormModel::EditBoxes() { return {&编辑框1, &编辑框2, &编辑框8, &编辑框28}; }

namespace {

// Exact match on the name; null when no control has it, so callers must check.
template <typename Control>
Control* FindNamed(const std::vector<Control*>& controls, std::string_view name) {
  for (Control* control : controls) {
    if (name == control->name()) return control;
  }
  return nullptr;
}

}  // namespace

Selector* FormModel::FindSelector(std::string_view name) { return FindNamed(Selectors(), name); }
CheckBox* FormModel::FindCheckBox(std::string_view name) { return FindNamed(CheckBoxes(), name); }
EditBox* FormModel::FindEditBox(std::string_view name) { return FindNamed(EditBoxes(), name); }

}  // namespace orvane
