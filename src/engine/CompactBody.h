#pragma once
// The body of a Real sum, product or integral read once: its operations in
// the order the grammar performs them, with the bound variable as a slot,
// evaluated for each term into values kept from term to term. It computes
// with the very operations and callbacks the grammar calls, so a value and a
// failure are the grammar's own; what it cannot do exactly so is never made
// into one (see Evaluation::CompileBody). A derivative's body is read so too,
// for its Taylor series in balls (Series).

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/BuiltinCallbacks.h"
#include "numbers/AngleMeasure.h"
#include "numbers/BallSeries.h"
#include "numbers/FastChange.h"
#include "numbers/Real.h"

namespace tq {

class CompactBody {
public:
    using Node = std::int32_t;
    enum class Operation : std::uint8_t { Add, Subtract, Multiply, Divide };
    // What a term leaves in one of the grammar's two unit measures (of the
    // last unit read, and the one written for the result), in terms of what
    // they held before the term.
    enum class MeasureSource : std::uint8_t { Unchanged, LastBefore, Empty };

    // A sum or difference of the last evaluation as the grammar notes it:
    // its operands' and its value's binary exponents (kNoExponent for 0, an
    // infinity or NaN), and whether an operand held a rounding.
    static constexpr std::int64_t kNoExponent = std::numeric_limits<std::int64_t>::min() / 2;
    struct SumNote {
        std::int64_t x = kNoExponent;
        std::int64_t y = kNoExponent;
        std::int64_t value = kNoExponent;
        bool rounded = false;
    };

    // A body computes at the working bits it was read at only: its
    // literals, constants and calls were made for them.
    explicit CompactBody(std::int32_t workingBits);
    std::int32_t WorkingBits() const { return workingBits_; }

    // Each maker appends a node whose operands are earlier nodes and gives
    // its index; the last node made is the body's value. A constant is
    // `rounded` where the grammar's reading of it rounds at every read.
    Node Constant(Real value, bool rounded);
    // The variable as a binding filed at the variable's own precision reads
    // at a working precision of `digits`.
    Node Variable(std::int32_t digits);
    Node Negate(Node x);
    // A sum or difference first notes both operands' magnitudes.
    Node Arithmetic(Operation operation, Node x, Node y);
    // A one-argument built-in: its argument rounded as the argument reader
    // rounds it, to `workingBits` but never below the bits of the literals
    // it was made of (`literalBits`, 0 for none), then the callback.
    // `fastChange` tells where the function saturates (see NoteSaturations).
    // `series` tells how the function carries a Taylor series (see Series).
    Node Call(UnaryFunction<Real> function, Node argument, std::int32_t workingBits,
              std::int32_t literalBits, FastChange fastChange = FastChange::None,
              SeriesRule series = SeriesRule::None);
    Node Call(AngleFunction<Real> function, AngleMeasure angle, Node argument,
              std::int32_t workingBits, std::int32_t literalBits,
              FastChange fastChange = FastChange::None, SeriesRule series = SeriesRule::None);
    Node Call(BinaryFunction<Real> function, Node x, Node y, SeriesRule series = SeriesRule::None);
    void SetMeasureEffect(MeasureSource last, MeasureSource written) {
        lastMeasure_ = last;
        writtenMeasure_ = written;
    }
    MeasureSource LastMeasureEffect() const { return lastMeasure_; }
    MeasureSource WrittenMeasureEffect() const { return writtenMeasure_; }

    // x at `bits` bits (at least x's), exactly: x itself or its copy in
    // `wide`, so that MPFR may take its paths for operands of one precision.
    static mpfr_srcptr Widened(const Real& x, mpfr_prec_t bits, Real& wide);

    // acc * y rounded once to acc's precision, to nearest with ties to even,
    // as mpfr_mul(acc, acc, y) rounds it (raising MPFR's inexact flag where
    // it rounds), for regular numbers of up to three limbs; false, acc
    // unchanged, where mpfr_mul must make it.
    static bool ProductInPlace(Real& acc, mpfr_srcptr y);

    // The body's value with the variable at `variable`, valid until the next
    // evaluation (or the variable's next change); the operations' exceptions
    // where one fails. MPFR's inexact flag is raised as the grammar's reading
    // raises it. The grammar notes the magnitudes of a sum's operands only
    // where one holds a rounding, unless `noteEverySum`. With `count`, also
    // how far the value may lie from the exact value of its text at that
    // variable (see ErrorCount).
    const Real& Evaluate(const Real& variable, bool noteEverySum, double* count = nullptr);
    // A count c of the last counted evaluation: the value lies within
    // c * 2^-WorkingBits() of itself from the exact one (the variable taken
    // as exact); infinite where none is known (a call, a cancellation into
    // 0, a count past what first-order terms may neglect).
    static constexpr double kNoCount = std::numeric_limits<double>::infinity();
    // The largest count a value of `workingBits` may carry: past 2^-24 of
    // it the second-order terms would no longer lie within the slack of the
    // factors that cover them.
    static double CountCap(std::int32_t workingBits);
    // The largest binary exponent of a regular operand of a sum or
    // difference in the last evaluation, as the grammar notes magnitudes.
    const std::optional<std::int64_t>& LargestExponent() const { return largest_; }
    // Every sum and difference of the last evaluation where they were noted
    // as outside loops; none otherwise.
    const std::vector<SumNote>& Sums() const { return sums_; }
    // From now on each evaluation notes where a call rounded onto 1 what
    // `wantedBits` of a value would show (see ResolvingBitsOf); 0 notes none.
    void NoteSaturations(std::int64_t wantedBits) { saturationWanted_ = wantedBits; }
    // The worst such saturation of the last evaluation; Resolved for none.
    const ResolvingBits& Saturation() const { return saturation_; }

    // Whether the body adds or subtracts anywhere.
    bool HasSums() const { return hasSums_; }
    // A call as a series evaluation meets it: its fast change, whether the
    // grammar reads it as a function of one argument, its argument's series
    // (a power's base), a power's exponent's, and its value's.
    struct SeriesCall {
        SeriesRule rule;
        FastChange fastChange;
        bool oneArgument;
        const BallSeries& argument;
        const BallSeries* exponent;
        const BallSeries& value;
    };
    using SeriesCheck = std::function<bool(const SeriesCall&)>;
    // The body's Taylor series in `variable` (see BallSeries), each operation
    // at `bits`, each value but a constant's widened by 2^widen of its size
    // where given (the grammar's roundings); nothing where a call has no
    // rule, reads an angle other than in radians, or `check` refuses it, or
    // a value is not finite.
    std::optional<BallSeries> Series(const BallSeries& variable, std::int64_t bits,
                                     std::optional<std::int64_t> widen,
                                     const SeriesCheck& check) const;

private:
    enum class Kind : std::uint8_t {
        Constant,
        Variable,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        CallUnary,
        CallAngle,
        CallBinary
    };
    struct Step {
        Kind kind = Kind::Constant;
        Node x = -1;
        Node y = -1;
        // Variable: the working digits it is read at, and their bits (0
        // where they have none). Calls: the index of the callback, the
        // working bits and literal bits of the argument.
        std::int32_t digits = 0;
        std::int32_t function = -1;
        std::int32_t workingBits = 0;
        std::int32_t literalBits = 0;
        // Variable: an earlier read at the same digits, whose value and
        // rounding it takes; -1 for none.
        Node same = -1;
        AngleMeasure angle = ANGLE_RADIANS;
        FastChange fastChange = FastChange::None;
        SeriesRule series = SeriesRule::None;
    };
    // Node i's series from its operands' (see Series).
    std::optional<BallSeries> SeriesStep(std::size_t i, const std::vector<BallSeries>& done,
                                         const BallSeries& variable, std::int64_t bits,
                                         const SeriesCheck& check) const;

    // An operand widened to an operation's precision. A constant's is made
    // once and taken again while the precision holds.
    struct WideSlot {
        Real value;
        bool steady = false;
        bool filled = false;
    };
    static mpfr_srcptr Widened(const Real& x, mpfr_prec_t bits, WideSlot& wide);

    Node Append(Step step, Real initial);
    // Each computes in place where it can (false where Real's operator must)
    // and tells whether it rounded; a sum and a product there are exact.
    static bool AddInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                           WideSlot& wideY);
    static bool SubtractInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                                WideSlot& wideY, bool& rounded);
    static bool MultiplyInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                                WideSlot& wideY);
    static bool DivideInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                              WideSlot& wideY, bool& rounded);
    void NoteExponent(const Real& x);
    // Evaluate's steps. Tracking what each value holds of a rounding, they
    // note the sums as the grammar outside loops does: the magnitudes only
    // of those with a rounded operand, and each sum in Sums(). Otherwise
    // they note every sum's magnitudes, as inside loops.
    // With kCount, each node's error count as well (ErrorAfter).
    template <bool kTrackRounding, bool kCount = false>
    void Run(const Real& variable);
    // Node i's value; whether its own operation rounded, where tracked.
    template <bool kTrackRounding, bool kCount>
    bool RunStep(std::size_t i, const Real& variable);
    // The variable at node i's digits: itself where they are its own.
    template <bool kTrackRounding, bool kCount>
    void ReadVariable(std::size_t i, const Real& variable, bool& rounded);
    template <bool kTrackRounding, bool kCount>
    void AddOrSubtract(std::size_t i, bool& rounded);
    // Node i's error count from its operands' and its own rounding.
    double ErrorAfter(std::size_t i, bool rounded) const;
    // One rounding of `value` to its precision, in units of the working
    // bits' last place.
    double RoundingCount(const Real& value) const;
    // c units of x's magnitude in units of r's: |x| c / |r|, rounded up.
    double Carried(double c, const Real& x, const Real& r) const;
    double Capped(double c) const { return c <= countCap_ ? c : kNoCount; }
    // The argument as the argument reader hands it to the callback.
    const Real& RoundedArgument(const Step& step);
    void NoteSaturation(const Step& step, const Real& argument);

    std::int32_t workingBits_ = 0;
    std::vector<Step> nodes_;
    std::vector<Real> values_;
    // Where each node's value is read: its own, or the variable itself.
    std::vector<const Real*> operands_;
    // Each node's operands widened to its precision.
    std::vector<WideSlot> wideX_;
    std::vector<WideSlot> wideY_;
    std::vector<UnaryFunction<Real>> unary_;
    // Each unary callback's plain function where it holds one, called
    // without the wrapper's dispatch; null otherwise.
    std::vector<Real (*)(const Real&)> unaryPlain_;
    std::vector<AngleFunction<Real>> angle_;
    std::vector<BinaryFunction<Real>> binary_;
    Real argument_;
    std::optional<std::int64_t> largest_;
    // Per node, whether its value holds a rounding of the last evaluation
    // (or, for a constant, of every read); whether a constant does.
    std::vector<std::uint8_t> rounded_;
    bool roundedConstant_ = false;
    // Per node, its error count in the last counted evaluation (constants'
    // from the start); the largest count a bound may carry, where its
    // second-order terms lie far below its first.
    std::vector<double> errors_;
    double countCap_ = 0;
    bool hasSums_ = false;
    std::vector<SumNote> sums_;
    std::int64_t saturationWanted_ = 0;
    ResolvingBits saturation_;
    // The digits of the variable's last precision.
    std::int32_t filedBits_ = 0;
    std::int32_t filedDigits_ = 0;
    MeasureSource lastMeasure_ = MeasureSource::Unchanged;
    MeasureSource writtenMeasure_ = MeasureSource::Unchanged;
};

// One loop's body: where its text starts, its variable, and its compact
// form once the first term has been read by the grammar.
struct LoopBody {
    LoopBody(std::u16string name, std::int32_t bodyStart)
        : variable(std::move(name)), start(bodyStart) {}

    std::u16string variable;
    std::int32_t start = 0;
    bool compiled = false;
    std::unique_ptr<CompactBody> compact;
    // The last value the grammar read.
    Real parsed;
};

}  // namespace tq
