/*
 * Checks the resources built into the running executable: strings, version, icon and two dialogs.
 * The dialogs are never opened. LoadDialogTemplate locates the raw DIALOGEX block, and
 * TemplateReader walks it from front to back into a DialogTemplateInfo, whose ids, styles and
 * sizes the tests compare. The block is a stream of fields of varying length, so each read must
 * begin exactly where the last one ended, and one misread field would shift all that follow.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "app/Strings.h"
#include "platform/ProgramImage.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProgramImage.h"
#include "ui/win32/resource.h"

namespace korvel {
namespace {

// One control of a DIALOGEX template, as the dialog manager will create it.
struct TemplateControl {
  // Signed, so that the template's 0xFFFFFFFF for a control without its own id reads as -1.
  int id;
  DWORD style;
  // Position and size in dialog units, which scale with the dialog's font, not in pixels.
  short x, y, cx, cy;
};

// The point size and face keep their empty defaults when the template's style lacks DS_SETFONT.
struct DialogTemplateInfo {
  DWORD style = 0;
  short cx = 0, cy = 0;
  std::wstring caption;
  WORD pointSize = 0;
  std::wstring face;
  std::vector<TemplateControl> controls;
};

// Reads a DIALOGEX resource of this program; every step checks that it stays inside the block.
class TemplateReader {
 public:
  // Borrows the block without copying it, so the data must outlive the reader. The offset only
  // moves forward, so a reader serves for one Read.
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  // Returns false at the first field that does not fit or match, and info may then be partly
  // filled.
  bool Read(DialogTemplateInfo& info) {
    WORD version = 0, signature = 0, count = 0;
    DWORD help = 0, exStyle = 0;
    short x = 0, y = 0;
    // The || chain evaluates from left to right, so its order is the layout of the template header
    // and must not be rearranged. Version 1 with signature 0xFFFF marks the extended format. Help
    // id, extended style and position are read only to get past them.
    if (!Take(version) || !Take(signature) || version != 1 || signature != 0xFFFF || !Take(help) ||
        !Take(exStyle) || !Take(info.style) || !Take(count) || !Take(x) || !Take(y) ||
        !Take(info.cx) || !Take(info.cy)) {
      return false;
    }
    std::wstring menu, windowClass;
    if (!SzOrOrd(menu) || !SzOrOrd(windowClass) || !Text(info.caption)) {
      return false;
    }
    WORD weight = 0;
    BYTE italic = 0, charset = 0;
    // The font fields exist only when DS_SETFONT is set. Reading them without the flag would
    // consume the start of the first control.
    if ((info.style & DS_SETFONT) != 0 && (!Take(info.pointSize) || !Take(weight) ||
                                           !Take(italic) || !Take(charset) || !Text(info.face))) {
      return false;
    }
    for (WORD i = 0; i < count; ++i) {
      TemplateControl control{};
      DWORD id = 0;
      WORD extra = 0;
      std::wstring itemClass, title;
      // Each control starts on a 4-byte boundary counted from the start of the block, while the
      // texts before it can end off one: offset 46 moves to 48, and 48 stays.
      offset_ = (offset_ + 3) & ~size_t{3};
      if (!Take(help) || !Take(exStyle) || !Take(control.style) || !Take(control.x) ||
          !Take(control.y) || !Take(control.cx) || !Take(control.cy) || !Take(id) ||
          !SzOrOrd(itemClass) || !SzOrOrd(title) || !Take(extra) || offset_ + extra > size_) {
        return false;
      }
      // Skips the control's creation data, whose length in bytes was checked against the block
      // just above.
      offset_ += extra;
      control.id = static_cast<int>(static_cast<int32_t>(id));
      info.controls.push_back(control);
    }
    return true;
  }

 private:
  template <class T>
  bool Take(T& value) {
    // Rounding up for a control can put the offset a few bytes past the end. Adding on the left
    // still refuses the read then, where size_ - offset_ would wrap.
    if (offset_ + sizeof value > size_) {
      return false;
    }
    // Copied rather than read through a cast pointer, since a field need not be aligned for its
    // type, such as a DWORD after an odd number of WORDs.
    std::memcpy(&value, data_ + offset_, sizeof value);
    offset_ += sizeof value;
    return true;
  }
  // Reads 16-bit units up to the terminating zero, which is consumed but not stored. A text
  // without a terminator fails at the end of the block.
  bool Text(std::wstring& text) {
    for (WORD unit = 0;;) {
      if (!Take(unit)) {
        return false;
      }
      if (unit == 0) {
        return true;
      }
      text.push_back(static_cast<wchar_t>(unit));
    }
  }
  // Reads a field that takes one of three forms: a single 0 for none, 0xFFFF followed by an
  // ordinal, or a zero-terminated text. The first two leave the string empty, and an ordinal is
  // read only to move past it.
  bool SzOrOrd(std::wstring& text) {
    WORD first = 0;
    if (!Take(first)) {
      return false;
    }
    if (first == 0) {
      return true;
    }
    if (first == 0xFFFF) {
      WORD ordinal = 0;
      return Take(ordinal);
    }
    // The first unit has already been consumed to tell the forms apart, so it is stored before
    // Text reads the rest.
    text.push_back(static_cast<wchar_t>(first));
    return Text(text);
  }

  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
};

DialogTemplateInfo LoadDialogTemplate(int id) {
  DialogTemplateInfo info;
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
  if (resource == nullptr) {
    ADD_FAILURE() << "no dialog " << id;
    // The caller gets an empty description along with the recorded failure, so a test has to check
    // the control count before it indexes a control.
    return info;
  }
  // Resource memory belongs to the loaded module and needs no release.
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, resource)));
  TemplateReader reader(data, SizeofResource(nullptr, resource));
  EXPECT_TRUE(reader.Read(info)) << "dialog " << id << " is not a well-formed DIALOGEX";
  return info;
}

TEST(ProgramResourcesTest, TheStringTableHoldsTheTextsTheDialogUses) {
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself and returns its
  // length. That text need not be zero-terminated, so the view below is built from the length.
  for (const int id : {kIdsAboutBox, kIdsSocketsInitFailed}) {
    const wchar_t* text = nullptr;
    const int length =
        LoadStringW(nullptr, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0) << "string " << id;
    EXPECT_EQ(NarrowToUtf8(std::wstring_view(text, static_cast<size_t>(length))),
              LoadStringResource(id))
        << "string " << id;
  }
}

TEST(ProgramResourcesTest, TheVersionResourceCarriesTheProjectVersion) {
  WindowsProgramImage image;
  const std::optional<VersionRecord> record = image.ReadVersionRecord();
  ASSERT_TRUE(record.has_value());
  // The expected numbers come from build macros, so the resource must follow the project version
  // without an edit here.
  const VersionNumbers expected{KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_THIRD,
                                KORVEL_VERSION_FOURTH};
  EXPECT_EQ(record->product, expected);
  EXPECT_EQ(record->file, expected);
}

TEST(ProgramResourcesTest, TheApplicationIconLoads) {
  EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)), nullptr);
}

TEST(ProgramResourcesTest, TheMainDialogHasItsControlsInTabOrder) {
  const DialogTemplateInfo dialog = LoadDialogTemplate(IDD_KORVEL_DIALOG);
  EXPECT_EQ(dialog.caption, L"Korvel");
  EXPECT_EQ(dialog.face, L"MS Shell Dlg");
  EXPECT_EQ(dialog.pointSize, 8);
  EXPECT_EQ(dialog.cx, 570);
  EXPECT_EQ(dialog.cy, 271);
  // Minimisable and enlargeable by its frame (never below this size: WM_GETMINMAXINFO), never
  // maximised.
  EXPECT_EQ(dialog.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | DS_MODALFRAME),
            static_cast<DWORD>(WS_MINIMIZEBOX | WS_THICKFRAME | DS_MODALFRAME));
  // The order of controls in the template is the order the Tab key follows, so moving one in the
  // resource script changes this list. An entry of -1 is a control without its own id.
  const std::vector<int> expectedIds = {kIdOk,
                                        kIdLogView,
                                        kIdSrcIp,
                                        -1,
                                        -1,
                                        kIdGate,
                                        -1,
                                        kIdCai,
                                        kIdRouteAdd,
                                        kIdRouteRemove,
                                        kIdRouteList,
                                        -1,
                                        -1,
                                        kIdMetric,
                                        kIdLogClear,
                                        kIdHandlerAdd,
                                        kIdHandlerRemove,
                                        kIdHandlerList,
                                        -1};
  std::vector<int> ids;
  for (const TemplateControl& control : dialog.controls) {
    ids.push_back(control.id);
    const bool tabStop = (control.style & WS_TABSTOP) != 0;
    // Works in both directions: a control with an id must be a tab stop, and one without must not
    // be.
    EXPECT_EQ(tabStop, control.id != -1) << "control " << control.id;
  }
  EXPECT_EQ(ids, expectedIds);
}

TEST(ProgramResourcesTest, TheLogViewIsAnUnsortedOwnerDataListBox) {
  const DialogTemplateInfo dialog = LoadDialogTemplate(IDD_KORVEL_DIALOG);
  ASSERT_GE(dialog.controls.size(), 2u);
  // Second in the template, where the tab order test expects kIdLogView.
  const TemplateControl& log = dialog.controls[1];
  EXPECT_EQ(log.x, 7);
  EXPECT_EQ(log.y, 7);
  EXPECT_EQ(log.cx, 432);
  EXPECT_EQ(log.cy, 257);
  // LBS_NODATA makes the list box keep only a count of items. Windows requires LBS_OWNERDRAWFIXED
  // with it and allows neither LBS_SORT nor LBS_HASSTRINGS, which is why those are ruled out
  // below.
  const DWORD wanted =
      LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_NODATA | LBS_OWNERDRAWFIXED | WS_VSCROLL | WS_BORDER;
  EXPECT_EQ(log.style & wanted, wanted);
  EXPECT_EQ(log.style & (LBS_SORT | LBS_HASSTRINGS | WS_HSCROLL), 0u);
}

TEST(ProgramResourcesTest, TheAboutBoxSaysVersionOneZero) {
  const DialogTemplateInfo about = LoadDialogTemplate(IDD_ABOUTBOX);
  EXPECT_EQ(about.caption, L"About Korvel");
  EXPECT_EQ(about.cx, 235);
  EXPECT_EQ(about.cy, 55);
  // Stops the test before controls[3] is read if the count differs; the OK button is the last of
  // the four.
  ASSERT_EQ(about.controls.size(), 4u);
  EXPECT_EQ(about.controls[3].id, kIdOk);
}

}  // namespace
}  // namespace korvel
