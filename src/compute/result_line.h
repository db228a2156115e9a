#pragma once
// The result line under every page of the form editor.
namespace compute {

// Writes "TAX = " with the PA-40's tax and then its overpayment or balance due on
// row 24, from the PA-40's summary values.
void show_result_line();

}  // namespace compute
