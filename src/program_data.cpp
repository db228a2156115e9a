#include "program_data.h"

#include <new>

namespace {
// Allocated once: the tables hold pointers into themselves, so the area never moves.
ProgramData* g_data = new ProgramData();
}  // namespace

void reset_program_data() {
  g_data->~ProgramData();
  new (g_data) ProgramData();
}

namespace frame {
FrameState& frame_state() {
  return g_data->frame;
}
}  // namespace frame
namespace screen {
ScreenState& screen_state() {
  return g_data->screen;
}
}  // namespace screen
namespace config {
OptionsState& options_state() {
  return g_data->options;
}
}  // namespace config
namespace forms {
FormTableState& form_table_state() {
  return g_data->form_table;
}
DefinitionState& definition_state() {
  return g_data->definitions;
}
RecordsState& records_state() {
  return g_data->records;
}
CopiesState& copies_state() {
  return g_data->copies;
}
WorkFileState& work_file_state() {
  return g_data->work_file;
}
}  // namespace forms
namespace editor {
EditorState& editor_state() {
  return g_data->editor;
}
}  // namespace editor
namespace input {
LineEditorState& line_editor_state() {
  return g_data->line_editor;
}
}  // namespace input
namespace compute {
ResultsState& results_state() {
  return g_data->results;
}
}  // namespace compute
namespace print {
DriverState& driver_state() {
  return g_data->driver;
}
}  // namespace print
namespace dialogs {
PrintMenuState& print_menu_state() {
  return g_data->print_menu;
}
ReturnListState& return_list_state() {
  return g_data->return_list;
}
}  // namespace dialogs
namespace print {
PrintState& print_state() {
  return g_data->print;
}
}  // namespace print
