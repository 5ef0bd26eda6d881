#include "engine/CompactBody.h"

#include <algorithm>
#include <utility>

namespace tq {

CompactBody::Node CompactBody::Append(Step step, Real initial) {
    nodes_.push_back(step);
    values_.push_back(std::move(initial));
    // The values never move once the body is made: see Evaluate.
    operands_.clear();
    for (const Real& value : values_)
        operands_.push_back(&value);
    return static_cast<Node>(nodes_.size() - 1);
}

CompactBody::Node CompactBody::Constant(Real value) {
    return Append(Step{}, std::move(value));
}

CompactBody::Node CompactBody::Variable(std::int32_t digits) {
    Step step;
    step.kind = Kind::Variable;
    step.digits = digits;
    return Append(step, Real());
}

CompactBody::Node CompactBody::Negate(Node x) {
    Step step;
    step.kind = Kind::Negate;
    step.x = x;
    return Append(step, Real());
}

CompactBody::Node CompactBody::Arithmetic(Operation operation, Node x, Node y) {
    Step step;
    switch (operation) {
        case Operation::Add:
            step.kind = Kind::Add;
            break;
        case Operation::Subtract:
            step.kind = Kind::Subtract;
            break;
        case Operation::Multiply:
            step.kind = Kind::Multiply;
            break;
        case Operation::Divide:
            step.kind = Kind::Divide;
            break;
    }
    step.x = x;
    step.y = y;
    return Append(step, Real());
}

CompactBody::Node CompactBody::Call(UnaryFunction<Real> function, Node argument,
                                    std::int32_t workingBits, std::int32_t literalBits) {
    Step step;
    step.kind = Kind::CallUnary;
    step.x = argument;
    step.function = static_cast<std::int32_t>(unary_.size());
    step.workingBits = workingBits;
    step.literalBits = literalBits;
    unary_.push_back(std::move(function));
    return Append(step, Real());
}

CompactBody::Node CompactBody::Call(AngleFunction<Real> function, AngleMeasure angle, Node argument,
                                    std::int32_t workingBits, std::int32_t literalBits) {
    Step step;
    step.kind = Kind::CallAngle;
    step.x = argument;
    step.function = static_cast<std::int32_t>(angle_.size());
    step.workingBits = workingBits;
    step.literalBits = literalBits;
    step.angle = angle;
    angle_.push_back(std::move(function));
    return Append(step, Real());
}

CompactBody::Node CompactBody::Call(BinaryFunction<Real> function, Node x, Node y) {
    Step step;
    step.kind = Kind::CallBinary;
    step.x = x;
    step.y = y;
    step.function = static_cast<std::int32_t>(binary_.size());
    binary_.push_back(std::move(function));
    return Append(step, Real());
}

void CompactBody::NoteExponent(const Real& x) {
    if (x.IsZero() || x.IsNaN() || x.IsInf())
        return;
    const std::int64_t e = mpfr_get_exp(x.Mpfr());
    if (!largest_ || e > *largest_)
        largest_ = e;
}

const Real& CompactBody::RoundedArgument(const Step& step) {
    const Real& argument = *operands_[step.x];
    const std::int32_t bits =
        std::max(step.workingBits, std::min(argument.GetPrecisionBits(), step.literalBits));
    if (argument.GetPrecisionBits() == bits)
        return argument;
    argument_ = argument;
    argument_.SetPrecisionBits(bits);
    return argument_;
}

const Real& CompactBody::Evaluate(const Real& variable) {
    largest_.reset();
    // A binding keeps its value under the value's own digits and is read at
    // the working digits as a value cache derives it.
    if (variable.GetPrecisionBits() != filedBits_) {
        filedBits_ = variable.GetPrecisionBits();
        filedDigits_ = variable.GetPrecisionDigits();
    }
    const std::int32_t filed = filedDigits_;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Step& step = nodes_[i];
        Real& value = values_[i];
        switch (step.kind) {
            case Kind::Constant:
                break;
            case Kind::Variable:
                // Read at its own digits the variable is itself: no copy.
                if (filed == step.digits) {
                    operands_[i] = &variable;
                    break;
                }
                operands_[i] = &value;
                value = variable;
                if (filed > step.digits)
                    value.LimitPrecisionDigits(step.digits);
                else
                    value.SetPrecisionDigits(step.digits);
                break;
            case Kind::Negate:
                value = -*operands_[step.x];
                break;
            case Kind::Add:
                NoteExponent(*operands_[step.x]);
                NoteExponent(*operands_[step.y]);
                value = *operands_[step.x] + *operands_[step.y];
                break;
            case Kind::Subtract:
                NoteExponent(*operands_[step.x]);
                NoteExponent(*operands_[step.y]);
                value = *operands_[step.x] - *operands_[step.y];
                break;
            case Kind::Multiply:
                value = *operands_[step.x] * *operands_[step.y];
                break;
            case Kind::Divide:
                value = *operands_[step.x] / *operands_[step.y];
                break;
            case Kind::CallUnary:
                value = unary_[step.function](RoundedArgument(step));
                break;
            case Kind::CallAngle:
                value = angle_[step.function](RoundedArgument(step), step.angle);
                break;
            case Kind::CallBinary:
                value = binary_[step.function](*operands_[step.x], *operands_[step.y]);
                break;
        }
    }
    return *operands_.back();
}

}  // namespace tq
