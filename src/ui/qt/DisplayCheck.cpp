#include "ui/qt/DisplayCheck.h"

#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// The platforms that draw on a display: X11 and Wayland, or Qt's own choice between them. A list
// ("wayland;xcb") or options ("xcb:...") start with the first platform's name.
bool NeedsDisplay(std::string_view platform) {
  return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

}  // namespace

std::string MissingDisplaySentence(const DisplaySetting& setting, std::string_view program) {
  if (!NeedsDisplay(setting.platform) || !setting.display.empty() ||
      !setting.waylandDisplay.empty()) {
    return {};
  }
  std::string sentence =
      "Korvel is a desktop program and there is no display here: run it in a desktop session, "
      "over ssh -X, or under a virtual X server (xvfb-run -a ";
  sentence += program.empty() ? std::string_view("korvel") : program;
  sentence += ").";
  return sentence;
}

bool ReportMissingDisplay(std::string_view program) {
  const DisplaySetting setting{Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                               Variable("QT_QPA_PLATFORM")};
  const std::string sentence = MissingDisplaySentence(setting, program);
  if (sentence.empty()) {
    return false;
  }
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return true;
}

}  // namespace korvel
