// Times a whole "List" press through the Qt view: the click, the table read, the formatting and
// the lines landing in the LogView's model, under the offscreen platform in the network namespace
// it runs in. bench/run-listing-bench.sh runs it after loading the table.
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "BenchTiming.h"
#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "platform/linux/LinuxIpHelper.h"
#include "ui/qt/KorvelDialog.h"
#include "ui/qt/LogListModel.h"
#include "ui/qt/LogListView.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;

  korvel::linux_platform::LinuxIpHelper platform;
  korvel::AdapterList adapters(platform);
  korvel::CKorvelDlg logic(adapters);
  korvel::KorvelDialog view(logic);
  korvel::DialogSession session(logic, view);
  view.show();
  QApplication::processEvents();

  auto* list = view.findChild<QPushButton*>(QStringLiteral("ctl1006"));
  auto* clear = view.findChild<QPushButton*>(QStringLiteral("ctl1008"));
  auto* log = view.findChild<korvel::LogListView*>();
  if (list == nullptr || clear == nullptr || log == nullptr) {
    std::fprintf(stderr, "the dialog has no List or Clear button or no LogView\n");
    return 1;
  }

  int lines = 0;
  size_t residentBefore = korvel::bench::ResidentBytes();
  size_t residentGrowth = 0;
  auto press = korvel::bench::TimeRuns(runs, [&] {
    clear->click();
    residentBefore = korvel::bench::ResidentBytes();
    list->click();
    QApplication::processEvents();
    lines = log->logModel().rowCount();
    residentGrowth = korvel::bench::ResidentBytes() - residentBefore;
  });
  std::printf("whole press median %.3f s (%d runs, %d lines in the LogView)\n",
              korvel::bench::Median(press), runs, lines);
  std::printf("resident growth    %.1f bytes per line\n",
              lines > 0 ? double(residentGrowth) / lines : 0.0);
  return 0;
}
