#pragma once
// The input and output forms a first run gives the catalogue's entries: one
// table in the resource library (forms.tsv), in the engine's own linear
// syntax, so that formulas copied as text read back as the same formulas and
// such text written elsewhere pastes as live formulas.
//
// A line of the table: command id, TAB, output form, TAB, input form, and
// any further input alternatives each after a TAB; '#' starts a comment
// line. An empty field is an empty form. A line that starts with "was" and
// a TAB, followed by the same fields, gives a default of an earlier
// version, which a profile may still hold.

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

struct SeededForms {
    // By command id; lines that name no id are left out, and so is a
    // repeated id after its first line.
    std::map<std::int32_t, SeededForm> current;
    // Every earlier default of an id.
    std::multimap<std::int32_t, SeededForm> earlier;

    // The forms an entry should have when a profile holds these for it:
    // today's default in place of an earlier one, else the profile's own.
    SeededForm Upgraded(std::int32_t commandId, SeededForm stored) const;
};

SeededForms ParseSeededForms(std::u16string_view text);

// The table of the application's resource library; empty without one.
SeededForms LoadSeededForms();

}  // namespace tq
