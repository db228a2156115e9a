#pragma once
// Printing on the started program: print files built byte by byte into the
// program's folder, the output read back from the .LDT file or a printer port's
// capture file, the printer's control codes set for a case, and the expected lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compute/record_fields.h"
#include "dialogs/print_jobs.h"
#include "editor/return_forms_list.h"
#include "platform/machine.h"
#include "print/composition.h"
#include "print/control_codes.h"
#include "print/driver.h"
#include "print/output.h"
#include "print/print_run.h"
#include "print/values.h"
#include "program_data.h"
#include "support/forms_choice.h"
#include "support/return_files_fixture.h"

namespace print_test {

// The run shown as the program shows it: the page being printed, the problems, the
// notes, and Esc read while printing.
inline const print::PrintNotice& screen_notice() {
  return dialogs::print_run_notice();
}

// A print file, byte by byte.
class PrintFile {
 public:
  PrintFile& section(char m) { return raw("//").byte(static_cast<uint8_t>(m)); }
  PrintFile& text(const std::string& t) { return raw(t); }
  PrintFile& byte(uint8_t b) {
    bytes_ += static_cast<char>(b);
    return *this;
  }
  PrintFile& op(uint8_t code) { return byte(code); }
  PrintFile& op(uint8_t code, uint8_t operand) { return byte(code).byte(operand); }
  PrintFile& column(int n) { return op(223, static_cast<uint8_t>(n)); }
  PrintFile& field(int n) { return op(225, static_cast<uint8_t>(n)); }
  PrintFile& symbol(const std::string& name) { return byte(227).raw(name + "*"); }
  PrintFile& check(int n, char c) {
    return byte(226).byte(static_cast<uint8_t>(n)).byte('x').byte(static_cast<uint8_t>(c));
  }
  PrintFile& repeat(char c, int n) {
    return byte(242).byte(static_cast<uint8_t>(c)).byte(static_cast<uint8_t>(n));
  }
  PrintFile& line_end() { return byte(221); }
  PrintFile& page(char p = '1') { return op(228, static_cast<uint8_t>(p)); }
  PrintFile& page_end() { return byte(240); }
  PrintFile& image(const std::string& name) { return byte(244).raw(name + "*"); }
  PrintFile& raw(const std::string& b) {
    bytes_ += b;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A Draft line as printed: the text padded to 80 columns, CR LF.
inline std::string line(const std::string& text, int width = 80) {
  std::string s = text;
  s.resize(width, ' ');
  return s + "\r\n";
}

// The printer's codes of a case: a driver of the case's own, written as the driver
// file of the current printer type and read by the driver loader, with the codes
// set so far. A case starts with every code empty (load_case_driver({})).
struct CaseCodes {
  std::string codes[print::kControlCodeCount];
};
inline CaseCodes& case_codes() {
  static CaseCodes codes;
  return codes;
}
inline void load_case_driver() {
  std::string text = "driver CASE\r\n";
  for (int i = 0; i < print::kControlCodeCount; ++i)
    if (!case_codes().codes[i].empty())
      text += std::string(1, static_cast<char>('A' + i)) + "=\"" + case_codes().codes[i] + "\"\r\n";
  auto& disk = platform::machine().disk;
  const int handle =
      disk.create(print::driver_file_name(config::options_state().options.PrinterType));
  ASSERT_GE(handle, 0);
  ASSERT_EQ(disk.write(handle, text.data(), static_cast<uint32_t>(text.size())),
            static_cast<int>(text.size()));
  disk.close(handle);
  config::options_state().options.CodeMode = 'D';
  ASSERT_EQ(print::load_driver(), 1);
}
inline void set_code(int index, const std::string& bytes) {
  case_codes().codes[index] = bytes;
  load_case_driver();
}
inline void clear_codes() {
  case_codes() = {};
  load_case_driver();
}

// A PA-40 text field through the record layout.
inline void set_pa40_text(int field, const char* text) {
  compute::RecordFields(forms::kPA40, forms::records_state().pa40_record).set_text(field, text);
}

class PrintTest : public returns_test::ReturnFilesTest {
 protected:
  void SetUp() override {
    ReturnFilesTest::SetUp();
    set_name("TEST");
    auto& o = options();
    o.PrintToFile = 'Y';
    o.PrinterType = '1';
    o.PrintMode = '1';
    o.SubstituteMode = '1';
    clear_codes();
  }

  static config::Options& options() { return config::options_state().options; }
  static print::PrintState& state() { return print::print_state(); }

  std::string root() const {
    const std::string r = returns_dir();
    return r.substr(0, r.size() - std::string("/RETURNS").size());
  }
  // A print file in the program's folder (the current directory).
  void put_print_file(const std::string& name, const PrintFile& file) const {
    test_support::write_file(root() + "/PA91/" + name + ".P91", file.bytes());
  }
  void put_program_file(const std::string& name, const std::string& bytes) const {
    test_support::write_file(root() + "/PA91/" + name, bytes);
  }
  std::string ldt() const { return bytes_of("TEST.LDT"); }
  // Text of the screen as it was last shown (while the program waited for a key).
  std::string shown(int row, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c)
      s += static_cast<char>(console->shown[((row - 1) * 80 + c - 1) * 2]);
    return s;
  }

  // Prints one copy into TEST.LDT and returns the bytes; `result` gets what
  // print_form_copy returned.
  std::string print_copy(int copy, print::RunResult* result = nullptr) {
    print::build_setup_bytes();
    print::form_copy_wanted(forms::copies_state().CopyTable[copy].form);
    EXPECT_EQ(print::open_print_output(config::print_settings(), screen_notice()), 1);
    const print::RunResult r = print::print_form_copy(copy);
    if (result != nullptr) *result = r;
    print::close_print_output();
    return ldt();
  }

  // Points field `field` of the current form at `storage` with a type and width of
  // the case's own (the table of the loaded definition, so the case needs no form).
  static void shape_field(int field, uint8_t type, int width, uint8_t* storage) {
    forms::FieldDescriptor& f = forms::records_state().current_fields[field];
    f.type = type;
    f.width = static_cast<uint8_t>(width);
    f.storage = storage;
  }

  // The forms choice of the editor, for print_run.
  static print::ReturnFormsChoice forms_choice() { return test_support::editor_forms_choice(); }
};

}  // namespace print_test
