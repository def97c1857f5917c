#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/windows/WatcherCommandLine.h"

namespace korvel {
namespace {

// Only a line of exactly the watcher's form starts the watcher; anything else is the dialog.
TEST(WatcherCommandLineTest, OnlyTheWatchersOwnFormIsAWatcher) {
  struct Case {
    const char* what;
    std::vector<std::wstring> arguments;
    bool watcher;
    uintptr_t pipe;
    uintptr_t process;
  } cases[] = {
      {"the watcher's line", {L"korvel.exe", L"--route-watcher", L"412", L"96"}, true, 412, 96},
      {"the dialog's line", {L"korvel.exe"}, false, 0, 0},
      {"another flag", {L"korvel.exe", L"--watch", L"412", L"96"}, false, 0, 0},
      {"a handle missing", {L"korvel.exe", L"--route-watcher", L"412"}, false, 0, 0},
      {"one argument more", {L"korvel.exe", L"--route-watcher", L"4", L"8", L"1"}, false, 0, 0},
      {"not a number", {L"korvel.exe", L"--route-watcher", L"0x10", L"8"}, false, 0, 0},
      {"a sign", {L"korvel.exe", L"--route-watcher", L"-4", L"8"}, false, 0, 0},
      {"empty", {L"korvel.exe", L"--route-watcher", L"", L"8"}, false, 0, 0},
      {"too long a number",
       {L"korvel.exe", L"--route-watcher", L"12345678901234567890", L"8"},
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    const std::optional<WatcherHandles> parsed = ParseWatcherArguments(c.arguments);
    ASSERT_EQ(parsed.has_value(), c.watcher) << c.what;
    if (parsed) {
      EXPECT_EQ(parsed->pipe, c.pipe) << c.what;
      EXPECT_EQ(parsed->process, c.process) << c.what;
    }
  }
}

TEST(WatcherCommandLineTest, TheLineItWritesQuotesTheProgramAndNamesBothHandles) {
  EXPECT_EQ(WatcherCommandLine(L"C:\\Program Files\\Korvel\\korvel.exe", {412, 96}),
            L"\"C:\\Program Files\\Korvel\\korvel.exe\" --route-watcher 412 96");
}

}  // namespace
}  // namespace korvel
