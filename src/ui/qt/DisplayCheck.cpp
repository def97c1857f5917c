#include "ui/qt/DisplayCheck.h"

#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// Qt takes "-platform NAME" (also with two dashes) before QT_QPA_PLATFORM.
std::string_view ChosenPlatform(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-platform" || argument == "--platform") {
      return argv[i + 1];
    }
  }
  return Variable("QT_QPA_PLATFORM");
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

bool ReportMissingDisplay(int argc, char** argv) {
  const DisplaySetting setting{Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"),
                               ChosenPlatform(argc, argv)};
  const std::string sentence =
      MissingDisplaySentence(setting, argc > 0 && argv[0] != nullptr ? argv[0] : "");
  if (sentence.empty()) {
    return false;
  }
  std::fprintf(stderr, "%s\n", sentence.c_str());
  return true;
}

}  // namespace korvel
