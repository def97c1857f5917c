// Dialog units to pixels, and the application's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ui/qt/ApplicationName.h"
#include "ui/qt/DialogUnits.h"

namespace korvel {
namespace {

// The font's average character width and height set the scale: a horizontal unit is a quarter of
// the width, a vertical one an eighth of the height. The expected rectangle is given as left, top,
// width and height.
struct Conversion {
  int averageCharWidth;
  int charHeight;
  UnitRect place;
  QRect pixels;
};

void PrintTo(const Conversion& c, std::ostream* out) {
  *out << c.averageCharWidth << 'x' << c.charHeight << " font, " << c.place.x << ',' << c.place.y
       << ' ' << c.place.width << 'x' << c.place.height << " units";
}

class DialogUnitConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(DialogUnitConversion, ConvertsEachEdge) {
  const Conversion& c = GetParam();
  EXPECT_EQ(DialogUnits(c.averageCharWidth, c.charHeight).ToPixels(c.place), c.pixels);
}

// Edges are rounded and the size is their difference. With the 7 by 15 font, {1, 1, 2, 3} starts
// at 1.75, so 2, and ends at 3 * 7 / 4 = 5.25, so 5: width 3, where scaling the width alone would
// give 3.5, so 4. The next case starts at unit 3, thus at pixel 5, just where this one ends.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogUnitConversion,
                         ::testing::Values(
                             // The classic 8-point dialog font: 6 by 13 pixels.
                             Conversion{6, 13, {0, 0, 570, 271}, QRect(0, 0, 855, 440)},
                             Conversion{6, 13, {7, 7, 432, 257}, QRect(11, 11, 648, 418)},
                             // Halves round away from zero on each edge, so neighbours stay flush.
                             Conversion{7, 15, {1, 1, 2, 3}, QRect(2, 2, 3, 6)},
                             Conversion{7, 15, {3, 4, 2, 3}, QRect(5, 8, 4, 5)},
                             Conversion{8, 16, {4, 8, 4, 8}, QRect(8, 16, 8, 16)}));

TEST(DialogUnitSize, ScalesBothWays) {
  EXPECT_EQ(DialogUnits(6, 13).ToPixels(235, 55), QSize(353, 89));
}

struct NameCase {
  const char* path;
  const char* name;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.path;
}

class ApplicationName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ApplicationName, IsTheFileNameWithoutExtension) {
  EXPECT_EQ(ApplicationNameFromProgramPath(QString::fromUtf8(GetParam().path)),
            QString::fromUtf8(GetParam().name));
}

// Only the last extension is dropped; a dot in a folder's name or at the start of the file name
// does not begin one.
INSTANTIATE_TEST_SUITE_P(ProgramPaths, ApplicationName,
                         ::testing::Values(NameCase{"/usr/local/bin/korvel", "korvel"},
                                           NameCase{"./korvel", "korvel"},
                                           NameCase{"korvel", "korvel"},
                                           NameCase{"C:/tools/korvel.exe", "korvel"},
                                           NameCase{"/opt/k.v2/korvel", "korvel"},
                                           NameCase{"/opt/korvel.tar.bin", "korvel.tar"},
                                           NameCase{"/home/u/.korvel", ".korvel"}));

// The running program's own file, through a link such as /proc/self/exe; nullptr: no link.
struct OwnFileCase {
  const char* target;
  const char* name;
};

void PrintTo(const OwnFileCase& c, std::ostream* out) {
  *out << (c.target == nullptr ? "(no link)" : c.target);
}

class OwnApplicationNameOf : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(OwnApplicationNameOf, IsItsFileNameWithoutExtension) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("korvel-own-name-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path link = folder / "exe";
  // create_symlink fails when the name is taken, so a link left by an earlier run has to go first.
  std::filesystem::remove(link);
  if (GetParam().target != nullptr) {
    // The target need not exist: the name comes from the link's text, not from the file behind it.
    std::filesystem::create_symlink(GetParam().target, link);
  }
  EXPECT_EQ(OwnApplicationName(link), QString::fromUtf8(GetParam().name));
  std::filesystem::remove_all(folder);
}

// Linux appends " (deleted)" to the target of /proc/self/exe once the running file is unlinked,
// and that must not end up in the name.
INSTANTIATE_TEST_SUITE_P(Links, OwnApplicationNameOf,
                         ::testing::Values(OwnFileCase{"/opt/tools/routes.bin", "routes"},
                                           OwnFileCase{"/usr/bin/korvel2 (deleted)", "korvel2"},
                                           OwnFileCase{nullptr, "korvel"}));

TEST(OwnApplicationName, OfThisProgramIsItsOwnFilesName) {
  EXPECT_EQ(OwnApplicationName(), "korvel_gui_tests");
}

}  // namespace
}  // namespace korvel
