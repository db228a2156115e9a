#pragma once
// The copies of the open return: the ChainTable, adding forms, walking copy chains,
// and swapping the copies of multi-copy forms through the work file.
#include <cstdint>

#include "forms/copies_state.h"

namespace forms {

struct ChainEntry {
  uint8_t form, parent_form, parent_field;
};
// Ends with form 255.
extern const ChainEntry ChainTable[];

struct ChainParent {
  uint8_t parent_form = 0, field = 0, field2 = 0;
};

int can_attach(int form);
ChainParent find_chain_parent(int form);
int add_form(int form);
int nth_copy(int form, int n);
int switch_copy(int form, int copy);
int save_copy(int copy);
int load_copy(int copy);

}  // namespace forms
