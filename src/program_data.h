#pragma once
// The program-wide data area: every room's fixed tables, together, with one reset.
// Each room declares its part and the accessor to it in its own *_state.h header and
// includes only the state headers of its own room and the rooms below; this file and
// program_data.cpp alone see every part (tests include it for the reset).
#include "compute/results_state.h"
#include "config/options_state.h"
#include "dialogs/print_menu_state.h"
#include "dialogs/return_list_state.h"
#include "editor/editor_state.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/form_table_state.h"
#include "forms/records_state.h"
#include "forms/work_file_state.h"
#include "frame/frame_state.h"
#include "input/line_editor_state.h"
#include "print/driver_state.h"
#include "print/print_state.h"
#include "screen/screen_state.h"

struct ProgramData {
  frame::FrameState frame;
  screen::ScreenState screen;
  config::OptionsState options;
  dialogs::PrintMenuState print_menu;
  forms::FormTableState form_table;
  forms::DefinitionState definitions;
  forms::RecordsState records;
  forms::CopiesState copies;
  forms::WorkFileState work_file;
  input::LineEditorState line_editor;
  editor::EditorState editor;
  compute::ResultsState results;
  dialogs::ReturnListState return_list;
  print::PrintState print;
  print::DriverState driver;
};

// Puts every table back as it is before start-up (tests use it between cases).
void reset_program_data();
