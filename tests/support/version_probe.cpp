// Prints the product version that the program reads from its own file, as the caption shows it.
// The ELF tests run copies of this program with the record removed, cut short or changed.
#include <cstdio>

#include "app/ProductVersion.h"
#include "platform/linux/image/LinuxProgramImage.h"

int main() {
  korvel::linux_platform::LinuxProgramImage image;
  std::puts(korvel::GetProductVersion(&image).c_str());
  return 0;
}
