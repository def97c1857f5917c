#pragma once

#include <QListView>

namespace korvel {

class LogListModel;

// The log's list: every line one row of the same height, a vertical scroll bar only (long lines
// are cut off at the right edge), several lines selectable, and Ctrl+C copying every selected
// line.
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

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;

 private:
  LogListModel* model_;
};

}  // namespace korvel
