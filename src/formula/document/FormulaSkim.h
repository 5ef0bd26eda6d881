#pragma once
// A formula of an archive passed over without making its nodes: its saved
// form when the formula is certainly one that the reader takes as it stands
// and a save writes back byte for byte, so that a document can put off
// building such a formula until it is first needed.

#include <optional>

#include "formula/document/ArchiveOutput.h"

namespace tq {

class ArchiveInput;

// One formula's bytes taken without making its nodes: its saved form (the
// fragment a save would write for it) when the formula is certainly one the
// reader takes as it stands and writes back byte for byte; nothing when
// unsure, the input then left where it was for ReadFormula to read.
//
// This skim reads the bytes itself and throws nothing: bytes it cannot read
// end it without a fragment, and the reader then meets them.
//
// Results are taken only as a formula just read shows them, its engine not
// yet asked: a result waiting for its value ("~"), an integer result with
// nothing shown.
//
// The fragment is placed in `room` when one is given.
std::optional<ArchiveFragment> SkimFormula(ArchiveInput& in, FragmentRoom* room = nullptr);

}  // namespace tq
