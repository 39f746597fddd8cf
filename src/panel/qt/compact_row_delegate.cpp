#include "panel/qt/compact_row_delegate.h"

#include <QApplication>
#include <QPainter>

namespace orvane {

void CompactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

  QRect area = opt.rect.adjusted(kMargin, 0, -kMargin, 0);
  if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
    QStyleOptionViewItem check = opt;
    check.rect = QRect(area.left(), area.top() + (area.height() - kCheckSize) / 2, kCheckSize, kCheckSize);
    check.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off);
    check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    area.setLeft(area.left() + kCheckSize + kMargin);
  }
  const bool selected = opt.state & QStyle::State_Selected;
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, area.width()));
  painter->restore();
}

}  // namespace orvane
