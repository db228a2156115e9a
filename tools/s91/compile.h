#pragma once
// Sources to compiled files: what s91c does, callable from tests.
#include <map>
#include <string>
#include <vector>

#include "s91/diagnostics.h"
#include "s91/model.h"

namespace s91 {

struct SourceFile {
  std::string name;  // for messages
  std::string text;
};

struct Compiled {
  std::vector<Definition> definitions;       // in source order
  std::map<std::string, std::string> files;  // "PASCRN1.S91" -> bytes; "DE91.S91"
  // "pa40.h" -> the field-name header of every tax form that has a name.
  std::map<std::string, std::string> field_headers;
  // The page-number header of the named screens.
  std::string page_header;
};

// Parses and checks every source together (the StringPool check needs all of them)
// and builds the files: one per screen file, and DE91.S91 when `de91` is set or a tax
// form is among the sources. Nothing is built when anything was refused.
bool compile_sources(const std::vector<SourceFile>& sources, bool de91, Compiled& out,
                     Diagnostics& diags);

// Reads a compiled file back: DE91.S91 when `de91`, else a screen file named
// `screen_file` ("PASCRN1").
bool read_compiled(const std::string& bytes, bool de91, const std::string& screen_file,
                   std::vector<Definition>& out, std::string& error);

}  // namespace s91
