// How the dialog's controls follow its size: the log grows, the rest keeps its edges.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/ResizeLayout.h"

namespace korvel {

void PrintTo(const LayoutRect& r, std::ostream* out) {
  *out << '{' << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height << '}';
}

namespace {

// The main dialog's own template, in dialog units: log, OK, Clear, a group box, a field and a
// label in the right column.
constexpr LayoutSize kTemplateSize{570, 271};
const std::vector<LayoutRect> kPlaces = {
    {7, 7, 432, 257},    // 0 the log
    {513, 250, 50, 14},  // 1 OK, level with the log's foot
    {459, 250, 50, 14},  // 2 Clear
    {446, 7, 117, 128},  // 3 group box "Route Manipulation"
    {479, 20, 78, 14},   // 4 Src Ip
    {451, 20, 24, 14},   // 5 its label
    {7, 266, 100, 3},    // 6 a control below the log, left of its right edge
};

struct Case {
  const char* name;
  LayoutSize size;
  std::vector<LayoutRect> expected;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class GrownLayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(GrownLayoutCases, PlaceEveryControl) {
  EXPECT_EQ(GrownLayout(kPlaces, 0, kTemplateSize, GetParam().size), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GrownLayoutCases,
    ::testing::Values(Case{"TemplateSizeKeepsTheTemplate", kTemplateSize, kPlaces},
                      Case{"SmallerCountsAsTheTemplate", {300, 100}, kPlaces},
                      Case{"Wider",
                           {670, 271},
                           {{7, 7, 532, 257},
                            {613, 250, 50, 14},
                            {559, 250, 50, 14},
                            {546, 7, 117, 128},
                            {579, 20, 78, 14},
                            {551, 20, 24, 14},
                            {7, 266, 100, 3}}},
                      Case{"Taller",
                           {570, 331},
                           {{7, 7, 432, 317},
                            {513, 310, 50, 14},
                            {459, 310, 50, 14},
                            {446, 7, 117, 128},
                            {479, 20, 78, 14},
                            {451, 20, 24, 14},
                            {7, 326, 100, 3}}},
                      Case{"WiderAndTallerOnlyOneWay",
                           {600, 200},
                           {{7, 7, 462, 257},
                            {543, 250, 50, 14},
                            {489, 250, 50, 14},
                            {476, 7, 117, 128},
                            {509, 20, 78, 14},
                            {481, 20, 24, 14},
                            {7, 266, 100, 3}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(GrownLayout, AGrowingIndexOutsideTheListMovesNothing) {
  EXPECT_EQ(GrownLayout(kPlaces, kPlaces.size(), kTemplateSize, {900, 900}), kPlaces);
}

}  // namespace
}  // namespace korvel
