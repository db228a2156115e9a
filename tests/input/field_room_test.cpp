// A field bound to less room than its definition asks for (a damaged screen file: a
// 25-column text over the two-byte blank of unbound fields) is read and written
// inside that room only, by the line editor, the page drawing, the screen rules and
// the clearing of a form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/options_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/form_table_state.h"
#include "forms/records.h"
#include "input/entry_screen.h"
#include "input/line_editor.h"
#include "program_data.h"
#include "support/screen_test.h"

namespace input {
namespace {

using namespace screen_test;
using enum screen::KeyCode;
using namespace forms;

// The room the field is given at the start of the bytes, and what lies right after.
struct Guarded {
  uint8_t bytes[48];
  int room = 0;
  explicit Guarded(int r = 2) : room(r) {
    std::memset(bytes, 'G', sizeof bytes);
    if (room >= 2) {
      bytes[0] = ' ';
      bytes[1] = 0;
    }
  }
  bool after_untouched() const {
    for (size_t i = static_cast<size_t>(room); i < sizeof bytes; ++i)
      if (bytes[i] != 'G') return false;
    return true;
  }
};

class FieldRoom : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    build_screens({{0, 2, 2, false, 0, "help"}, {1, 3, 2, false, 0, "one"}});
    auto& entry = forms::form_table_state().entries[0];
    for (int p = 1; p < kPageSlots; ++p) entry.page_first_field[p] = p == 1 ? 0 : 1;
    entry.last_field = 0;
    config::options_state().options.AutoAdvance = 'N';
  }
  FieldDescriptor& field() { return forms::definition_state().screen_fields[0]; }
  void define(uint8_t type, int width, int room) {
    field().row = 5;
    field().column = 10;
    field().type = type;
    field().width = static_cast<uint8_t>(width);
    guarded = Guarded(room);
    bind_storage(field(), guarded.bytes, room);
  }
  void type_into(const std::string& text) {
    select_form(0);
    draw_page(0, 1, 0);
    console->type(text);
    console->keys.push_back(key(kKeyEnter));
    edit_field(0);
  }
  Guarded guarded;
};

TEST_F(FieldRoom, TextIsStoredCutToTheRoom) {
  for (int room : {2, 4}) {
    SCOPED_TRACE(room);
    define(kTypeA, 25, room);
    type_into("ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_TRUE(guarded.after_untouched());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(guarded.bytes)),
              std::string("ABC").substr(0, static_cast<size_t>(room - 1)));
  }
}

TEST_F(FieldRoom, ANumberWithoutRoomForItIsNotStored) {
  for (uint8_t type : {kTypeMoney, kTypeN, kTypeI, kTypeX}) {
    SCOPED_TRACE(static_cast<int>(type));
    define(type, 11, type == kTypeI ? 1 : 3);
    type_into("1234");
    EXPECT_TRUE(guarded.after_untouched());
  }
}

TEST_F(FieldRoom, TheValueShownIsReadFromTheRoomOnly) {
  define(kTypeA, 25, 2);
  guarded.bytes[0] = 'X';
  guarded.bytes[1] = 'Y';  // no terminator inside the room
  char text[kFieldBufferSize];
  select_form(0);
  format_field(0, text);
  EXPECT_EQ(std::string(text).find('G'), std::string::npos) << text;
  define(kTypeMoney, 11, 2);
  format_field(0, text);
  EXPECT_EQ(std::string(text).find_first_not_of(' '), std::string::npos) << text;
}

TEST_F(FieldRoom, ClearingAFormStaysInTheRoom) {
  define(kTypeA, 25, 2);
  select_form(0);
  clear_form(0);
  EXPECT_TRUE(guarded.after_untouched());
}

TEST_F(FieldRoom, ADirectoryTooLongForTheRoomIsRefused) {
  define(kTypeA, 25, 2);
  field().line_label = const_cast<char*>("DIR");
  std::memcpy(guarded.bytes, "C\0", 2);
  EXPECT_EQ(check_screen_field(0, 1), 0) << "C:\\ does not fit two bytes";
  EXPECT_TRUE(guarded.after_untouched());
}

}  // namespace
}  // namespace input
