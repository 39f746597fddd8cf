// The control panel's state, headless and safe to use from any thread.
//
// Workers read selector texts, check boxes and edit texts and write status cells from their own
// threads, so the window's state lives here and the Qt window only mirrors it. Controls carry their
// form names. Every read returns a whole value and every write replaces one whole value.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class FormChangeKind { Rows, Cell, Check, Selection, Selector, CheckBox, Edit };

struct FormChange {
  FormChangeKind kind;
  int row = 0;          // 1-based, for Cell and Check
  int column = -1;      // for Cell
  const char* control;  // form name of the control that changed
  // For Cell: the text just written. Valid only while the listener runs.
  std::string_view text = {};
  // For Cell: whether the write changed the cell's text. Decided under the list's lock, so it holds
  // however two writers' notifications interleave (they run outside the lock, in any order).
  bool changed = true;
};

// Listeners run on the writer's thread, outside every lock of the model. A call in flight may still
// run after Unsubscribe returns: a listener must own (or share ownership of) whatever it touches.
class FormNotifier {
 public:
  using Listener = std::function<void(const FormChange&)>;
  int Subscribe(Listener listener);
  void Unsubscribe(int id);
  void Notify(const FormChange& change) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, Listener>> listeners_;
  int next_id_ = 1;
};

// 超级列表框1: the account list. Rows are numbered from 1, row r being slot r.
class AccountList {
 public:
  static constexpr int kColumns = 5;      // 序号, 账号, 密码, (主线), 当前状态
  static constexpr int kStatusColumn = 4;
  // Column 5 may be written and is kept, but no view shows it.
  static constexpr int kStoredColumns = 6;

  struct Row {
    std::array<std::string, kStoredColumns> cells;
    bool checked = false;
  };

  AccountList(const char* name, FormNotifier& notifier) : name_(name), notifier_(notifier) {}

  int RowCount() const;
  // Appends an unchecked row of empty cells and returns its row number.
  int AppendRow();
  void DeleteAllRows();
  // Replaces every row at once with a single notification (a load of 200 rows is one change).
  void ReplaceRows(std::vector<Row> rows);

  // Out-of-range rows or columns are refused with a logged error: reads give false / "".
  bool IsChecked(int row) const;
  bool SetChecked(int row, bool checked);
  void SetAllChecked(bool checked);
  void InvertAll();
  std::string Cell(int row, int column) const;
  bool SetCell(int row, int column, std::string text);
  std::string Status(int row) const { return Cell(row, kStatusColumn); }
  bool SetStatus(int row, std::string text) { return SetCell(row, kStatusColumn, std::move(text)); }

  // The highlighted row, 0 when none.
  int Selected() const;
  void SetSelected(int row);

  std::vector<Row> Snapshot() const;
  const char* name() const { return name_; }

 private:
  bool ValidRow(int row, const char* what) const;  // mutex_ held
  const char* name_;
  FormNotifier& notifier_;
  mutable std::mutex mutex_;
  std::vector<Row> rows_;
  int selected_ = 0;
};

// A drop-down list that cannot be typed into. No item is chosen until the operator picks one.
class Selector {
 public:
  Selector(const char* name, std::vector<std::string> items, FormNotifier& notifier)
      : name_(name), items_(std::move(items)), notifier_(notifier) {}

  const std::vector<std::string>& Items() const { return items_; }
  // The chosen item's text, "" when nothing is chosen.
  std::string Text() const;
  int Index() const { return index_.load(); }  // -1 when nothing is chosen
  bool Select(int index);                        // -1 clears the choice
  bool SelectText(const std::string& text);      // refused unless it is one of the items
  const char* name() const { return name_; }

 private:
  const char* name_;
  const std::vector<std::string> items_;
  FormNotifier& notifier_;
  std::atomic<int> index_{-1};
};

class CheckBox {
 public:
  CheckBox(const char* name, FormNotifier& notifier) : name_(name), notifier_(notifier) {}
  bool Checked() const { return checked_.load(); }
  void SetChecked(bool checked);
  const char* name() const { return name_; }

 private:
  const char* name_;
  FormNotifier& notifier_;
  std::atomic<bool> checked_{false};
};

class EditBox {
 public:
  EditBox(const char* name, FormNotifier& notifier) : name_(name), notifier_(notifier) {}
  std::string Text() const;
  void SetText(std::string text);
  const char* name() const { return name_; }

 private:
  const char* name_;
  FormNotifier& notifier_;
  mutable std::mutex mutex_;
  std::string text_;
};

class FormModel {
 public:
  FormModel();
  FormModel(const FormModel&) = delete;
  FormModel& operator=(const FormModel&) = delete;

  FormNotifier notifier;

  AccountList 超级列表框1{"超级列表框1", notifier};

  Selector 组合框1;   // multi-account actions
  Selector 组合框2;   // ranked arena
  Selector 组合框3;   // territory battle
  Selector 组合框5;   // new-character routines
  Selector 组合框6;   // country of a new character
  Selector 组合框9;   // brotherhood and rewards
  Selector 组合框10;  // key presses
  Selector 组合框11;  // second exchange
  Selector 组合框12;  // family
  Selector 组合框15;  // first exchange

  CheckBox 选择框1{"选择框1", notifier};  // tick every row
  CheckBox 选择框2{"选择框2", notifier};  // mask accounts when loading
  CheckBox 选择框4{"选择框4", notifier};  // territory battle: revive in place without end
  CheckBox 选择框7{"选择框7", notifier};  // create a character after login

  EditBox 编辑框1{"编辑框1", notifier};    // account file path
  EditBox 编辑框2{"编辑框2", notifier};    // game client path
  EditBox 编辑框8{"编辑框8", notifier};    // exchange quantity
  EditBox 编辑框28{"编辑框28", notifier};  // character name base

  std::vector<Selector*> Selectors();
  std::vector<CheckBox*> CheckBoxes();
  std::vector<EditBox*> EditBoxes();
  // The control of that form name; null when the form has none.
  Selector* FindSelector(std::string_view name);
  CheckBox* FindCheckBox(std::string_view name);
  EditBox* FindEditBox(std::string_view name);
};

}  // namespace orvane
