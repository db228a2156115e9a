#pragma once
// The attached statements: every selected Statement of the return printed as plain
// text pages, under a page heading of their own.

namespace print {

// Prints every Statement marked in CopySelected and not yet in CopyPrinted, in
// CopyTable order. Returns 1.
int print_statements();
void print_statement(int copy);
void statement_rows(int copy);
void statement_title();
void statement_page_header();
void statement_rule();

}  // namespace print
