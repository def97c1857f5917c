#include "ui/qt/LogListView.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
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

// The selected lines as the primary selection, made into text only when another program pastes
// them: selecting all of a million lines, or dragging over many, costs nothing until then.
class SelectedLinesMimeData : public QMimeData {
 public:
  explicit SelectedLinesMimeData(LogListView& view) : view_(&view) {}

  QStringList formats() const override { return {QStringLiteral("text/plain")}; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType != QLatin1String("text/plain") || view_.isNull()) {
      return QMimeData::retrieveData(mimeType, type);
    }
    return view_->SelectedText();
  }

 private:
  QPointer<LogListView> view_;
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
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &LogListView::OfferAsPrimarySelection);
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

void LogListView::OfferAsPrimarySelection() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection() || !selectionModel()->hasSelection()) {
    return;
  }
  clipboard->setMimeData(new SelectedLinesMimeData(*this), QClipboard::Selection);
}

bool LogListView::IsCutOff(int row) const {
  const QModelIndex index = model_->index(row, 0);
  if (!index.isValid()) {
    return false;
  }
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  const int textRight = option.rect.left() + itemDelegate()->sizeHint(option, index).width();
  return textRight > viewport()->width();
}

QString LogListView::ToolTipFor(int row) const {
  if (!IsCutOff(row)) {
    return QString();
  }
  const QString text = model_->index(row, 0).data().toString();
  // A row that looks like markup is shown as the characters it holds, blanks kept.
  if (Qt::mightBeRichText(text)) {
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
  }
  return text;
}

bool LogListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) {
    return QListView::viewportEvent(event);
  }
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString tip = index.isValid() ? ToolTipFor(index.row()) : QString();
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
  return true;
}

void LogListView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("logMenu"));
  QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &LogListView::CopySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(selectionModel()->hasSelection());
  QAction* selectAll = menu.addAction(QStringLiteral("Select &All"), this, &QListView::selectAll);
  selectAll->setShortcut(QKeySequence::SelectAll);
  selectAll->setEnabled(model_->rowCount() > 0);
  menu.exec(event->globalPos());
  event->accept();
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
