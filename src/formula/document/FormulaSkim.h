#pragma once
// A formula's bytes taken without making its nodes.

#include <optional>

#include "formula/document/ArchiveOutput.h"

namespace tq {

class ArchiveInput;

// One formula's bytes taken without making its nodes: its saved form (the
// fragment a save would write for it) when the formula is certainly one the
// reader takes as it stands and writes back byte for byte; nothing when
// unsure. May throw what ArchiveInput throws. Unless it returns a fragment,
// the input is left anywhere: the caller keeps a copy of the input from
// before and reads the formula with ReadFormula from that copy.
std::optional<ArchiveFragment> SkimFormula(ArchiveInput& in);

}  // namespace tq
