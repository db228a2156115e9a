#pragma once
// The working definition tables (form 0's and the shared tax-form tables), the
// StringPool of line labels and the DefinitionCache.
#include <cstdint>

#include "forms/definitions/descriptors.h"

namespace forms {

struct DefinitionState {
  char screen_strings[kScreenStringBlock] = {};
  LabelDescriptor screen_labels[kScreenLabels];
  FieldDescriptor screen_fields[kScreenFields];

  char form_strings[kFormStringBlock] = {};
  LabelDescriptor form_labels[kFormLabels];
  FieldDescriptor form_fields[kFormFields];

  // Bytes of each string block in use (label texts with their NULs); the cached
  // copy of a tax form takes exactly this many.
  uint16_t screen_strings_used = 0;
  uint16_t form_strings_used = 0;

  char StringPool[kStringPoolSize] = {};
  char* string_pool_top = nullptr;  // null means the pool's start
  // Room given to a form's field strings at its first load (a reload must fit it).
  uint16_t string_pool_room[12] = {};

  uint8_t* cache_next = nullptr;  // next free 16-byte unit of the DefinitionCache
  uint32_t cache_free_units = 0;
  // Units given to each form's cached copy (a later copy must fit the same space).
  uint16_t cache_units[12] = {};

  uint16_t WorkingForm = 0;
  bool FederalDirFirst = false;
  char ScreenFile[13] = "PASCRN1.S91";
};

// This room's part of the program-wide data area (program_data.h).
DefinitionState& definition_state();

}  // namespace forms
