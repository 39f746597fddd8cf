// A form, a virtual clock and a runtime, with helpers to lay out the account list.
#pragma once

#include <string>
#include <vector>

#include "frame/runtime.h"
#include "form/form_model.h"
#include "support/virtual_clock.h"

namespace orvane::testing {

struct PanelFixture {
  FormModel form;
  VirtualClock clock;
  Runtime rt{form, clock};

  // Appends `count` rows as a fresh load shows them: number, account, "主线", "未绑定", checked.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      const int row = form.超级列表框1.AppendRow();
      form.超级列表框1.SetCell(row, 0, std::to_string(row));
      form.超级列表框1.SetCell(row, 1, "acct" + std::to_string(row));
      form.超级列表框1.SetCell(row, 3, "主线");
      form.超级列表框1.SetStatus(row, "未绑定");
      form.超级列表框1.SetChecked(row, true);
    }
  }
  void CheckOnly(const std::vector<int>& rows) {
    form.超级列表框1.SetAllChecked(false);
    for (int r : rows) form.超级列表框1.SetChecked(r, true);
  }
  void AddWindows(int count) {
    for (int i = 0; i < count; ++i) rt.tables.SlotWindows.Append(0x400000 + i);
  }
  std::string Status(int row) { return form.超级列表框1.Status(row); }
};

}  // namespace orvane::testing
