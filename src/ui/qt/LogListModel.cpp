/*
 * Serves stored UTF-8 log lines to a view as rows, making a QString only when data() is asked for
 * one, and brackets each change in the visible rows with the model's begin and end calls so that
 * attached views stay in step.
 */
#include "ui/qt/LogListModel.h"

#include <climits>
#include <utility>

namespace korvel {

namespace {

// The view counts rows in int; lines beyond that are kept but cannot be shown.
int ShownRows(size_t lines) {
  return lines > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(lines);
}

}  // namespace

LogListModel::LogListModel(QObject* parent) : QAbstractListModel(parent) {}

int LogListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : ShownRows(lines_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) {
    return QVariant();
  }
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
    return QVariant();
  }
  const std::string_view line = Line(index.row());
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

Qt::ItemFlags LogListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void LogListModel::Append(LogLines&& batch) {
  const int first = rowCount();
  // With 3 lines held and a batch of 2, first is 3 and last is 4.
  const int last = ShownRows(lines_.size() + batch.size()) - 1;
  if (batch.empty()) {
    return;
  }
  // Once INT_MAX rows show, last is INT_MAX - 1 and first is INT_MAX: no row appears, so the lines
  // are stored without an announcement.
  if (last < first) {
    lines_.Append(batch);
    return;
  }
  beginInsertRows(QModelIndex(), first, last);
  if (lines_.empty()) {
    lines_ = std::move(batch);
  } else {
    lines_.Append(batch);
  }
  endInsertRows();
}

void LogListModel::Clear() {
  // Clearing an empty log skips the reset, which would make views drop their selection and current
  // row.
  if (lines_.empty()) {
    return;
  }
  beginResetModel();
  lines_.Clear();
  endResetModel();
}

}  // namespace korvel
