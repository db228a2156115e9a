#pragma once
// The program-wide data area: every subsystem's fixed tables, together, with one
// reset. Each subsystem declares its own part in its own *_state.h header and reads
// the others' parts through data().
#include "compute/results_state.h"
#include "config/options_state.h"
#include "forms/copies_state.h"
#include "forms/definitions/definition_state.h"
#include "forms/editor_state.h"
#include "forms/form_table_state.h"
#include "forms/line_editor_state.h"
#include "forms/records_state.h"
#include "frame/frame_state.h"
#include "print/print_state.h"
#include "returns/return_list_state.h"
#include "screen/screen_state.h"

struct ProgramData {
  frame::FrameState frame;
  screen::ScreenState screen;
  config::OptionsState options;
  forms::FormTableState form_table;
  forms::DefinitionState definitions;
  forms::RecordsState records;
  forms::CopiesState copies;
  forms::LineEditorState line_editor;
  forms::EditorState editor;
  compute::ResultsState results;
  returns::ReturnListState return_list;
  print::PrintState print;
};

ProgramData& data();

// Puts every table back as it is before start-up (tests use it between cases).
void reset_program_data();
