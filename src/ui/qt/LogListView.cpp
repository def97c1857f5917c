#include "ui/qt/LogListView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/qt/LogListModel.h"

namespace korvel {

namespace {

using RowRange = std::pair<int, int>;  // first and last row, both included

// The selection as sorted, disjoint row ranges: one range per selected block whatever the
// number of rows in it, so selecting everything and copying stays linear in the lines copied.
std::vector<RowRange> SelectedRowRanges(const QItemSelection& selection) {
  std::vector<RowRange> ranges;
  ranges.reserve(static_cast<size_t>(selection.size()));
  for (const QItemSelectionRange& range : selection) {
    ranges.emplace_back(range.top(), range.bottom());
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<RowRange> merged;
  for (const RowRange& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// Draws the rows as the toolkit does, at the height the view asks for.
class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  explicit FixedRowHeightDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

  void SetRowHeight(int pixels) { rowHeight_ = pixels; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (rowHeight_ > 0) {
      size.setHeight(rowHeight_);
    }
    return size;
  }

 private:
  int rowHeight_ = 0;
};

}  // namespace

LogListView::LogListView(QWidget* parent) : QListView(parent), model_(new LogListModel(this)) {
  setItemDelegate(new FixedRowHeightDelegate(this));
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString LogListView::SelectedText() const {
  QByteArray text;
  bool first = true;
  for (const RowRange& range : SelectedRowRanges(selectionModel()->selection())) {
    for (int row = range.first; row <= range.second; ++row) {
      if (!first) {
        text.append('\n');
      }
      first = false;
      const std::string_view line = model_->Line(row);
      text.append(line.data(), static_cast<qsizetype>(line.size()));
    }
  }
  return QString::fromUtf8(text);
}

void LogListView::CopySelection() {
  QGuiApplication::clipboard()->setText(SelectedText());
}

void LogListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

void LogListView::SetRowHeight(int pixels) {
  static_cast<FixedRowHeightDelegate*>(itemDelegate())->SetRowHeight(pixels);
  // Rows of one size are measured once; this makes the view measure them again.
  scheduleDelayedItemsLayout();
}

// The lines never scroll sideways: what does not fit is cut off at the right edge.
void LogListView::updateGeometries() {
  QListView::updateGeometries();
  horizontalScrollBar()->setRange(0, 0);
}

}  // namespace korvel
