#pragma once
// The values of user variables and units already evaluated while the
// definitions stay as they are, each with what its evaluation read from and
// left in the evaluation's state, so that a definition used again at the same
// precision from the same state is not evaluated again (a chain of
// definitions that each use the two before would otherwise be evaluated an
// exponential number of times). A change of any definition, or an error filed
// on one, makes everything here stale.

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include <gmp.h>
#include <mpfr.h>

#include "engine/ExpressionTypes.h"
#include "numbers/Complex.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ExpressionKey.h"
#include "numbers/FastChange.h"
#include "numbers/Integer.h"
#include "numbers/NumberMeasure.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

// A noiseTop or cancelTop where no sum cancelled.
inline constexpr std::int64_t kNoNoise = std::numeric_limits<std::int64_t>::min() / 4;

// What a reading notes beside its value for the check: the widest literals,
// whether a function may have absorbed digits, the worst resolution of a
// call, whether a branch was taken, and the largest exponents of the terms
// added (each only where `saw`) and of those that cancelled past the digits
// shown. A definition's evaluation counts its own from none, files them with
// its value and joins them to the pass's; a replay joins the filed ones.
struct CheckNotes {
    std::int32_t literalBits = 0;
    std::int32_t passLiteralBits = 0;
    bool absorbed = false;
    ResolvingBits resolving;
    bool branched = false;
    std::array<std::int64_t, 2> largest{0, 0};
    std::array<bool, 2> saw{false, false};
    std::int64_t noiseTop = kNoNoise;
    std::int64_t cancelTop = kNoNoise;
};

// The larger exponent per axis, of those seen.
inline void JoinLargest(std::array<std::int64_t, 2>& largest, std::array<bool, 2>& saw,
                        const std::array<std::int64_t, 2>& other,
                        const std::array<bool, 2>& otherSaw) {
    for (std::size_t axis = 0; axis < 2; ++axis) {
        if (otherSaw[axis] && (!saw[axis] || other[axis] > largest[axis])) {
            largest[axis] = other[axis];
            saw[axis] = true;
        }
    }
}

class DefinitionMemo {
public:
    // Everything a definition's value may depend on besides its text and the
    // definitions: the number type, the precisions, the pass's hold on the
    // messages and the branch counter.
    struct Key {
        ExpressionKey definition;
        ExpressionKind kind = EXPRESSION_RESULT;
        NumberType numberType = NUMBER_TYPE_NONE;
        std::int32_t working = 0;
        std::int32_t workingBits = 0;
        std::int32_t storage = 0;
        std::int32_t checkDigits = 0;
        bool holding = false;
        BranchSelector branch = 0;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // The unit state that a text reads as it finds it and overwrites.
    struct UnitState {
        CompoundNumberMeasure lastUnitMeasure;
        CompoundNumberMeasure writtenMeasure;
        std::u16string unitCategoryText;
        std::u16string unitNameText;
        bool operator==(const UnitState&) const = default;
    };
    // What one evaluation of a definition gave and did.
    struct Outcome {
        UnitState entry;
        std::variant<Real, Integer, Rational, Complex> value;
        UnitState exit;
        std::int32_t literalSign = 0;
        BranchSelector branch = 0;
        // Added to the evaluation's notes.
        CheckNotes notes;
        // How much deeper than where it started the evaluation nested
        // brackets and definitions, so that a use nearer a bound still fails.
        std::int32_t depth = 0;
        std::int32_t definitionDepth = 0;
        // Its own error bound: the roundings it counted from none (-1 where
        // none holds), in units of 2^roundingsShift, and whether every 0 part
        // it made was exact.
        std::int64_t roundings = -1;
        std::int64_t roundingsShift = 0;
        bool zerosHeld = false;
        // Whether anything in it was rounded, as MPFR's flag or a kept
        // constant's copy tells.
        bool rounded = true;
    };

    DefinitionMemo() = default;
    // The recent finds point into this memo's own tree.
    DefinitionMemo(const DefinitionMemo&) = delete;
    DefinitionMemo& operator=(const DefinitionMemo&) = delete;

    // Forgets everything when the definitions' generation moved on.
    void Follow(std::uint64_t generation) {
        if (generation != generation_) {
            Clear();
            generation_ = generation;
        }
    }

    // The outcome filed under the key, or null; it holds only where the
    // evaluation stands in its entry state.
    const Outcome* Find(const Key& key) const {
        // The few definitions a text reads again at every evaluation are
        // found without the tree's comparisons.
        for (std::size_t i = 0; i < recentCount_; ++i) {
            if (recent_[i].key == key)
                return recent_[i].outcome;
        }
        const auto it = outcomes_.find(key);
        if (it == outcomes_.end())
            return nullptr;
        recent_[recentNext_] = {key, &it->second};
        recentNext_ = (recentNext_ + 1) % recent_.size();
        recentCount_ = std::max(recentCount_, recentNext_ == 0 ? recent_.size() : recentNext_);
        return &it->second;
    }

    // Files an outcome of an evaluation that began at `generation`; nothing
    // when the definitions changed meanwhile.
    void File(const Key& key, Outcome outcome, std::uint64_t generation) {
        if (generation != generation_)
            return;
        const std::size_t bytes = BytesOf(outcome.value);
        if (outcomes_.size() >= kMaxOutcomes || bytes_ + bytes > kMaxBytes)
            Clear();
        if (bytes > kMaxBytes)
            return;
        const auto [it, inserted] = outcomes_.try_emplace(key);
        if (!inserted)
            bytes_ -= std::min(bytes_, BytesOf(it->second.value));
        it->second = std::move(outcome);
        bytes_ += bytes;
    }

private:
    void Clear() {
        outcomes_.clear();
        bytes_ = 0;
        recentCount_ = 0;
        recentNext_ = 0;
    }

    // Bounds on what is kept, far above what one document uses at a few
    // precisions; past them everything is dropped and made again.
    static constexpr std::size_t kMaxOutcomes = 1 << 14;
    static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;

    // The limbs of a value, near enough.
    static std::size_t BytesOf(const std::variant<Real, Integer, Rational, Complex>& value) {
        constexpr std::size_t kLimb = sizeof(mp_limb_t);
        if (const auto* x = std::get_if<Real>(&value))
            return static_cast<std::size_t>(mpfr_get_prec(x->Mpfr())) / 8 + kLimb;
        if (const auto* z = std::get_if<Complex>(&value))
            return static_cast<std::size_t>(mpfr_get_prec(z->RealPart().Mpfr()) +
                                            mpfr_get_prec(z->ImagPart().Mpfr())) /
                       8 +
                   2 * kLimb;
        if (const auto* n = std::get_if<Integer>(&value))
            return (mpz_size(n->Get()) + 1) * kLimb;
        const Rational& q = std::get<Rational>(value);
        return (mpz_size(mpq_numref(q.Get())) + mpz_size(mpq_denref(q.Get())) + 2) * kLimb;
    }

    std::uint64_t generation_ = 0;
    std::map<Key, Outcome> outcomes_;
    std::size_t bytes_ = 0;
    // The last keys found and their outcomes, whose nodes stay in place
    // until the tree is cleared (an outcome filed again is assigned in its
    // node).
    struct Recent {
        Key key;
        const Outcome* outcome = nullptr;
    };
    mutable std::array<Recent, 4> recent_{};
    mutable std::size_t recentCount_ = 0;
    mutable std::size_t recentNext_ = 0;
};

}  // namespace tq
