#pragma once

#include <string_view>

namespace korvel {

// The program's string table, by the ids its resources have always used.
enum StringId : int {
  kIdsAboutBox = 101,
  kIdsSocketsInitFailed = 103,
};

// The text of a string; empty for an id the table does not hold.
std::string_view LoadStringResource(int id);

}  // namespace korvel
