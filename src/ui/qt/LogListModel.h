#pragma once

#include <QAbstractListModel>
#include <string_view>

#include "routing/LogLines.h"

namespace korvel {

// The log's lines as a list model. The lines stay in their compact UTF-8 storage; a line becomes
// a QString only while the view draws or copies it, so a million lines cost no more than their
// text and an offset each.
class LogListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit LogListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Adds the batch at the end, announced as one insertion.
  void Append(LogLines&& batch);
  void Clear();

  std::string_view Line(int row) const { return lines_[static_cast<size_t>(row)]; }

 private:
  LogLines lines_;
};

}  // namespace korvel
