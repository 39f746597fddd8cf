#include "panel/qt/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <thread>

#include "frame/stops.h"
#include "panel/account_file.h"
#include "panel/qt/eliding_combo_box.h"
#include "tasks/task_buttons.h"
#include "../panel_test_support.h"
#include "qt_test_support.h"
#include "support/panel_fixture.h"

namespace orvane {
namespace {

using testing::InFolder;
using testing::PanelFixture;
using testing::TempFolder;

QString Q(const char* s) { return QString::fromUtf8(s); }

// Typed text as an input method delivers it (QTest's key clicks know only Latin-1).
void Type(QWidget* widget, const char* utf8) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, Q(utf8));
  QApplication::sendEvent(widget, &press);
}

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : in_folder(folder.path()) { testing::OffscreenApp(); }

  MainWindow& Window() {
    if (!window) {
      window = std::make_unique<MainWindow>(p.rt, "/opt/orvane", hooks, nullptr);
      window->show();
      QCoreApplication::processEvents();
    }
    return *window;
  }
  template <typename T = QWidget>
  T* Control(const char* name) {
    T* control = Window().findChild<T*>(Q(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  QTreeView* List() { return Control<QTreeView>("超级列表框1"); }
  QString Shown(int row, int column) {
    return List()->model()->index(row - 1, column).data().toString();
  }
  void Click(const char* name) { QTest::mouseClick(Control<QWidget>(name), Qt::LeftButton); }

  TempFolder folder;
  InFolder in_folder;
  PanelFixture p;
  PanelHooks hooks;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, EveryControlHasItsNameCaptionAndPlace) {
  MainWindow& w = Window();
  EXPECT_EQ(w.windowTitle(), Q("OrvaneV1.0"));
  EXPECT_EQ(w.size(), QSize(319, 641));
  EXPECT_EQ(w.pos(), QPoint(50, 50));

  const struct {
    const char* name;
    const char* caption;  // buttons and labels
    int x, y;
    bool on_tab;
  } controls[] = {
      {"超级列表框1", nullptr, 4, 25, false},   {"选择框1", nullptr, 257, 302, false},
      {"标签2", "全选", 223, 301, false},        {"按钮8", "反选", 280, 294, false},
      {"选择框2", nullptr, 250, 3, false},       {"按钮_输入账号", "输入账号", 488, 416, false},
      {"按钮1", "账密路径", 4, 379, false},      {"编辑框1", nullptr, 72, 379, false},
      {"按钮3", "游戏路径", 4, 412, false},      {"编辑框2", nullptr, 72, 414, false},
      {"一键登录", "一键登录", 10, 259, false},  {"停止登录", "停止登录", 3, 588, false},
      {"全部停止", "停止", 17, 300, false},      {"按钮2", "关所有游戏", 0, 440, false},
      {"开标题序号", "开标题序号", 232, 328, false},
      {"按钮_开始游戏", "开始执行", 132, 259, false},
      {"组合框1", nullptr, 198, 261, false},     {"枪王", "枪王", 88, 323, false},
      {"组合框3", nullptr, 135, 323, false},     {"选择框4", nullptr, 136, 351, false},
      {"段位1", "段位", 89, 296, false},         {"组合框2", nullptr, 136, 297, false},
      {"键2", "按", 8, 352, false},              {"组合框10", nullptr, 48, 355, false},
      {"按钮_功能1", "砸车", 160, 408, false},   {"组合框12", nullptr, 208, 408, false},
      {"按钮_功能", "功能", 160, 440, false},    {"组合框9", nullptr, 208, 440, false},
      {"选择框7", nullptr, 73, 274, false},      {"测试", "测试", 464, 404, false},
      {"选择夹1", nullptr, 0, 472, false},       {"选择框3", nullptr, 320, 472, false},
      {"一阶装改", "执行", 0, 25, true},         {"组合框15", nullptr, 35, 25, true},
      {"编辑框8", nullptr, 0, 48, true},         {"起号", "起号", 2, 28, true},
      {"组合框5", nullptr, 37, 29, true},        {"组合框6", nullptr, 36, 56, true},
      {"编辑框28", nullptr, 2, 56, true},        {"装改", "装改", 8, 32, true},
      {"组合框11", nullptr, 48, 32, true},
  };
  auto* tabs = Control<QTabWidget>("选择夹1");
  for (const auto& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* control = Control<QWidget>(c.name);
    if (!control) continue;
    const QPoint place = c.on_tab ? control->mapTo(tabs, QPoint(0, 0)) : control->pos();
    EXPECT_EQ(place, QPoint(c.x, c.y));
    if (!c.caption) continue;
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_EQ(button->text(), Q(c.caption));
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), Q(c.caption));
    } else {
      ADD_FAILURE() << "no caption on this kind of control";
    }
  }
  EXPECT_EQ(List()->size(), QSize(333, 229));
  EXPECT_EQ(tabs->size(), QSize(314, 120));
  ASSERT_EQ(tabs->count(), 4);
  const struct {
    const char* control;
    int tab;
  } pages[] = {{"一阶装改", 0}, {"组合框15", 0}, {"编辑框8", 0}, {"起号", 1},   {"组合框5", 1},
               {"组合框6", 1},  {"编辑框28", 1}, {"按钮_tab索人1", 2}, {"装改", 3}, {"组合框11", 3}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i), QString::number(i + 1));
  for (const auto& page : pages) {
    EXPECT_TRUE(tabs->widget(page.tab)->isAncestorOf(Control<QWidget>(page.control))) << page.control;
  }
}

TEST_F(MainWindowTest, SelectorsListTheirItemsInOrderAndStartWithNoneChosen) {
  Window();
  for (Selector* selector : p.form.Selectors()) {
    SCOPED_TRACE(selector->name());
    auto* combo = Control<QComboBox>(selector->name());
    if (!combo) continue;
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentIndex(), -1);
    ASSERT_EQ(combo->count(), static_cast<int>(selector->Items().size()));
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_EQ(combo->itemText(i).toStdString(), selector->Items()[i]);
    }
  }
  EXPECT_EQ(Control<QComboBox>("组合框3")->itemText(0), Q("到图腾"));

  // A chosen item too wide for its box is shortened, not cut; a short one is shown as it is.
  auto* arena = Control<ElidingComboBox>("组合框2");
  p.form.组合框2.SelectText("会自动继续报名剩下所有场次");
  Window().Refresh();
  EXPECT_TRUE(arena->Elided());
  EXPECT_EQ(arena->currentText(), Q("会自动继续报名剩下所有场次"));
  p.form.组合框2.SelectText("初级场");
  Window().Refresh();
  EXPECT_FALSE(arena->Elided());
}

TEST_F(MainWindowTest, ElevenTooltipsCarryTheirTexts) {
  const struct {
    const char* control;
    const char* tip;
  } tips[] = {
      {"一键登录", "点了就不要动鼠标，看状态栏等到出现：游戏已登录"},
      {"选择框2", "隐藏账密，一键登录之前设置"},
      {"选择框7", "一键创号"},
      {"编辑框8", "换多少数量写在这"},
      {"编辑框28", "角色取名"},
      {"开标题序号", "游戏标题显示数字"},
      {"选择框1", "全部打对钩"},
      {"选择框3", "使用自设按键"},
      {"按钮_tab索人1", "辅助按键只按1和2，识无敌技能按7和8"},
      {"枪王", "有无敌就无限占领"},
      {"选择框4", "无限原地"},
  };
  for (const auto& t : tips) {
    if (QWidget* control = Control<QWidget>(t.control)) {
      EXPECT_EQ(control->toolTip(), Q(t.tip)) << t.control;
    }
  }
  int with_tips = 0;
  for (QWidget* widget : Window().findChildren<QWidget*>()) with_tips += !widget->toolTip().isEmpty();
  EXPECT_EQ(with_tips, 11);
}

TEST_F(MainWindowTest, ListShowsFiveColumnsWithTheirHeadersAndWidths) {
  Window();
  const char* headers[] = {"序号", "账号", "密码", "", "当前状态(注意执行到哪一步)"};
  const int widths[] = {36, 37, 37, 1, 195};
  ASSERT_EQ(List()->model()->columnCount(), 5);
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(List()->model()->headerData(c, Qt::Horizontal).toString(), Q(headers[c]));
    EXPECT_EQ(List()->header()->sectionSize(c), widths[c]);
  }
}

TEST_F(MainWindowTest, WorkerWritesReachTheViewOnTheTimerAndNeverStallIt) {
  p.AddRows(200);
  Window();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int round = 0; round < 200; ++round) {
      for (int r = 1; r <= 200; ++r) p.form.超级列表框1.SetStatus(r, "第" + std::to_string(round) + "步");
    }
    p.form.超级列表框1.SetCell(7, 5, "unseen");
    done = true;
  });
  // The window thread keeps handling events while the storm goes on.
  int passes = 0;
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ++passes;
  } while (!done);
  worker.join();
  // The refresh timer brings the view up to date; nothing here calls Refresh.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(200, 4) == Q("第199步"); }, 10'000));
  EXPECT_EQ(Shown(1, 4), Q("第199步"));
  EXPECT_EQ(Shown(200, 4), Q("第199步"));
  EXPECT_EQ(Shown(200, 0), Q("200"));
  EXPECT_EQ(List()->model()->rowCount(), 200);
  EXPECT_GT(passes, 0);
}

TEST_F(MainWindowTest, ClickingARowTogglesItAndClickingBelowTheRowsUnchecksAll) {
  p.AddRows(3);
  Window().Refresh();
  AccountList& list = p.form.超级列表框1;
  auto click_row = [&](int row) {
    const QRect rect = List()->visualRect(List()->model()->index(row - 1, 4));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
  };
  click_row(2);
  EXPECT_FALSE(list.IsChecked(2));
  EXPECT_EQ(list.Selected(), 2);
  // On the row's own check box: one toggle, not two.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                    List()->visualRect(List()->model()->index(1, 0)).topLeft() + QPoint(6, 6));
  EXPECT_TRUE(list.IsChecked(2));
  click_row(2);
  EXPECT_FALSE(list.IsChecked(2));
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                    QPoint(50, List()->viewport()->height() - 5));
  EXPECT_EQ(list.Selected(), 0);
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(list.IsChecked(r)) << r;
  Window().Refresh();
  EXPECT_EQ(List()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(MainWindowTest, SelectAllTwiceUnchecksAndInvertFlips) {
  p.AddRows(3);
  p.CheckOnly({2});
  Window();
  Click("选择框1");
  EXPECT_TRUE(p.form.选择框1.Checked());
  for (int r = 1; r <= 3; ++r) EXPECT_TRUE(p.form.超级列表框1.IsChecked(r));
  Click("选择框1");
  for (int r = 1; r <= 3; ++r) EXPECT_FALSE(p.form.超级列表框1.IsChecked(r));
  p.CheckOnly({1});
  Click("按钮8");
  EXPECT_FALSE(p.form.超级列表框1.IsChecked(1));
  EXPECT_TRUE(p.form.超级列表框1.IsChecked(3));
}

TEST_F(MainWindowTest, OperatorChoicesGoIntoTheModelAndModelChangesComeBack) {
  Window();
  auto* combo = Control<QComboBox>("组合框3");
  emit combo->activated(2);
  EXPECT_EQ(p.form.组合框3.Text(), "占领");
  Type(Control<QLineEdit>("编辑框2"), "/opt/征途");
  EXPECT_EQ(p.form.编辑框2.Text(), "/opt/征途");
  Click("选择框2");
  EXPECT_TRUE(p.form.选择框2.Checked());

  // Written elsewhere (another thread, a handler): shown after the next refresh.
  std::thread([&] {
    p.form.组合框10.SelectText("F1到F7");
    p.form.编辑框28.SetText("飞龙");
    p.form.选择框7.SetChecked(true);
  }).join();
  Window().Refresh();
  EXPECT_EQ(Control<QComboBox>("组合框10")->currentText(), Q("F1到F7"));
  EXPECT_EQ(Control<QLineEdit>("编辑框28")->text(), Q("飞龙"));
  EXPECT_TRUE(Control<QCheckBox>("选择框7")->isChecked());
}

TEST_F(MainWindowTest, EveryTaskButtonRunsItsStartLoop) {
  p.AddRows(1);
  p.AddWindows(1);
  Window();
  for (const TaskButton& task : TaskButtons()) {
    SCOPED_TRACE(task.name);
    auto* button = Control<QPushButton>(task.name);
    if (!button) continue;
    EXPECT_EQ(button->text(), Q(task.caption));
    p.form.超级列表框1.SetStatus(1, "未绑定");
    Click(task.name);
    const std::string expected = task.marking.kind == Marking::SlotStarted ? "开始运行" : task.marking.text;
    EXPECT_EQ(p.Status(1), expected);
    EXPECT_EQ(HandleList(p.rt, task.list).Count(), 1);
  }
}

TEST_F(MainWindowTest, StopButtonsAndHookedButtonsCallTheirOperations) {
  p.AddRows(2);
  std::vector<std::string> called;
  hooks.one_click_login = [&](Runtime&) { called.push_back("login"); };
  hooks.number_titles = [&](Runtime&) { called.push_back("titles"); };
  // close_games left empty: the button only logs.
  Window();
  Click("一键登录");
  Click("开标题序号");
  Click("按钮2");
  EXPECT_EQ(called, (std::vector<std::string>{"login", "titles"}));

  Click("停止登录");
  EXPECT_EQ(p.Status(1), kStopLoginText);
  Click("全部停止");
  p.rt.WaitForBackground();
  EXPECT_EQ(p.Status(1), "停止");
  EXPECT_EQ(p.rt.tables.SlotStatus.Get(2), "停止");
}

TEST_F(MainWindowTest, AccountButtonLoadsAndPickersFillTheirBoxes) {
  const std::string accounts = folder.Write("账号.txt", "a=1\r\nb=2\r\n");
  std::optional<std::string> answer = accounts;
  window = std::make_unique<MainWindow>(p.rt, "/opt/orvane", hooks, nullptr,
                                        [&](const FileDialogRequest&) { return answer; });
  Click("按钮1");
  EXPECT_EQ(p.form.编辑框1.Text(), accounts);
  Click("按钮_输入账号");
  EXPECT_EQ(Shown(2, 1), Q("b"));
  EXPECT_EQ(Shown(2, 2), Q("******"));
  answer.reset();
  Click("按钮3");
  EXPECT_EQ(p.form.编辑框2.Text(), "");
}

TEST_F(MainWindowTest, SettingsAreLoadedAtCreationAndSavedWhenTheWindowGoes) {
  folder.Write("账密.ini", "/home/操作员/账号.txt");
  Window();
  EXPECT_EQ(Control<QLineEdit>("编辑框1")->text(), Q("/home/操作员/账号.txt"));
  Type(Control<QLineEdit>("编辑框28"), "飞龙");
  window.reset();
  EXPECT_EQ(folder.Read("角色取名.ini"), "飞龙");
  EXPECT_EQ(folder.Read("账密.ini"), "/home/操作员/账号.txt");
}

}  // namespace
}  // namespace orvane
