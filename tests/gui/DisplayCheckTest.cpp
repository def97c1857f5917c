// The sentence that replaces the toolkit's error when there is no display to open.
#include <gtest/gtest.h>

#include <string>

#include "ui/qt/DisplayCheck.h"

namespace korvel {
namespace {

// The setting holds the X11 display, the Wayland display and the forced Qt platform, in that
// order; an empty text means not set. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct DisplayCase {
  const char* name;
  DisplaySetting setting;
  bool says;
};

class MissingDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MissingDisplay, SpeaksOnlyWhenThePlatformNeedsADisplayAndHasNone) {
  const DisplayCase& c = GetParam();
  const std::string sentence = MissingDisplaySentence(c.setting, "build/src/ui/qt/korvel");
  if (c.says) {
    EXPECT_EQ(sentence,
              "Korvel is a desktop program and there is no display here: run it in a desktop "
              "session, over ssh -X, or under a virtual X server (xvfb-run -a "
              "build/src/ui/qt/korvel).");
  } else {
    // An empty sentence means there is nothing to report.
    EXPECT_EQ(sentence, "");
  }
}

// With no platform forced, either display will do. A forced platform may be a list, or carry
// options after a colon as in "vnc:size=800x600"; offscreen, minimal and vnc need no display.
INSTANTIATE_TEST_SUITE_P(
    Settings, MissingDisplay,
    ::testing::Values(DisplayCase{"NothingAtAll", {"", "", ""}, true},
                      DisplayCase{"X11Display", {":0", "", ""}, false},
                      DisplayCase{"WaylandDisplay", {"", "wayland-0", ""}, false},
                      DisplayCase{"ForcedXcbWithoutDisplay", {"", "", "xcb"}, true},
                      DisplayCase{"ForcedWaylandListWithoutDisplay", {"", "", "wayland;xcb"}, true},
                      DisplayCase{"ForcedXcbWithDisplay", {"localhost:10.0", "", "xcb"}, false},
                      DisplayCase{"Offscreen", {"", "", "offscreen"}, false},
                      DisplayCase{"Minimal", {"", "", "minimal"}, false},
                      DisplayCase{"VncServer", {"", "", "vnc:size=800x600"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised tests are registered under "Settings/MissingDisplay", so this plain test can
// share their name.
TEST(MissingDisplay, NamesKorvelWhenTheProgramPathIsUnknown) {
  EXPECT_NE(MissingDisplaySentence({"", "", ""}, "").find("(xvfb-run -a korvel)."),
            std::string::npos);
}

}  // namespace
}  // namespace korvel
