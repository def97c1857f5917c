#pragma once

#include <QListView>

namespace korvel {

class LogListModel;

// The log's list: every line one row of the same height, a vertical scroll bar only (long lines
// are cut off at the right edge), several lines selectable, and Ctrl+C copying every selected
// line. A row cut off at the right edge shows whole in a tooltip; the context menu copies and
// selects all; where the desktop has a primary selection, the selected lines are offered there.
class LogListView : public QListView {
  Q_OBJECT

 public:
  explicit LogListView(QWidget* parent = nullptr);

  LogListModel& logModel() { return *model_; }

  // The selected lines in row order, each on its own text line, on the clipboard.
  void CopySelection();

  // The selected lines in row order, joined by line feeds.
  QString SelectedText() const;

  // Every row this many pixels high, whatever the font; 0 lets the font decide.
  void SetRowHeight(int pixels);

  // Does the row's text run past the right edge of the log? Measures that row alone.
  bool IsCutOff(int row) const;

  // What a pointer resting on the row shows: the whole row when it is cut off, else nothing.
  QString ToolTipFor(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OfferAsPrimarySelection();

  LogListModel* model_;
};

}  // namespace korvel
