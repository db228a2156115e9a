#include "dialogs/save_dialog.h"

#include <cstring>
#include <string>

#include "config/options.h"
#include "dialogs/page_menus.h"
#include "dialogs/return_list.h"
#include "dialogs/return_list_state.h"
#include "forms/definitions/definitions.h"
#include "forms/definitions/page.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "input/entry_screen.h"
#include "input/line_editor.h"
#include "pages/screen_pages.h"
#include "platform/machine.h"
#include "returns/return_writer.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/text.h"
#include "screen/video.h"

namespace dialogs {

namespace {

constexpr int kSaveScreen = pages::kSaveDialogPage;
constexpr int kHeaderScreen = pages::kHeaderPage;

using screen::bell;

// The form editor's function keys: Help Save Prime Recalc Menu Supp Print Forms
// Ovride Return.
void redraw_editor_key_bar() {
  static constexpr uint8_t kEditorLabels[10] = {1, 5, 22, 8, 9, 7, 21, 6, 10, 4};
  screen::set_key_bar(kEditorLabels);
  screen::draw_key_bar();
}

// The dialog edits its three texts in buffers as wide as any field can be, so a
// screen whose fields are wider than ReturnName (8) or TaxpayerName (25) never
// writes past them; the texts are copied back after each pass through the fields.
struct DialogText {
  char text[256];
};

void fill_field_text(DialogText& buffer, const char* source, int width) {
  screen::copy_text(buffer.text, source, width);
  int n = static_cast<int>(std::strlen(buffer.text));
  while (n < width) buffer.text[n++] = ' ';
  buffer.text[width] = '\0';
}

// A drive letter becomes a drive root, "B:" gets its backslash; empty stays empty.
void complete_directory(char* dir) {
  screen::trim_trailing_blanks(dir);
  const size_t n = std::strlen(dir);
  if (n == 1) std::strcat(dir, ":\\");
  if (n == 2) std::strcat(dir, "\\");
}

void draw_save_screen() {
  // F1 " Help ", F2 "  Go  ", F10 "Return"; "+" (and F2) leave the last field.
  screen::set_key_context({.FunctionKeyBar = {1, 2, 0, 0, 0, 0, 0, 0, 0, 4},
                           .ExitKeyList = {screen::kKeyEsc, screen::kKeyPlus},
                           .finish_key = screen::kKeyPlus});
  screen::draw_key_bar();
  forms::select_form(0);
  forms::draw_page(0, kHeaderScreen, 1);
  forms::draw_page(0, kSaveScreen, 1);
}

// Row 24 names the file the return went to until the next key.
void show_saved_file(const char* dir) {
  char name[9];
  screen::copy_text(name, forms::return_name(), 8);
  screen::trim_trailing_blanks(name);
  char path[160];
  list_file_path(path, sizeof path, dir, name, ".PA1");
  screen::show_note((std::string("Saved ") + path).c_str());
}

constexpr int kReplaceScreen = pages::kReplaceQuestionPage;

void show_saving() {
  screen::put_text(24, 3, "Saving tax return...", screen::attrs().MessageAttr);
}

returns::ReplaceAnswer replace_answer_of(int key) {
  switch (key) {
    case '1':
      return returns::ReplaceAnswer::keep_backup;
    case '2':
      return returns::ReplaceAnswer::replace;
    case '3':
      return returns::ReplaceAnswer::keep_old;
    default:
      return returns::ReplaceAnswer::cancelled;
  }
}

}  // namespace

int ask_replace() {
  const int menu_position = screen::menu_position();
  int answer = 0;
  while (answer == 0) {
    screen::set_key_context({.ExitKeyList = {screen::kKeyEsc, screen::kKeyEnter}});
    screen::draw_key_bar();
    forms::select_form(0);
    forms::draw_page(0, kReplaceScreen, 1);
    screen::set_menu_position(0);  // the question opens on its first answer
    const int key = dialogs::select_menu_item(kReplaceScreen);
    switch (key) {
      case '1':
      case '2':
      case '3':
        answer = key;
        break;
      case screen::kKeyEsc:
        screen::bell();
        answer = screen::kKeyEsc;
        break;
      default:
        screen::bell();
        break;
    }
  }
  screen::set_menu_position(menu_position);
  return answer;
}

int save_return_file(const char* dir) {
  const returns::SaveNotice kNotice{.writing = show_saving, .time_shown = screen::shown_time()};
  returns::SaveResult result =
      returns::save_return(dir, returns::ReplaceAnswer::not_asked, kNotice);
  if (result.status == returns::SaveStatus::file_exists) {
    // The question is drawn on form 0; the save puts back the form current before it.
    const int form = forms::current_form();
    const returns::ReplaceAnswer answer = replace_answer_of(ask_replace());
    if (forms::current_form() != form) forms::select_form(form);
    result = returns::save_return(dir, answer, kNotice);
  }
  if (result.status == returns::SaveStatus::failed) screen::show_message(result.message);
  return result.status == returns::SaveStatus::saved ? 1 : 0;
}

int save_return_dialog() {
  char remembered_name[9];
  std::memcpy(remembered_name, forms::return_name(), sizeof remembered_name);

  const int first = forms::form_entry(0).page_first_field[kSaveScreen];
  const int fields_on_screen = forms::form_entry(0).page_first_field[kSaveScreen + 1] - first;
  const bool bound = fields_on_screen >= 3 && first + 2 < forms::kScreenFields;

  DialogText texts[3];
  forms::Binding previous[3];
  static constexpr int kRooms[3] = {25, 8, 25};
  const auto width = [&](int k) {
    return bound ? forms::screen_field(first + k).width : kRooms[k];
  };
  fill_field_text(texts[0], config::options().ReturnDir, width(0));
  fill_field_text(texts[1], forms::return_name(), width(1));
  fill_field_text(texts[2], forms::taxpayer_name(), width(2));
  if (bound) {
    for (int k = 0; k < 3; ++k) {
      previous[k] = forms::bind_screen_field(first + k, texts[k].text, sizeof texts[k].text);
    }
  }

  int result = 0;
  bool draw = true;
  for (;;) {
    if (draw) draw_save_screen();
    draw = true;
    const int key = input::run_entry_screen(0, kSaveScreen);
    if (bound) {
      forms::set_return_name(texts[1].text);
      forms::set_taxpayer_name(texts[2].text);
    }
    if (key == screen::kKeyEsc || key == screen::kKeyF10) {
      redraw_editor_key_bar();
      break;
    }
    if (key == screen::kKeyF1) {
      dialogs::show_key_help();
      continue;
    }
    if (key != screen::kKeyF2 && key != screen::kKeyPlus) {
      bell();
      draw = false;
      continue;
    }
    complete_directory(texts[0].text);
    if (save_return_file(texts[0].text) == 1) {
      redraw_editor_key_bar();
      show_saved_file(texts[0].text);
      if (std::memcmp(remembered_name, forms::return_name(), 8) != 0)
        dialogs::return_list_state().ReturnListStale = true;
      result = 1;
      break;
    }
  }

  // The screen's fields never keep pointing at the dialog's buffers.
  if (bound)
    for (int k = 0; k < 3; ++k) forms::rebind_screen_field(first + k, previous[k]);
  return result;
}

}  // namespace dialogs
