/*
 * Checks both directions of the watcher's command line: ParseWatcherArguments turns split
 * arguments into a pipe and a process handle, or into nothing, and WatcherCommandLine builds the
 * text from such a pair. Each direction is held against literal values, not against the other, so
 * an error made alike in both would still show. Both take an optional flag, which lets one format
 * serve two separate steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/windows/WatcherCommandLine.h"

namespace korvel {
namespace {

// Only a line of exactly the watcher's form starts the watcher; anything else is the dialog.
TEST(WatcherCommandLineTest, OnlyTheWatchersOwnFormIsAWatcher) {
  // The zeros in refused cases are fillers, since handles are compared only when parsing succeeds.
  // The 20-digit number would still fit in 64 unsigned bits, so its refusal does not depend on
  // overflowing that width.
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
  // The path holds a space; without the quotes, splitting the line would end the program name at
  // "C:\Program" and shift the arguments after it.
  EXPECT_EQ(WatcherCommandLine(L"C:\\Program Files\\Korvel\\korvel.exe", {412, 96}),
            L"\"C:\\Program Files\\Korvel\\korvel.exe\" --route-watcher 412 96");
}

// The launching step's line and the watcher's are told apart by their flags.
TEST(WatcherCommandLineTest, TheLaunchingStepHasALineOfItsOwn) {
  const std::vector<std::wstring> launch = {L"korvel-watcher.exe", kLaunchFlag, L"412", L"96"};
  // The same list is refused under the default flag and accepted under kLaunchFlag, so the flag
  // alone decides.
  EXPECT_FALSE(ParseWatcherArguments(launch).has_value());
  const std::optional<WatcherHandles> parsed = ParseWatcherArguments(launch, kLaunchFlag);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->pipe, 412u);
  EXPECT_EQ(parsed->process, 96u);
  EXPECT_FALSE(
      ParseWatcherArguments({L"korvel-watcher.exe", kWatcherFlag, L"412", L"96"}, kLaunchFlag)
          .has_value());
  // Even a name without spaces is quoted, and the literal pins the spelling of kLaunchFlag.
  EXPECT_EQ(WatcherCommandLine(L"w.exe", {4, 8}, kLaunchFlag),
            L"\"w.exe\" --launch-route-watcher 4 8");
}

}  // namespace
}  // namespace korvel
