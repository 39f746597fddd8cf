// Paints the account list's cells with one-pixel margins and a 13-pixel check box, so the form's
// narrow columns (36 and 37 pixels) still show "200" beside its box and the whole "******".
#pragma once

#include <QStyledItemDelegate>

namespace orvane {

class CompactRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kMargin = 1;
  static constexpr int kCheckSize = 13;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace orvane
