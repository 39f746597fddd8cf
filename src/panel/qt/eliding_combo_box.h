// A drop-down list whose chosen item, when it is wider than the box the form gives it, ends in
// "…" instead of being cut mid-character; hovering shows it whole. The opened list shows every
// item whole.
#pragma once

#include <QComboBox>

namespace orvane {

class ElidingComboBox : public QComboBox {
 public:
  explicit ElidingComboBox(QWidget* parent = nullptr);
  // Whether the chosen item is shown shortened.
  bool Elided() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString ShownText() const;
};

}  // namespace orvane
