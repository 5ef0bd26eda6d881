// The digits survey: evaluates every case of a large differential table
// (tools/gen_digits_table.py tsv N, or tsv-complex N) by the engine, reads
// each Real result, or each part of each listed Complex value, as the result
// display shows it and prints the rate of each kind of wrong result per
// digits count and per shape of expression, with the worst examples of each,
// and the time per case with the check at a higher precision against the
// same engine with it off. A Real row may name its angle measure in a seventh
// field (tsv-angles), and after it the value of a variable x it reads (a
// derivative's point). The cases file holds each case's times and what its
// result shows, the cases the tallies leave out too (with blank times), so
// that two builds' files can be compared row by row
// (tools/compare_survey_cases.py). Built on request (target digits_survey),
// never run as a test.
//
//     digits_survey [table.tsv] [examples per kind] [cases.tsv]

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchEnvironment.h"
#include "QuietWindow.h"
#include "engine/CCalcEngine.h"
#include "engine/CVariableExpression.h"
#include "formula/tree/DisplayedDigits.h"

namespace {

using namespace tq;
using test::DigitsCase;
using test::Reference;
using test::ShownDigits;
using test::Verdict;

struct Row {
    std::u16string text;
    std::int32_t precision = 0;
    Reference reference = Reference::kValue;
    std::string digits;
    std::int32_t exponent = 0;
    std::string shape;  // which of the generator's shapes it was drawn from
    std::int32_t angle = ANGLE_RADIANS;
    std::u16string point{};  // x's definition, where the row reads x

    DigitsCase Case() const { return {text, precision, reference, digits, exponent}; }
};

bool ReadRow(const std::string& line, Row& row) {
    std::array<std::string, 6> field;
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (start > line.size())
            return false;
        const std::size_t tab = i + 1 < field.size() ? line.find('\t', start) : line.size();
        if (tab == std::string::npos)
            return false;
        field[i] = line.substr(start, tab - start);
        start = tab + 1;
    }
    static const std::map<std::string, Reference> kinds = {
        {"value", Reference::kValue},
        {"zero", Reference::kZero},
        {"none", Reference::kNoValue},
        {"unstable", Reference::kUnstable},
        {"range", Reference::kRange},
        {"tie", Reference::kTie},
        // Complex: a value whose cancellation needs more digits than the
        // engine may take; left out as one past the exponent range is.
        {"limit", Reference::kRange}};
    const auto kind = kinds.find(field[2]);
    if (kind == kinds.end())
        return false;
    row = {WidenString(field[0]), std::stoi(field[1]),
           kind->second,          field[3],
           std::stoi(field[4]),   field[5]};
    // A seventh field, where there is one, is the angle measure.
    if (const std::size_t tab = field[5].find('\t'); tab != std::string::npos) {
        row.shape = field[5].substr(0, tab);
        row.angle = std::stoi(field[5].substr(tab + 1));
        if (const std::size_t next = field[5].find('\t', tab + 1); next != std::string::npos)
            row.point = WidenString(field[5].substr(next + 1));
    }
    return true;
}

std::string MeasureSuffix(std::int32_t angle) {
    return angle == ANGLE_RADIANS ? "" : angle == ANGLE_DEGREES ? " (degrees)" : " (grads)";
}

// A row of the Complex table: the reference's values as the engine lists
// them (the principal value first), each part's digits and exponent.
struct ComplexRow {
    Row row;
    std::int32_t angle = ANGLE_RADIANS;
    std::vector<std::array<ShownDigits, 2>> values;
};

bool ReadComplexRow(const std::string& line, ComplexRow& out) {
    std::array<std::string, 6> field;
    std::size_t start = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const std::size_t tab = i + 1 < field.size() ? line.find('\t', start) : line.size();
        if (tab == std::string::npos)
            return false;
        field[i] = line.substr(start, tab - start);
        start = tab + 1;
    }
    // The Real reader takes text, digits, kind, digits, exponent, shape.
    if (!ReadRow(field[0] + "\t" + field[1] + "\t" + field[3] + "\t0\t0\t" + field[5], out.row))
        return false;
    out.angle = std::stoi(field[2]);
    out.values.clear();
    std::istringstream values(field[4]);
    std::string value;
    while (std::getline(values, value, ';')) {
        std::istringstream parts(value);
        std::string re;
        std::string im;
        std::int32_t reExponent = 0;
        std::int32_t imExponent = 0;
        if (!(parts >> re >> reExponent >> im >> imExponent))
            return false;
        out.values.push_back({test::Normalized(re, reExponent), test::Normalized(im, imExponent)});
    }
    return true;
}

// The number of correct significant digits of the shown value: -log10 of
// its relative error, 0 where the sign or the zero is wrong.
double CorrectDigits(const ShownDigits& shown, const ShownDigits& truth) {
    if (shown.IsZero() || truth.IsZero() || (shown.digits[0] == '-') != (truth.digits[0] == '-'))
        return 0;
    const auto value = [](const ShownDigits& d, mpfr_t v) {
        const bool negative = d.digits[0] == '-';
        const std::string text = std::string(negative ? "-0." : "0.") +
                                 d.digits.substr(negative ? 1 : 0) + "e" +
                                 std::to_string(d.exponent);
        mpfr_set_str(v, text.c_str(), 10, MPFR_RNDN);
    };
    mpfr_t a, b;
    mpfr_inits2(512, a, b, static_cast<mpfr_ptr>(nullptr));
    value(shown, a);
    value(truth, b);
    mpfr_sub(a, a, b, MPFR_RNDN);
    mpfr_div(a, a, b, MPFR_RNDN);
    mpfr_abs(a, a, MPFR_RNDN);
    const double relative = mpfr_get_d(a, MPFR_RNDN);
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    return std::max(0.0, -std::log10(relative));
}

// What a Complex result of `precision` digits shows of each part of each
// listed value, as ResultDisplay::BuildComplexDisplay does (an exact 0 part
// is left out there, read as 0 here); false where it shows an error.
bool ShownComplexOf(ParserExpression result, std::int32_t precision,
                    std::vector<std::array<ShownDigits, 2>>& shown) {
    shown.clear();
    if (result.IsFailed())
        return false;
    try {
        const ComplexList list =
            result.GetShownComplexValues(precision + ResultDisplay::kGuardDigits);
        if (list.GetCount() == 0)
            return false;
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            std::array<ShownDigits, 2> value;
            for (std::size_t k = 0; k < 2; ++k) {
                const Real& part = k == 0 ? list.GetAt(i).RealPart() : list.GetAt(i).ImagPart();
                if (part.IsZero()) {
                    value[k] = test::Normalized("0", 0);
                    value[k].count = precision;
                    continue;
                }
                RealDisplayParts parts;
                SplitResultDigits(part, 0, precision, parts);
                value[k] = test::ReadParts(parts);
                value[k].count = std::min(precision, part.GetPrecisionDigits());
            }
            shown.push_back(value);
        }
    } catch (const MathException&) {
        return false;
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

// One part judged as a Real value is.
Verdict JudgePart(const ShownDigits& shown, const ShownDigits& expected, std::int32_t precision) {
    if (shown == expected)
        return Verdict::kRight;
    if (shown.count < precision && !expected.IsZero() && !shown.IsZero() &&
        shown == test::RoundedTo(expected.digits, expected.exponent, shown.count))
        return Verdict::kFewerDigits;
    if (expected.IsZero())
        return Verdict::kNonzeroForZero;
    return shown.IsZero() ? Verdict::kZeroForNonzero : Verdict::kWrongDigit;
}

// The reference holds a part 0 when it stays a residue at three working
// precisions of 300 digits and more: a part shown below 10^-250 of its
// neighbour (the real part of arctan(coth(832 + 3.1e9j)), 1e-724 beside
// 0.785) lies past what it can tell from 0 and is counted apart.
bool PastTheReference(const std::array<ShownDigits, 2>& shown,
                      const std::array<ShownDigits, 2>& expected, std::size_t k) {
    const ShownDigits& other = shown[1 - k];
    return expected[k].IsZero() && !shown[k].IsZero() && !other.IsZero() &&
           shown[k].exponent < other.exponent - 250;
}

// A listed value as the reference's, its parts past the reference's reach
// taken as its zeros.
bool Matches(const std::array<ShownDigits, 2>& shown, const std::array<ShownDigits, 2>& expected) {
    for (std::size_t k = 0; k < 2; ++k)
        if (!(shown[k] == expected[k]) && !PastTheReference(shown, expected, k))
            return false;
    return true;
}

// The worse of two verdicts: a wrong one before a shorter right one.
Verdict Worse(Verdict a, Verdict b) {
    const auto rank = [](Verdict v) {
        return v == Verdict::kRight ? 0 : v == Verdict::kFewerDigits ? 1 : 2;
    };
    return rank(b) > rank(a) ? b : a;
}

// The verdict on the principal value's parts, as a Real value's; `past`
// tells a part left out as past the reference.
Verdict PrincipalVerdict(const ParserExpression& result, const ComplexRow& c,
                         std::vector<std::array<ShownDigits, 2>>& shown, bool& past) {
    past = false;
    if (!ShownComplexOf(result, c.row.precision, shown) || c.values.empty())
        return Verdict::kError;
    Verdict verdict = Verdict::kRight;
    for (std::size_t k = 0; k < 2; ++k) {
        if (PastTheReference(shown[0], c.values[0], k))
            past = true;
        else
            verdict = Worse(verdict, JudgePart(shown[0][k], c.values[0][k], c.row.precision));
    }
    return verdict;
}

std::string ValueText(const std::array<ShownDigits, 2>& v) {
    return v[0].Text() + (v[1].digits[0] == '-' ? " " : " +") + v[1].Text() + "j";
}

std::string ListText(const std::vector<std::array<ShownDigits, 2>>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? "; " : "") + ValueText(values[i]);
    return text;
}

// A failed result as the display tells it: the error's code and position.
std::string ErrorText(const ParserExpression& result) {
    return "error " + std::to_string(result.GetError().Code()) + " at " +
           std::to_string(result.GetErrorPosition());
}

// A shown part with the number of digits it shows where fewer than asked.
std::string CountedText(const ShownDigits& d, std::int32_t precision) {
    return d.Text() + (d.count < precision ? " (" + std::to_string(d.count) + " digits)" : "");
}

// What the display shows of a result, for the cases file: the value, every
// listed value's parts, or the error.
std::string ShownRealText(const ParserExpression& result, std::int32_t precision) {
    if (result.IsFailed())
        return ErrorText(result);
    ShownDigits shown;
    return test::ShownOf(result, precision, shown) ? CountedText(shown, precision)
                                                   : "no value shown";
}

std::string ShownComplexText(const ParserExpression& result, std::int32_t precision) {
    if (result.IsFailed())
        return ErrorText(result);
    std::vector<std::array<ShownDigits, 2>> shown;
    if (!ShownComplexOf(result, precision, shown))
        return "no value shown";
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i)
        text += (i ? "; " : "") + CountedText(shown[i][0], precision) +
                (shown[i][1].digits[0] == '-' ? " " : " +") + CountedText(shown[i][1], precision) +
                "j";
    return text;
}

struct Example {
    double correct = 0;
    std::string text;
};

class Survey {
public:
    Survey() {
        bench::InstallBenchEnvironment();
        engine_ = CCalcEngine::AcquireWithoutWorker(window_.Ref());
        engine_->AnnounceFormulas({kPointKey, kKey});
    }
    ~Survey() { engine_->Release(); }
    Survey(const Survey&) = delete;
    Survey& operator=(const Survey&) = delete;

    void Add(const Row& row) {
        DefinePoint(row.point);
        const DigitsCase c = row.Case();
        Tally& tally = tallies_[row.precision];
        ShownDigits shown;
        Verdict verdict = Verdict::kLeftOut;
        const ParserExpression expression(
            window_.Ref(), kKey, 1, EXPRESSION_RESULT, NUMBER_TYPE_REAL, ParserString(row.text, 1),
            row.precision, kNotationDecimal, static_cast<AngleMeasure>(row.angle));
        if (c.reference == Reference::kValue || c.reference == Reference::kZero) {
            // Off first: constants and rules the check-on run finds made
            // favour the check, never the other way.
            engine_->SetConfirmValues(false);
            const double off = Timed(expression);
            ParserExpression first;
            engine_->GetResult(expression.GetKey(), first);
            ShownDigits firstShown;
            const bool offRight = test::Judge(c, first, firstShown) == Verdict::kRight;
            engine_->SetConfirmValues(true);
            const std::int64_t confirming = engine_->ConfirmingEvaluations();
            const double on = Timed(expression);
            const bool again = engine_->ConfirmingEvaluations() != confirming;
            ParserExpression result;
            engine_->GetResult(expression.GetKey(), result);
            Record(row, on, off, offRight, again, ShownRealText(result, row.precision),
                   NarrowString(row.text) + MeasureSuffix(row.angle));
            verdict = test::Judge(c, result, shown);
        } else if (cases_.is_open()) {
            ParserExpression result;
            RecordLeftOut(row, expression, result,
                          NarrowString(row.text) + MeasureSuffix(row.angle));
            cases_ << ShownRealText(result, row.precision) << '\n';
        }
        const auto v = static_cast<std::size_t>(verdict);
        ++tally.counts[v];
        ++tally.byShape[row.shape][v];
        if (verdict == Verdict::kRight || verdict == Verdict::kLeftOut)
            return;
        const ShownDigits truth = test::Normalized(row.digits, row.exponent);
        const double correct = verdict == Verdict::kWrongDigit ? CorrectDigits(shown, truth) : 0;
        tally.examples[v].push_back(
            {correct,
             NarrowString(row.text) + MeasureSuffix(row.angle) + "  shown " +
                 (verdict == Verdict::kError ? std::string("an error") : shown.Text()) + "  true " +
                 truth.Text() +
                 (verdict == Verdict::kWrongDigit
                      ? "  (" + std::to_string(static_cast<int>(correct)) + " digits right)"
                      : "")});
    }

    // The principal value's parts are judged as Real values are; the other
    // values listed must be the reference's others, in any order.
    void AddComplex(const ComplexRow& c) {
        const Row& row = c.row;
        Tally& tally = tallies_[row.precision];
        std::vector<std::array<ShownDigits, 2>> shown;
        Verdict verdict = Verdict::kLeftOut;
        bool listDiffers = false;
        bool fewerListed = false;
        const std::string text = NarrowString(row.text) + MeasureSuffix(c.angle);
        const ParserExpression expression(window_.Ref(), kKey, 1, EXPRESSION_RESULT,
                                          NUMBER_TYPE_COMPLEX, ParserString(row.text, 1),
                                          row.precision, kNotationDecimal,
                                          static_cast<AngleMeasure>(c.angle));
        if (row.reference == Reference::kValue || row.reference == Reference::kZero) {
            engine_->SetConfirmValues(false);
            const double off = Timed(expression);
            ParserExpression first;
            engine_->GetResult(expression.GetKey(), first);
            bool firstPast = false;
            const bool offRight = PrincipalVerdict(first, c, shown, firstPast) == Verdict::kRight;
            engine_->SetConfirmValues(true);
            const std::int64_t confirming = engine_->ConfirmingEvaluations();
            const double on = Timed(expression);
            const bool again = engine_->ConfirmingEvaluations() != confirming;
            ParserExpression result;
            engine_->GetResult(expression.GetKey(), result);
            Record(row, on, off, offRight, again, ShownComplexText(result, row.precision), text);
            result_code_ = result.IsFailed() ? result.GetError().Code() : 0;
            bool past = false;
            verdict = PrincipalVerdict(result, c, shown, past);
            if (verdict != Verdict::kError) {
                if (past) {
                    ++tally.pastReference;
                    tally.pastExamples.push_back(text + "  shown " + ListText(shown) + "  true " +
                                                 ListText(c.values));
                }
                // Every value after the first among the reference's others;
                // fewer of them than the reference lists (every value of
                // the reference up to the setting's count) is a shorter list.
                for (std::size_t i = 1; i < shown.size() && !listDiffers; ++i)
                    listDiffers = std::none_of(
                        c.values.begin() + 1, c.values.end(),
                        [&](const std::array<ShownDigits, 2>& v) { return Matches(shown[i], v); });
                listDiffers = listDiffers || shown.size() > c.values.size();
                fewerListed = !listDiffers && shown.size() < c.values.size();
            }
        } else if (cases_.is_open()) {
            ParserExpression result;
            RecordLeftOut(row, expression, result, text);
            cases_ << ShownComplexText(result, row.precision) << '\n';
        }
        const auto v = static_cast<std::size_t>(verdict);
        ++tally.counts[v];
        ++tally.byShape[row.shape][v];
        if (listDiffers || fewerListed) {
            ++(listDiffers ? tally.listDiffers : tally.fewerListed);
            (listDiffers ? tally.listExamples : tally.fewerExamples)
                .push_back(text + "  shown " + ListText(shown) + "  true " + ListText(c.values));
        }
        if (verdict == Verdict::kRight || verdict == Verdict::kLeftOut)
            return;
        double correct = 0;
        if (verdict == Verdict::kWrongDigit) {
            correct = 1e9;
            for (std::size_t k = 0; k < 2; ++k)
                if (!(shown[0][k] == c.values[0][k]))
                    correct = std::min(correct, CorrectDigits(shown[0][k], c.values[0][k]));
        }
        tally.examples[v].push_back(
            {correct,
             text + "  shown " +
                 (verdict == Verdict::kError
                      ? std::string("an error (") + std::to_string(result_code_) + ")"
                      : ListText(shown)) +
                 "  true " + ListText(c.values) +
                 (verdict == Verdict::kWrongDigit
                      ? "  (" + std::to_string(static_cast<int>(correct)) + " digits right)"
                      : "")});
    }

    // `again`: the check took a second evaluation; `shown`: what the result
    // with the check shows.
    void Record(const Row& row, double on, double off, bool offRight, bool again,
                const std::string& shown, std::string text = {}) {
        if (text.empty())
            text = NarrowString(row.text);
        times_.push_back({on, off, row.shape, offRight});
        confirmed_ += again ? 1 : 0;
        if (on > 5 * off)
            overFive_.push_back({on / off, text + " at " + std::to_string(row.precision) +
                                               (again ? "" : " (one evaluation)")});
        if (cases_.is_open())
            cases_ << text << '\t' << row.precision << '\t' << row.shape << '\t' << on * 1e6 << '\t'
                   << off * 1e6 << '\t' << (offRight ? 1 : 0) << '\t' << (again ? 1 : 0) << '\t'
                   << shown << '\n';
    }

    // A case the tallies leave out, evaluated with the check for the cases
    // file alone, its times left blank; the caller ends the line with what
    // `result` shows.
    void RecordLeftOut(const Row& row, const ParserExpression& expression, ParserExpression& result,
                       const std::string& text) {
        engine_->SetConfirmValues(true);
        Timed(expression);
        engine_->GetResult(expression.GetKey(), result);
        cases_ << text << '\t' << row.precision << '\t' << row.shape << "\t-\t-\t-\t-\t";
    }

    // CPU seconds of one evaluation of `expression` on this thread, which
    // evaluates it: on a shared machine the wall clock counts the time
    // other processes took the core.
    double Timed(const ParserExpression& expression) {
        const double start = ThreadSeconds();
        engine_->Submit(expression);
        engine_->EvaluateFrontOfQueue();
        return ThreadSeconds() - start;
    }

    static double ThreadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    // The time per case with the check against without it: percentiles of
    // each, the mean, and the cases that took more than five times their
    // own time with the check off.
    void PrintTimes(std::size_t examples) {
        if (times_.empty())
            return;
        std::vector<double> on;
        std::vector<double> off;
        std::vector<double> ratio;
        double sumOn = 0;
        double sumOff = 0;
        std::int64_t overFive = 0;
        // Per shape: seconds on, off, cases, cases over x5.
        std::map<std::string, std::array<double, 4>> byShape;
        for (const Times& t : times_) {
            const double a = t.on;
            const double b = t.off;
            on.push_back(a);
            off.push_back(b);
            ratio.push_back(a / b);
            sumOn += a;
            sumOff += b;
            overFive += a > 5 * b ? 1 : 0;
            std::array<double, 4>& shape = byShape[t.shape];
            shape[0] += a;
            shape[1] += b;
            shape[2] += 1;
            shape[3] += a > 5 * b ? 1 : 0;
        }
        std::sort(on.begin(), on.end());
        std::sort(off.begin(), off.end());
        std::sort(ratio.begin(), ratio.end());
        const auto at = [](const std::vector<double>& v, double q) {
            return v[std::min(v.size() - 1,
                              static_cast<std::size_t>(q * static_cast<double>(v.size())))];
        };
        const auto n = static_cast<double>(times_.size());
        std::printf("\n== time per case, check on / off (%zu cases)\n", times_.size());
        for (double q : {0.5, 0.9, 0.99, 0.999})
            std::printf("  %5.1f%%: %10.1f us / %10.1f us  (x %.2f); ratio of a case's own: %.2f\n",
                        q * 100, at(on, q) * 1e6, at(off, q) * 1e6, at(on, q) / at(off, q),
                        at(ratio, q));
        std::printf("  mean:   %10.1f us / %10.1f us  (x %.2f)\n", sumOn / n * 1e6,
                    sumOff / n * 1e6, sumOn / sumOff);
        std::printf("  worst ratio of a case's own: %.2f; cases over x5: %lld\n", ratio.back(),
                    static_cast<long long>(overFive));
        // Where the value without the check is already right, all the check
        // adds is its cost; elsewhere that value was wrong, and faster.
        std::vector<double> rightRatio;
        double rightOn = 0;
        double rightOff = 0;
        for (const Times& t : times_) {
            if (!t.offRight)
                continue;
            rightRatio.push_back(t.on / t.off);
            rightOn += t.on;
            rightOff += t.off;
        }
        std::sort(rightRatio.begin(), rightRatio.end());
        if (!rightRatio.empty())
            std::printf(
                "  right without the check (%zu cases): mean x %.2f; a case's own ratio median "
                "%.2f, 90%% %.2f, 99%% %.2f; over x5: %lld\n",
                rightRatio.size(), rightOn / rightOff, at(rightRatio, 0.5), at(rightRatio, 0.9),
                at(rightRatio, 0.99),
                static_cast<long long>(std::count_if(rightRatio.begin(), rightRatio.end(),
                                                     [](double r) { return r > 5; })));
        std::printf("  %-16s %8s %12s %12s %8s %10s\n", "shape", "cases", "mean on us",
                    "mean off us", "x", "over x5");
        for (const auto& [shape, t] : byShape)
            std::printf("  %-16s %8.0f %12.1f %12.1f %8.2f %10.0f\n", shape.c_str(), t[2],
                        t[0] / t[2] * 1e6, t[1] / t[2] * 1e6, t[0] / t[1], t[3]);
        std::printf("  values evaluated a second time: %lld of %zu\n",
                    static_cast<long long>(confirmed_), times_.size());
        // A spread of the cases over x5, from the costliest down.
        std::sort(overFive_.begin(), overFive_.end(), std::greater<>());
        const std::size_t step =
            std::max<std::size_t>(1, overFive_.size() / std::max<std::size_t>(examples, 1));
        for (std::size_t i = 0; i < overFive_.size() && examples > 0; i += step, --examples)
            std::printf("    x %.1f  %s\n", overFive_[i].first, overFive_[i].second.c_str());
    }

    void SetComplex() { complex_ = true; }

    // Each case's times, whether the value without the check was right and
    // what the result shows, one line each, for a closer look at where the
    // time goes and to compare two builds' results.
    bool WriteCasesTo(const std::string& path) {
        cases_.open(path);
        cases_ << "# text\tdigits\tshape\ton us\toff us\tright without the check\tevaluated "
                  "again\tshown\n";
        return static_cast<bool>(cases_);
    }

    void Print(std::size_t examples) {
        for (auto& [precision, tally] : tallies_) {
            std::int64_t compared = 0;
            for (std::size_t v = 0; v < test::kVerdictCount; ++v)
                if (static_cast<Verdict>(v) != Verdict::kLeftOut)
                    compared += tally.counts[v];
            std::printf(
                "\n== %d digits: %lld compared, %lld left out\n", precision,
                static_cast<long long>(compared),
                static_cast<long long>(tally.counts[static_cast<std::size_t>(Verdict::kLeftOut)]));
            for (std::size_t v = 0; v + 1 < test::kVerdictCount; ++v)
                std::printf("  %-28s %8lld  %6.2f%%\n", std::string(test::kVerdictNames[v]).c_str(),
                            static_cast<long long>(tally.counts[v]),
                            compared ? 100.0 * static_cast<double>(tally.counts[v]) /
                                           static_cast<double>(compared)
                                     : 0.0);
            if (complex_) {
                std::printf("  %-28s %8lld\n", "other values listed differ",
                            static_cast<long long>(tally.listDiffers));
                std::printf("  %-28s %8lld\n", "fewer values listed",
                            static_cast<long long>(tally.fewerListed));
                std::printf("  %-28s %8lld\n", "a part past the reference",
                            static_cast<long long>(tally.pastReference));
            }
            std::printf("  %-16s %8s %8s", "shape", "compared", "wrong");
            for (std::size_t v = 1; v + 1 < test::kVerdictCount; ++v)
                std::printf("  %s", std::string(test::kVerdictNames[v]).c_str());
            std::printf("\n");
            for (const auto& [shape, counts] : tally.byShape) {
                std::int64_t n = 0;
                for (std::size_t v = 0; v + 1 < test::kVerdictCount; ++v)
                    n += counts[v];
                const auto percent = [n](std::int64_t k) {
                    return n ? 100.0 * static_cast<double>(k) / static_cast<double>(n) : 0.0;
                };
                std::printf("  %-16s %8lld %7.2f%%", shape.c_str(), static_cast<long long>(n),
                            percent(n - counts[0]));
                for (std::size_t v = 1; v + 1 < test::kVerdictCount; ++v)
                    std::printf("  %6.2f%%", percent(counts[v]));
                std::printf("\n");
            }
            for (std::size_t v = 1; v + 1 < test::kVerdictCount; ++v) {
                std::vector<Example>& list = tally.examples[v];
                if (list.empty())
                    continue;
                // The fewest correct digits first; the table's order among equals.
                std::stable_sort(list.begin(), list.end(), [](const Example& a, const Example& b) {
                    return a.correct < b.correct;
                });
                std::printf("  worst of %s:\n", std::string(test::kVerdictNames[v]).c_str());
                for (std::size_t i = 0; i < std::min(examples, list.size()); ++i)
                    std::printf("    %s\n", list[i].text.c_str());
            }
            for (const auto& [name, list] :
                 {std::pair{"other values listed differ", &tally.listExamples},
                  std::pair{"fewer values listed", &tally.fewerExamples},
                  std::pair{"a part past the reference", &tally.pastExamples}}) {
                if (list->empty())
                    continue;
                std::printf("  %s:\n", name);
                for (std::size_t i = 0; i < std::min(examples, list->size()); ++i)
                    std::printf("    %s\n", (*list)[i].c_str());
            }
        }
    }

private:
    static constexpr std::int32_t kKey = 10;
    static constexpr std::int32_t kPointKey = 9;

    // x as the row defines it, where it does.
    void DefinePoint(const std::u16string& point) {
        if (point.empty() || point == point_)
            return;
        point_ = point;
        engine_->DefineSymbol(
            ParserExpression(window_.Ref(), kPointKey, 2, EXPRESSION_DEFINITION_HEAD,
                             NUMBER_TYPE_NONE, ParserString(u"x", 2), -1, kNotationDecimal,
                             ANGLE_RADIANS),
            CVariableExpression::UserVariable(window_.Ref(), kPointKey, 1, EXPRESSION_USER_VARIABLE,
                                              NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                              ParserString(point, 1)));
    }
    std::u16string point_;
    struct Tally {
        std::array<std::int64_t, test::kVerdictCount> counts{};
        // Complex: the values after the principal one are not the reference's.
        std::int64_t listDiffers = 0;
        std::vector<std::string> listExamples;
        // Complex: true values only, fewer than the reference lists.
        std::int64_t fewerListed = 0;
        std::vector<std::string> fewerExamples;
        // Complex: a part shown far below its neighbour where the reference
        // holds 0 (see PastTheReference).
        std::int64_t pastReference = 0;
        std::vector<std::string> pastExamples;
        std::array<std::vector<Example>, test::kVerdictCount> examples;
        std::map<std::string, std::array<std::int64_t, test::kVerdictCount>> byShape;
    };
    QuietWindow window_;
    CCalcEngine* engine_;
    std::map<std::int32_t, Tally> tallies_;
    struct Times {
        double on = 0;   // seconds with the check
        double off = 0;  // and without
        std::string shape;
        bool offRight = false;  // the value without the check was already right
    };
    std::ofstream cases_;
    std::vector<Times> times_;
    std::int64_t confirmed_ = 0;
    // The cases over x5: their ratio and text.
    std::vector<std::pair<double, std::string>> overFive_;
    std::int32_t result_code_ = 0;  // the last Complex result's error
    bool complex_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "build/digits_table.tsv";
    const std::size_t examples = argc > 2 ? static_cast<std::size_t>(std::stoul(argv[2])) : 12;
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << " (make it with tools/gen_digits_table.py tsv N)\n";
        return 1;
    }
    Survey survey;
    if (argc > 3 && !survey.WriteCasesTo(argv[3])) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    std::string line;
    std::int64_t rows = 0;
    Row row;
    ComplexRow complexRow;
    bool complex = false;
    while (std::getline(in, line)) {
        if (line.rfind("# complex", 0) == 0) {
            complex = true;
            survey.SetComplex();
        }
        if (line.empty() || line[0] == '#')
            continue;
        if (complex ? !ReadComplexRow(line, complexRow) : !ReadRow(line, row)) {
            std::cerr << "unreadable row: " << line << "\n";
            return 1;
        }
        if (complex)
            survey.AddComplex(complexRow);
        else
            survey.Add(row);
        if (++rows % 30000 == 0)
            std::cerr << rows << " rows\n";
    }
    std::printf("%lld %s rows of %s", static_cast<long long>(rows), complex ? "Complex" : "Real",
                path.c_str());
    survey.Print(examples);
    survey.PrintTimes(examples);
    return 0;
}
