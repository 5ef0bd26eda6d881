#pragma once
// The input and output forms a first run gives the catalogue's entries: one
// table in the resource library (forms.tsv), in the engine's own linear
// syntax, so that formulas copied as text read back as the same formulas and
// such text written elsewhere pastes as live formulas.
//
// A line of the table: command id, TAB, output form, TAB, input form, and
// any further input alternatives each after a TAB; '#' starts a comment
// line. An empty field is an empty form.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tq {

struct SeededForm {
    std::u16string output;
    // The alternatives joined by CR LF, as the input form holds them.
    std::u16string input;
};

// The table by command id; lines that name no id are left out, and so is a
// repeated id after its first line.
std::map<std::int32_t, SeededForm> ParseSeededForms(std::u16string_view text);

// The table of the application's resource library; empty without one.
std::map<std::int32_t, SeededForm> LoadSeededForms();

}  // namespace tq
