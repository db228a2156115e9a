/*
 * Keeps the program's single Options record, held in options_state, in step with DE91.OPT and with
 * the values worked out from it. load_options hands each line to apply_record, which picks the
 * setting by the line's first letter; apply_defaults fills the same record and ends in
 * take_federal_options. save_options builds the whole file in memory and puts it on disk. The
 * setters and the storage handed to the setup pages change the record in memory only, until
 * save_options runs. set_program_location has to come before apply_defaults, which takes the start
 * drive and program directory from it.
 */
#include "config/options.h"

#include <cstring>

#include "config/options_state.h"
#include "platform/machine.h"
#include "screen/disk_space.h"
#include "screen/text.h"
#include "screen/text_stream.h"
#include "screen/video.h"

namespace config {

namespace {

constexpr const char* kOptionsFile = "DE91.OPT";
// The new options are written beside the old file and take its place only once they
// are all on disk, so a failed write never leaves a cut-short DE91.OPT.
constexpr const char* kOptionsScratchFile = "DE91OPT.$$$";
constexpr const char* kFederalOptionsFile = "fed91.opt";
// In bytes. With less free space than this, derive_work_file_mode and take_federal_options can
// choose mode 1, where work_file_stays_open answers false.
constexpr int32_t kWorkFileSpace = 2000000;

// Writable access to the shared record. Pointers taken from it, as in text_records and print_flag,
// reach the live settings and not a copy.
Options& record() {
  return config::options_state().options;
}

// The text records: letter, field and the field's width.
struct TextRecord {
  char letter;
  char* field;
  int width;
};

// Fills out with 15 entries and returns that count, so the caller's array needs room for at least
// 15. Each width is one less than the field's array, which leaves the last byte for the NUL. Both
// apply_record and save_options look letters up here, so one entry serves reading and writing.
int text_records(TextRecord* out) {
  Options& o = record();
  const TextRecord records[] = {
      {'A', o.FederalDataDir, 25},     {'B', o.ReturnDir, 25}, {'C', o.TempDir, 25},
      {'G', o.PrinterSetupString, 40}, {'K', o.FreeText7, 11}, {'L', o.PrintedTextP9, 30},
      {'M', o.FreeText2, 30},          {'N', o.FreeText3, 20}, {'O', o.FreeText5, 10},
      {'P', o.FreeText6, 11},          {'Q', o.FreeText8, 6},  {'R', o.PrintedTextP10, 12},
      {'T', o.FreeText4, 2},           {'U', o.FreeText1, 30}, {'X', o.FederalProgramDir, 25},
  };
  const int n = static_cast<int>(sizeof records / sizeof records[0]);
  for (int i = 0; i < n; ++i) out[i] = records[i];
  return n;
}

// The thirteen print flags of record D in file order.
char* print_flag(int i) {
  Options& o = record();
  // The position in this array is the position in record D: flag 0 is the character after the
  // letter, flag 12 the last. Reordering it would make existing files load into the wrong
  // settings. i is not checked and must be 0 to 12.
  char* flags[13] = {&o.FormChoice,     &o.PrintMode,      &o.PauseEachPage, &o.RunFlag4,
                     &o.SubstituteMode, &o.KeptPrintFlag6, &o.UnderlineFlag, &o.KeptPrintFlag8,
                     &o.KeptPrintFlag9, &o.PrintToFile,    &o.DataFileFlag,  &o.CopyCount,
                     &o.CollateCopies};
  return flags[i];
}

// Leading blanks, an optional sign, then digits up to the first other character;
// at most `length` characters are looked at.
int decimal(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once the value has nine digits, further digits are passed over without being added, so it
    // stays below 1000000000 and the int cannot overflow: "12345678901" gives 123456789.
    if (value < 100000000) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A manual code in its two characters: right-aligned decimal, 0 as two blanks. Codes
// from 100 to 255 do not fit two digits; they are written with a letter for their
// tens ("A0" = 100, "B0" = 110, ... "P5" = 255), so the record keeps its layout.
void put_code(char* out, uint8_t v) {
  // Zero and blank mean the same in the record: get_code turns two blanks back into 0, since
  // decimal finds no digit.
  if (v == 0) {
    out[0] = out[1] = ' ';
  } else if (v < 10) {
    out[0] = ' ';
    out[1] = static_cast<char>('0' + v);
  } else if (v < 100) {
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
  } else {
    // For 137, 137 / 10 - 10 is 3, which gives 'D', and the remainder is '7', so "D7" is written.
    out[0] = static_cast<char>('A' + (v / 10 - 10));
    out[1] = static_cast<char>('0' + v % 10);
  }
}

// The reverse of put_code. "D7" becomes (10 + 3) * 10 + 7 = 137; anything not in the letter form
// is read as decimal, so " 7" gives 7. Two NULs, from a record that ended early, give 0.
uint8_t get_code(const char* two) {
  if (two[0] >= 'A' && two[0] <= 'P' && two[1] >= '0' && two[1] <= '9')
    return static_cast<uint8_t>((10 + (two[0] - 'A')) * 10 + (two[1] - '0'));
  return static_cast<uint8_t>(decimal(two, 2));
}

// A setting left empty by a short record is written as a blank. load_options measures a line with
// strlen, so a NUL written in the middle would hide everything after it on the next read.
char flag_or_blank(char c) {
  return c == '\0' ? ' ' : c;
}

// A line of the file and the characters of its payload; positions past its end read
// as NUL (a short fixed-layout record leaves the rest of its settings empty).
struct Line {
  const char* text;
  size_t length;
  char at(size_t position) const { return position < length ? text[position] : '\0'; }
};

// Without a registered loader nothing happens, and ManualCodes stays as it was. The loader's
// return value is not looked at, so a failed load does not stop reading the options.
void load_printer_driver() {
  if (options_state().driver_loader != nullptr) options_state().driver_loader();
}

// Text letters are tried first and return from the loop; only the other letters reach the switch.
// An empty line has NUL as its letter, matches nothing and falls to the default case.
void apply_record(const Line& line) {
  Options& o = record();
  const char letter = line.at(0);
  TextRecord texts[16];
  const int n = text_records(texts);
  for (int i = 0; i < n; ++i) {
    if (texts[i].letter == letter) {
      // The letter matched, so the line has at least one character and text + 1 points at worst at
      // its closing NUL, which gives an empty field.
      screen::copy_text(texts[i].field, line.text + 1, texts[i].width);
      // A directory is taken without the blanks around it: "C:\ " would give paths
      // with a doubled backslash.
      if (letter == 'A' || letter == 'B' || letter == 'C' || letter == 'X') {
        char* dir = texts[i].field;
        screen::trim_trailing_blanks(dir);
        size_t lead = 0;
        while (dir[lead] == ' ') ++lead;
        // The ranges overlap, hence memmove; the extra byte carries the NUL along.
        if (lead > 0) std::memmove(dir, dir + lead, std::strlen(dir + lead) + 1);
      }
      return;
    }
  }
  switch (letter) {
    case 'H':
      screen::copy_text(o.ColumnOffsetText, line.text + 1, 3);
      // The number is read from the field just filled, so text and number agree after loading: "
      // -5" gives -5 and three blanks give 0.
      o.ColumnOffset = decimal(o.ColumnOffsetText, 3);
      break;
    case 'I':
      screen::copy_text(o.LineOffsetText, line.text + 1, 3);
      o.LineOffset = decimal(o.LineOffsetText, 3);
      break;
    case 'D':
      for (int i = 0; i < 13; ++i) *print_flag(i) = line.at(1 + static_cast<size_t>(i));
      break;
    case 'E':
      for (size_t i = 0; i < 10; ++i) {
        // Colour i sits at positions 1 + 2i and 2 + 2i of the line, so colour 3 is at 7 and 8.
        char* colour = o.ColourScheme[i];
        colour[0] = line.at(1 + 2 * i);
        colour[1] = colour[0] != '\0' ? line.at(2 + 2 * i) : '\0';
        colour[2] = '\0';
      }
      // The texts alone change nothing on the screen; this turns them into numbers and sets the
      // attributes.
      derive_attributes();
      break;
    case 'F':
      o.RoundWholeDollars = line.at(1);
      o.ReturnListOrder = line.at(2);
      o.ShowNamesInList = line.at(3);
      o.AutoAdvance = line.at(4);
      break;
    case 'J':
      o.FreeFlag = line.at(1);
      break;
    case 'Y':
      // Anything but the one non-default letter falls back to the default, so a damaged or empty Y
      // record reads as 'N'. Record Z does the same with 'Y' as its default.
      o.RecalculateAsYouType = line.at(1) == 'Y' ? 'Y' : 'N';
      break;
    case 'Z':
      o.UseMouse = line.at(1) == 'N' ? 'N' : 'Y';
      break;
    case 'S':
      // The driver is not reloaded here; record V loads it.
      o.PrinterType = line.at(1);
      o.PrinterPort = line.at(2);
      break;
    case 'V':
      o.CodeMode = line.at(1);
      for (size_t i = 0; i < 11; ++i) {
        for (size_t k = 0; k < 5; ++k) {
          const size_t at = 2 + 10 * i + 2 * k;
          const char two[2] = {line.at(at), line.at(at) != '\0' ? line.at(at + 1) : '\0'};
          o.ManualCodes[i][k] = get_code(two);
        }
      }
      // The driver chosen by the S record read before; in mode "D" it puts its own
      // codes into ManualCodes, otherwise it takes ManualCodes as its codes A to K.
      load_printer_driver();
      break;
    default:
      break;  // W, lower-case letters, empty lines and anything else: ignored
  }
}

void set_text(char* field, const char* text, int width) {
  screen::copy_text(field, text, width);
}

void set_blanks(char* field, int width) {
  screen::fill_text(field, ' ', width);
}

// Directory and name joined; false when the result would not fit `size` bytes.
bool join_fits(char* dest, size_t size, const char* dir, const char* name) {
  // The 2 stands for a separator between directory and name and for the closing NUL.
  if (std::strlen(dir) + std::strlen(name) + 2 > size) return false;
  screen::join_path(dest, dir, name, "");
  return true;
}

// Searches depth first: dir itself, then its subdirectories in the order the disk gives them,
// stopping at the first match. result is written only on success. Every level lengthens the path,
// so the size check also limits how deep the recursion goes.
int search_directory(const char* dir, const char* name, char* result, size_t result_size) {
  // A directory whose path does not fit the result could not be handed back.
  if (std::strlen(dir) + 1 > result_size) return -1;
  platform::Disk& disk = platform::machine().disk;
  char path[128];
  platform::FindData found;
  if (!join_fits(path, sizeof path, dir, name)) return -1;
  if (disk.find_first(path, 0, found) >= 0) {
    size_t out = 0;
    // Blanks in the path are dropped while copying. The copy is never longer than dir, whose
    // length was checked on entry, so it fits the result.
    for (const char* p = dir; *p != '\0'; ++p)
      if (*p != ' ') result[out++] = *p;
    result[out] = '\0';
    return 0;
  }
  if (!join_fits(path, sizeof path, dir, "*.*")) return -1;
  for (int rc = disk.find_first(path, platform::kAttrDirectory, found); rc >= 0;
       rc = disk.find_next(found)) {
    if (found.attributes != platform::kAttrDirectory) continue;
    // Following these two entries would search the same directory or its parent again.
    if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
    char sub[128];
    // A subdirectory whose path is too long is passed over, and the search goes on with the next
    // one.
    if (!join_fits(sub, sizeof sub, dir, found.name)) continue;
    if (search_directory(sub, name, result, result_size) == 0) return 0;
  }
  return -1;
}

// The default attribute bytes are set as they are, not derived: they differ from the
// rule in SelectionBarAttr (colour) and ClearAttr (monochrome).
void set_default_attributes(screen::ScreenAttributes& a, bool mono) {
  a.PanelBackground = mono ? 0x00 : 0x10;
  a.PlainTextAttr = mono ? 0x07 : 0x17;
  a.BrightTextAttr = mono ? 0x0F : 0x1F;
  a.FieldAttr = mono ? 0x07 : 0x17;
  a.MessageAttr = mono ? 0x07 : 0x1B;
  a.TitleAttr = mono ? 0x0F : 0x1B;
  a.ClearAttr = mono ? 0x00 : 0x17;
  a.HighlightBackground = mono ? 0x00 : 0x40;
  a.HighlightTextAttr = mono ? 0x07 : 0x47;
  a.HighlightBrightAttr = mono ? 0x0F : 0x4F;
  a.HighlightAccentAttr = mono ? 0x0F : 0x4F;
  a.EditFieldAttr = mono ? 0x70 : 0x71;
  a.SelectionBarAttr = 0x70;
}

}  // namespace

// Needs ColourScheme filled. An attribute byte holds the background in its high half and the text
// colour in its low half: colours "01" and "07" give 0x10 + 7 = 0x17 for plain text. The result
// goes to the screen at once, so call this after each change of the scheme.
void derive_attributes() {
  Options& o = record();
  for (int i = 0; i < 10; ++i) o.colours[i] = static_cast<uint8_t>(decimal(o.ColourScheme[i], 2));
  const uint8_t* c = o.colours;
  screen::ScreenAttributes a;
  auto background = [](uint8_t colour) {
    // Backgrounds have only the eight dark colours, so 8 to 15 fall back to their dark partner: 12
    // becomes 4, giving 0x40.
    return static_cast<uint8_t>((colour > 7 ? colour - 8 : colour) << 4);
  };
  a.PanelBackground = background(c[0]);
  a.PlainTextAttr = static_cast<uint8_t>(c[1] + a.PanelBackground);
  a.BrightTextAttr = static_cast<uint8_t>(c[2] + a.PanelBackground);
  a.FieldAttr = static_cast<uint8_t>(c[3] + a.PanelBackground);
  a.MessageAttr = static_cast<uint8_t>(c[4] + a.PanelBackground);
  a.TitleAttr = static_cast<uint8_t>(c[5] + a.PanelBackground);
  a.ClearAttr = static_cast<uint8_t>(a.PanelBackground + 7);
  a.HighlightBackground = background(c[6]);
  a.HighlightTextAttr = static_cast<uint8_t>(c[7] + a.HighlightBackground);
  a.HighlightBrightAttr = static_cast<uint8_t>(c[8] + a.HighlightBackground);
  a.HighlightAccentAttr = static_cast<uint8_t>(c[9] + a.HighlightBackground);
  // The edit field is the ordinary field with its two colours exchanged. For FieldAttr 0x17 on
  // background 0x10, d is 7 and the result is 0x70 + 1 = 0x71; a bright text colour loses its 8
  // first, because it becomes a background.
  uint8_t d = static_cast<uint8_t>(a.FieldAttr - a.PanelBackground);
  if (d >= 8) d = static_cast<uint8_t>(d - 8);
  a.EditFieldAttr = static_cast<uint8_t>((d << 4) + (a.PanelBackground >> 4));
  // With a black highlight background the bar is black on light grey; otherwise it is the bright
  // highlight text colour alone, on black.
  a.SelectionBarAttr = a.HighlightBackground == 0
                           ? 0x70
                           : static_cast<uint8_t>(a.HighlightBrightAttr - a.HighlightBackground);
  screen::set_attributes(a);
}

void derive_work_file_mode() {
  const Options& o = record();
  // Mode 1 needs both conditions: return and temporary directory on the same drive letter, and too
  // little space there. With different letters the free space is not even asked for, and the mode
  // is 2.
  options_state().WorkFileMode =
      o.ReturnDir[0] == o.TempDir[0] && screen::disk_free_bytes(o.TempDir[0]) < kWorkFileSpace ? 1
                                                                                               : 2;
}

namespace {

// A temporary directory chosen for the run stays over the one options give.
void keep_session_temp_dir() {
  OptionsState::SessionDirectory& session = options_state().SessionTempDir;
  if (!session.active) return;
  Options& o = record();
  // When TempDir already holds the chosen directory, kept is left alone. Otherwise a repeated call
  // would store the session's own directory as the one from the options, and save_options would
  // write it to the file.
  if (std::strcmp(o.TempDir, session.chosen) != 0)
    screen::copy_text(session.kept, o.TempDir, sizeof session.kept - 1);
  screen::copy_text(o.TempDir, session.chosen, sizeof o.TempDir - 1);
}

}  // namespace

void load_options(screen::TextStream& stream) {
  // The longest record the program writes is V (112 characters); a longer line is cut.
  char line[512];
  while (screen::read_line(line, sizeof line, stream)) apply_record({line, std::strlen(line)});
  // Must come before the work file mode is derived, which looks at TempDir's drive.
  keep_session_temp_dir();
  derive_work_file_mode();
  stream.close();
}

void apply_defaults() {
  Options& o = record();
  o.RoundWholeDollars = 'N';
  o.ReturnListOrder = '2';
  o.ShowNamesInList = 'Y';
  o.AutoAdvance = 'Y';
  o.RecalculateAsYouType = 'N';
  o.UseMouse = 'Y';

  const bool mono = screen::monochrome();
  static const char* const kColour[10] = {"01", "07", "15", "07", "11",
                                          "11", "04", "07", "15", "15"};
  static const char* const kMono[10] = {"00", "07", "15", "07", "07", "15", "00", "07", "15", "15"};
  for (int i = 0; i < 10; ++i) {
    set_text(o.ColourScheme[i], mono ? kMono[i] : kColour[i], 2);
    // derive_attributes is not called here, so the numbers are brought in line with the texts by
    // hand.
    o.colours[i] = static_cast<uint8_t>(decimal(o.ColourScheme[i], 2));
  }
  // The default attribute bytes are set as they are, not derived: they differ from the
  // rule in SelectionBarAttr (colour) and ClearAttr (monochrome).
  screen::ScreenAttributes a;
  set_default_attributes(a, mono);
  screen::set_attributes(a);

  // One character for each flag in the order of print_flag, for example '1' for FormChoice first
  // and 'Y' for CollateCopies last.
  const char kPrintFlags[] = "11NN1YNYYNN1Y";
  for (int i = 0; i < 13; ++i) *print_flag(i) = kPrintFlags[i];
  set_blanks(o.ColumnOffsetText, 3);
  o.ColumnOffset = 0;
  set_blanks(o.LineOffsetText, 3);
  o.LineOffset = 0;
  o.FreeFlag = 'X';
  set_blanks(o.FreeText7, 11);
  set_blanks(o.FreeText1, 30);
  set_blanks(o.PrintedTextP9, 30);
  set_blanks(o.FreeText2, 30);
  set_blanks(o.FreeText3, 20);
  set_blanks(o.FreeText4, 2);
  set_blanks(o.FreeText5, 10);
  set_blanks(o.FreeText6, 11);
  o.CodeMode = 'D';
  o.PrinterType = '1';
  // CodeMode and PrinterType have to be set before this call, since the loader goes by them.
  // ManualCodes gets no default of its own here.
  load_printer_driver();
  o.PrinterPort = '1';
  set_blanks(o.PrinterSetupString, 40);
  set_blanks(o.FreeText8, 6);
  set_blanks(o.PrintedTextP10, 12);
  // Comes last because a federal options file found there is loaded over the defaults set above.
  take_federal_options();
}

void take_federal_options() {
  Options& o = record();
  OptionsState& s = options_state();
  const auto& frame = options_state();
  // StartDrive counts from 0 for A, so 2 gives "C:\".
  const char root[4] = {static_cast<char>('A' + frame.StartDrive), ':', '\\', '\0'};

  // A failed search leaves FederalProgramDir untouched; the program's own directory then stands in
  // for both federal directories.
  if (find_file_on_drive(root, kFederalOptionsFile, o.FederalProgramDir,
                         sizeof o.FederalProgramDir) != 0) {
    set_text(o.FederalProgramDir, frame.ProgramDir, 25);
    set_text(o.FederalDataDir, frame.ProgramDir, 25);
  } else {
    char path[64];
    screen::join_path(path, o.FederalProgramDir, kFederalOptionsFile, "");
    screen::TextStream federal;
    if (!federal.open(path)) {
      set_text(o.FederalDataDir, o.FederalProgramDir, 25);
    } else {
      char program_dir[sizeof o.FederalProgramDir];
      // load_options applies every record of the federal file to this same record, and an X record
      // in it would replace the directory just found. It is therefore set aside and put back
      // afterwards.
      std::memcpy(program_dir, o.FederalProgramDir, sizeof program_dir);
      load_options(federal);
      std::memcpy(o.FederalProgramDir, program_dir, sizeof program_dir);
      // In the federal file, record B names where the federal returns are kept, and loading it has
      // put that into ReturnDir. It has to be copied here, before ReturnDir gets this program's
      // own directory below.
      set_text(o.FederalDataDir, o.ReturnDir, 25);
    }
  }

  const char* dir = frame.StartDrive == 0 ? "B:\\" : frame.ProgramDir;
  set_text(o.ReturnDir, dir, 25);
  set_text(o.TempDir, dir, 25);
  // TempDir has just been overwritten, so a directory chosen for this run is laid over it again.
  keep_session_temp_dir();
  set_text(s.LaserFormsDir, dir, 25);
  // Replaces the mode load_options may have derived from the federal file. Here the space on the
  // program's drive alone decides.
  s.WorkFileMode = screen::disk_free_bytes(frame.ProgramDir[0]) < kWorkFileSpace ? 1 : 2;
}

int find_file_on_drive(const char* start_dir, const char* name, char* result, size_t result_size) {
  if (start_dir == nullptr || name == nullptr || result == nullptr || result_size == 0) return -1;
  return search_directory(start_dir, name, result, result_size);
}

namespace {

// True when DE91.OPT holds exactly these bytes already: writing it again would change
// nothing but its time, and would cost every quit a flush to stable storage.
bool options_file_holds(const char* bytes, size_t length) {
  platform::Disk& disk = platform::machine().disk;
  const int handle = disk.open(kOptionsFile, platform::OpenMode::read);
  if (handle < 0) return false;
  // One byte more than save_options can ever gather, so a longer file on disk fills it, gives a
  // different length and counts as changed.
  char held[24 * 160 + 1];
  size_t have = 0;
  int got = 0;
  // A read may return less than asked for, so it is repeated until the end of the file (0), an
  // error (negative) or a full buffer. An error makes the answer false, and the file is written
  // anew.
  while (have < sizeof held &&
         (got = disk.read(handle, held + have, static_cast<uint32_t>(sizeof held - have))) > 0)
    have += static_cast<size_t>(got);
  disk.close(handle);
  return got >= 0 && have == length && std::memcmp(held, bytes, length) == 0;
}

}  // namespace

void use_directory_for_session(bool federal, const char* dir) {
  Options& o = record();
  char* option = federal ? o.FederalDataDir : o.ReturnDir;
  OptionsState::SessionDirectory& session = options_state().SessionDirectories[federal ? 0 : 1];
  // A second choice in one run still keeps the directory the options file had.
  if (!session.active || std::strcmp(option, session.chosen) != 0)
    screen::copy_text(session.kept, option, sizeof session.kept - 1);
  screen::copy_text(option, dir, sizeof o.ReturnDir - 1);
  // Copied from the option and not from dir, so that a directory cut to the field still compares
  // equal in save_options.
  screen::copy_text(session.chosen, option, sizeof session.chosen - 1);
  session.active = true;
}

void use_temp_directory_for_session(const char* dir) {
  OptionsState::SessionDirectory& session = options_state().SessionTempDir;
  if (!session.active) screen::copy_text(session.kept, record().TempDir, sizeof session.kept - 1);
  screen::copy_text(session.chosen, dir, sizeof session.chosen - 1);
  // Must be set before the next call, which does nothing for an inactive session.
  session.active = true;
  keep_session_temp_dir();
}

int save_options() {
  platform::Disk& disk = platform::machine().disk;
  const Options& o = record();
  // The lines are gathered and written in one go: one write for the disk, not 23.
  char file[24 * 160];
  size_t used = 0;
  auto write_line = [&](char letter, const char* payload, size_t length) {
    if (used + 160 > sizeof file) return;  // 23 lines: never, but never past the end
    char* line = file + used;
    // The space check above assumes 160 bytes for a line; 157 of payload plus the letter, CR and
    // LF are exactly that. Record V, the longest, uses 111 + 3 = 114.
    if (length > 160 - 3) length = 160 - 3;
    line[0] = letter;
    std::memcpy(line + 1, payload, length);
    line[1 + length] = '\r';
    line[2 + length] = '\n';
    used += length + 3;
  };
  auto write_text = [&](char letter, const char* text) {
    write_line(letter, text, std::strlen(text));
  };

  char payload[128];
  TextRecord texts[16];
  const int n = text_records(texts);
  auto text_of = [&](char letter) -> const char* {
    for (int i = 0; i < n; ++i)
      if (texts[i].letter == letter) return texts[i].field;
    return "";
  };
  for (char letter : {'A', 'B', 'C'}) {
    const OptionsState::SessionDirectory* session =
        letter == 'C' ? &options_state().SessionTempDir
                      : &options_state().SessionDirectories[letter == 'A' ? 0 : 1];
    // The kept directory is written only while the option still equals the session's choice. If
    // the user has since entered another directory, that one is saved.
    const bool for_session =
        session != nullptr && session->active && std::strcmp(text_of(letter), session->chosen) == 0;
    write_text(letter, for_session ? session->kept : text_of(letter));
  }
  for (int i = 0; i < 13; ++i) payload[i] = flag_or_blank(*print_flag(i));
  write_line('D', payload, 13);
  for (int i = 0; i < 10; ++i) {
    const char* colour = o.ColourScheme[i];
    payload[2 * i] = flag_or_blank(colour[0]);
    // A one-digit colour such as "7" is written as "7 ", which decimal reads back as 7.
    payload[2 * i + 1] = colour[0] != '\0' ? flag_or_blank(colour[1]) : ' ';
  }
  write_line('E', payload, 20);
  payload[0] = flag_or_blank(o.RoundWholeDollars);
  payload[1] = flag_or_blank(o.ReturnListOrder);
  payload[2] = flag_or_blank(o.ShowNamesInList);
  payload[3] = flag_or_blank(o.AutoAdvance);
  write_line('F', payload, 4);
  write_text('G', o.PrinterSetupString);
  write_text('H', o.ColumnOffsetText);
  write_text('I', o.LineOffsetText);
  payload[0] = flag_or_blank(o.FreeFlag);
  write_line('J', payload, 1);
  for (char letter : {'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R'}) write_text(letter, text_of(letter));
  payload[0] = flag_or_blank(o.PrinterType);
  payload[1] = flag_or_blank(o.PrinterPort);
  // S must stand before V in the file, since reading V loads the driver that S selects.
  write_line('S', payload, 2);
  write_text('T', o.FreeText4);
  write_text('U', o.FreeText1);
  // The mode takes payload[0] and the 55 code bytes two characters each, 1 + 110 = 111 in all. The
  // offsets are one less than in apply_record, which also counts the letter.
  payload[0] = flag_or_blank(o.CodeMode);
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 5; ++k) put_code(payload + 1 + 10 * i + 2 * k, o.ManualCodes[i][k]);
  write_line('V', payload, 111);
  write_text('X', o.FederalProgramDir);
  // Y and Z are written only when they differ from the default.
  if (o.RecalculateAsYouType == 'Y') write_line('Y', "Y", 1);
  if (o.UseMouse == 'N') write_line('Z', "N", 1);
  const auto total = static_cast<uint32_t>(used);
  if (options_file_holds(file, used)) return 0;

  // Created fresh, as a return's temporary file is: nothing planted at the name is used.
  const int handle = disk.create_private(kOptionsScratchFile);
  if (handle < 0) return 0;
  // A short write, as on a full disk, counts as a failure just like an error does.
  bool written = disk.write(handle, file, total) == static_cast<int>(total);

  // On stable storage before it takes the old file's name.
  if (written && disk.flush(handle) != 0) written = false;
  // Closed whether or not the write worked, so that the scratch file is no longer open when it is
  // removed or renamed.
  const int closed = disk.close(handle);
  if (!written || closed < 0) {
    disk.remove(kOptionsScratchFile);
    return written ? closed : -1;
  }
  if (disk.rename(kOptionsScratchFile, kOptionsFile) < 0) {
    disk.remove(kOptionsScratchFile);
    return -1;
  }
  return closed;
}

const char* federal_data_dir() {
  return record().FederalDataDir;
}

const Options& options() {
  return record();
}

// Only 'Y' counts; a blank or an empty flag from a short record F means no rounding.
bool rounds_whole_dollars() {
  return record().RoundWholeDollars == 'Y';
}

bool work_file_stays_open() {
  return options_state().WorkFileMode == 2;
}

// No record of the options file carries this directory; take_federal_options sets it along with
// ReturnDir and TempDir.
const char* laser_forms_dir() {
  return options_state().LaserFormsDir;
}

void set_program_location(uint16_t drive, const char* dir) {
  options_state().StartDrive = drive;
  screen::copy_text(options_state().ProgramDir, dir, sizeof options_state().ProgramDir - 1);
}

const char* program_dir() {
  return options_state().ProgramDir;
}

void set_driver_loader(int (*loader)()) {
  options_state().driver_loader = loader;
}

SettingStorage setting_storage(Setting setting) {
  Options& o = record();
  // The size comes from the array type, so it follows the declaration in Options: ReturnDir gives
  // 26, including the NUL. A flag is a single character with no NUL behind it and must not be
  // handled as a string.
  auto text = []<size_t N>(char(&field)[N]) { return SettingStorage{field, static_cast<int>(N)}; };
  auto flag = [](char& field) { return SettingStorage{&field, 1}; };
  switch (setting) {
    case Setting::ReturnDir:
      return text(o.ReturnDir);
    case Setting::FederalDataDir:
      return text(o.FederalDataDir);
    case Setting::TempDir:
      return text(o.TempDir);
    case Setting::FederalProgramDir:
      return text(o.FederalProgramDir);
    case Setting::RoundWholeDollars:
      return flag(o.RoundWholeDollars);
    case Setting::AutoAdvance:
      return flag(o.AutoAdvance);
    case Setting::RecalculateAsYouType:
      return flag(o.RecalculateAsYouType);
    case Setting::UseMouse:
      return flag(o.UseMouse);
    case Setting::ShowNamesInList:
      return flag(o.ShowNamesInList);
    case Setting::ReturnListOrder:
      return flag(o.ReturnListOrder);
    case Setting::PrintMode:
      return flag(o.PrintMode);
    case Setting::SubstituteMode:
      return flag(o.SubstituteMode);
    case Setting::UnderlineFlag:
      return flag(o.UnderlineFlag);
    case Setting::CopyCount:
      return flag(o.CopyCount);
    case Setting::CollateCopies:
      return flag(o.CollateCopies);
    case Setting::PrintToFile:
      return flag(o.PrintToFile);
    case Setting::PauseEachPage:
      return flag(o.PauseEachPage);
    case Setting::DataFileFlag:
      return flag(o.DataFileFlag);
    case Setting::ColumnOffsetText:
      return text(o.ColumnOffsetText);
    case Setting::LineOffsetText:
      return text(o.LineOffsetText);
    case Setting::PrinterSetupString:
      return text(o.PrinterSetupString);
    case Setting::FreeFlag:
      return flag(o.FreeFlag);
    case Setting::PrintedTextP9:
      return text(o.PrintedTextP9);
    case Setting::PrintedTextP10:
      return text(o.PrintedTextP10);
    case Setting::FreeText1:
      return text(o.FreeText1);
    case Setting::FreeText2:
      return text(o.FreeText2);
    case Setting::FreeText3:
      return text(o.FreeText3);
    case Setting::FreeText4:
      return text(o.FreeText4);
    case Setting::FreeText5:
      return text(o.FreeText5);
    case Setting::FreeText6:
      return text(o.FreeText6);
    case Setting::FreeText7:
      return text(o.FreeText7);
    case Setting::FreeText8:
      return text(o.FreeText8);
  }
  return {nullptr, 0};
}

// Size 3 is two digits and the NUL. An index outside 0 to 9 gives a null pointer and size 0, which
// the caller has to check for.
SettingStorage colour_storage(int colour) {
  if (colour < 0 || colour >= 10) return {nullptr, 0};
  return {record().ColourScheme[colour], static_cast<int>(sizeof record().ColourScheme[colour])};
}

// Only the letters a to z change. derive_work_file_mode compares drive letters exactly, so without
// this "c:" and "C:" would count as different drives.
void upper_case_directories() {
  Options& o = record();
  for (char* dir : {o.TempDir, o.ReturnDir, o.FederalDataDir})
    for (; *dir != '\0'; ++dir)
      if (*dir >= 'a' && *dir <= 'z') *dir = static_cast<char>(*dir - 'a' + 'A');
}

// WorkFileMode is not derived again here, though it depends on TempDir's drive.
void set_temp_dir(const char* dir) {
  screen::copy_text(record().TempDir, dir, sizeof record().TempDir - 1);
}

void set_print_offsets(int column, int line) {
  record().ColumnOffset = column;
  record().LineOffset = line;
}

// Does not load the driver; the codes in ManualCodes stay those of the earlier printer until it is
// loaded.
void set_printer_type(char type) {
  record().PrinterType = type;
}

void set_printer_port(char port) {
  record().PrinterPort = port;
}

void set_code_mode(char mode) {
  record().CodeMode = mode;
}

void set_manual_code_byte(int code, int byte, uint8_t value) {
  if (code < 0 || code >= kManualCodeCount || byte < 0 || byte >= kManualCodeBytes) return;
  record().ManualCodes[code][byte] = value;
}

void set_form_choice(char choice) {
  record().FormChoice = choice;
}

void set_copy_count(char count) {
  record().CopyCount = count;
}

PrintSettings print_settings() {
  const Options& o = record();
  // The values are matched by position with the members of PrintSettings. The two offsets are both
  // int, line first, so exchanging them would still compile.
  return {o.FormChoice,  o.PrintMode,  o.SubstituteMode, o.UnderlineFlag,
          o.PrintToFile, o.LineOffset, o.ColumnOffset};
}

bool laser_needs_hp_printer() {
  const Options& o = options();
  const bool laser = o.PrintMode == '3' || o.SubstituteMode == '3';
  // Printer types '1' to '4' are refused, '5' and above accepted. With SubstituteMode '3' and type
  // '2' the answer is true, unless DataFileFlag is 'Y'.
  return laser && o.PrinterType < '5' && o.DataFileFlag != 'Y';
}

void use_print_settings(const PrintSettings& settings) {
  Options& o = record();
  o.FormChoice = settings.FormChoice;
  o.PrintMode = settings.PrintMode;
  o.SubstituteMode = settings.SubstituteMode;
  o.UnderlineFlag = settings.UnderlineFlag;
  o.PrintToFile = settings.PrintToFile;
  o.LineOffset = settings.LineOffset;
  o.ColumnOffset = settings.ColumnOffset;
}

void reset_run_flag4() {
  record().RunFlag4 = 'N';
}

// While one lives, the shared setting really is 'N', so save_options would write 'N' to record F.
// Nested ones must end in reverse order: the inner one saves and restores the outer one's 'N', and
// the outer one brings back the user's value.
WholeDollarRoundingSuspended::WholeDollarRoundingSuspended() : saved_(record().RoundWholeDollars) {
  record().RoundWholeDollars = 'N';
}

WholeDollarRoundingSuspended::~WholeDollarRoundingSuspended() {
  end();
}

void WholeDollarRoundingSuspended::end() {
  // Without this check the destructor would put the old value back a second time and undo a change
  // made to the setting after end().
  if (ended_) return;
  ended_ = true;
  record().RoundWholeDollars = saved_;
}

}  // namespace config
