#include "formula/document/FormulaSkim.h"

namespace tq {

std::optional<ArchiveFragment> SkimFormula(ArchiveInput&) {
    return std::nullopt;
}

}  // namespace tq
