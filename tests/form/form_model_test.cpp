#include <gtest/gtest.h>

#include "form/form_model.h"

namespace orvane {
namespace {

TEST(FormModel, SelectorsStartWithNothingChosenAndTakeOnlyTheirItems) {
  FormModel form;
  for (Selector* s : form.Selectors()) {
    EXPECT_EQ(s->Text(), "") << s->name();
    EXPECT_EQ(s->Index(), -1) << s->name();
  }
  EXPECT_EQ(form.组合框10.Items(),
            (std::vector<std::string>{"1键", "2键", "无限按A", "F1键", "F2键", "F3键", "F1到F7"}));
  EXPECT_EQ(form.组合框1.Items().size(), 18u);
  EXPECT_TRUE(form.组合框3.SelectText("占领"));
  EXPECT_EQ(form.组合框3.Text(), "占领");
  EXPECT_FALSE(form.组合框3.SelectText("不存在"));
  EXPECT_FALSE(form.组合框3.Select(4));
  EXPECT_EQ(form.组合框3.Text(), "占领");
}

TEST(FormModel, ListKeepsAHiddenSixthColumnAndRefusesOthers) {
  FormModel form;
  AccountList& list = form.超级列表框1;
  int notified = 0;
  form.notifier.Subscribe([&](const FormChange&) { ++notified; });
  const int row = list.AppendRow();
  EXPECT_TRUE(list.SetCell(row, 5, "hidden"));
  EXPECT_EQ(list.Cell(row, 5), "hidden");
  EXPECT_FALSE(list.SetCell(row, 6, "x"));
  EXPECT_FALSE(list.SetCell(row, -1, "x"));
  EXPECT_FALSE(list.SetCell(2, 4, "x"));
  EXPECT_FALSE(list.IsChecked(0));
  EXPECT_EQ(list.Cell(2, 0), "");
  EXPECT_EQ(notified, 2);  // the row and the one accepted cell
}

TEST(FormModel, CheckStatesInvertAndSetAll) {
  FormModel form;
  AccountList& list = form.超级列表框1;
  for (int i = 0; i < 3; ++i) list.AppendRow();
  list.SetChecked(2, true);
  list.InvertAll();
  EXPECT_TRUE(list.IsChecked(1));
  EXPECT_FALSE(list.IsChecked(2));
  EXPECT_TRUE(list.IsChecked(3));
  list.SetAllChecked(false);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(list.IsChecked(r));
}

}  // namespace
}  // namespace orvane
