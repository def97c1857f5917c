#pragma once

#include <string>
#include <string_view>

namespace korvel {

// What decides whether Qt will find a display: the display variables and the platform chosen by
// QT_QPA_PLATFORM (empty when none is chosen). The program passes the toolkit no arguments, so
// none can choose one.
struct DisplaySetting {
  std::string_view display;
  std::string_view waylandDisplay;
  std::string_view platform;
};

// The one sentence that says there is no display and how to go on, naming the program as it was
// started; empty when the chosen platform needs no display (offscreen, for one) or has one.
std::string MissingDisplaySentence(const DisplaySetting& setting, std::string_view program);

// Prints that sentence to standard error when it applies, before the toolkit would fail with its
// own message, and then answers true: the program should end. program is the command as it was
// started (argv[0]), for the hint.
bool ReportMissingDisplay(std::string_view program);

}  // namespace korvel
