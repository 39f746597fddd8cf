// The Qt view's copy of the account list. Workers write the form model from their threads; this
// copy changes only on the window thread, from a snapshot, so the view never reads a cell that is
// being written.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "form/form_model.h"

namespace orvane {

class AccountTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit AccountTableModel(AccountList& list, QObject* parent = nullptr);

  // Takes a snapshot of the list and tells the view what changed.
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  AccountList& list_;
  std::vector<AccountList::Row> rows_;
};

}  // namespace orvane
