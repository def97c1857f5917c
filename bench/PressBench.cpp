// Times a whole "List" press through the Qt view: the click, the table read, the formatting and
// the lines landing in the LogView's model, under the offscreen platform in the network namespace
// it runs in. bench/run-listing-bench.sh runs it after loading the table.
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "BareDump.h"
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
  size_t peakGrowth = 0;
  size_t storage = 0;
  auto pressOnce = [&] {
    clear->click();
    size_t residentBefore = korvel::bench::ResidentBytes();
    korvel::bench::ResetPeakResident();
    list->click();
    QApplication::processEvents();
    lines = log->logModel().rowCount();
    size_t peak = korvel::bench::PeakResidentBytes();
    peakGrowth = peak > residentBefore ? peak - residentBefore : 0;
    storage = log->logModel().Lines().StorageBytes();
  };
  std::vector<double> bare;
  std::vector<double> press;
  // Interleaved, so that a burst of load from elsewhere on the machine hits both alike.
  for (int i = 0; i < runs; ++i) {
    bare.push_back(korvel::bench::TimeRuns(1, [] { korvel::bench::BareRouteDump(); })[0]);
    press.push_back(korvel::bench::TimeRuns(1, pressOnce)[0]);
  }
  double bareMedian = korvel::bench::Median(bare);
  double pressMedian = korvel::bench::Median(press);
  std::printf("bare dump median   %.3f s (%d runs)\n", bareMedian, runs);
  std::printf("whole press median %.3f s (%d runs, %d lines in the LogView)\n", pressMedian, runs,
              lines);
  std::printf("press / bare dump  %.2f\n", korvel::bench::Ratio(pressMedian, bareMedian));
  std::printf("press peak memory  %zu (%.2f x log storage, %.1f bytes per line)\n", peakGrowth,
              korvel::bench::Ratio(double(peakGrowth), double(storage)),
              korvel::bench::Ratio(double(peakGrowth), lines));
  return 0;
}
