#pragma once
// The lines of a long, realistic document in the engine's linear syntax, one
// formula a line, as make_document reads them: plain arithmetic, sums with
// units, definitions and later uses of them, a user function and its calls,
// fractions, and a sum of 100 terms in every hundredth line. The same seed
// and count give the same lines on every machine (no standard distribution,
// whose results the libraries may differ in).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tq::tools {

inline std::vector<std::string> LongDocumentLines(std::uint32_t seed, std::int32_t formulas) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    const auto next = [&state](std::uint32_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((state >> 33) % below);
    };
    const auto number = [&next] {
        return std::to_string(1 + next(999)) +
               (next(3) == 0 ? "." + std::to_string(next(100)) : "");
    };
    static constexpr const char* kUnits[] = {"m", "km", "cm", "s", "h", "kg", "g"};
    static constexpr const char* kOps[] = {"+", "-", "*", "/"};

    std::vector<std::string> lines;
    std::int32_t defined = 0;
    for (std::int32_t i = 0; i < formulas; ++i) {
        std::string line;
        if (i == 0) {
            line = "fq(x) := x*x+3*x+1";
        } else if (i % 100 == 99) {
            for (std::int32_t term = 0; term < 100; ++term)
                line += (term == 0 ? "" : "+") + std::to_string(1 + next(9999));
            line += "=";
        } else {
            switch (next(6)) {
                case 0:
                    line = "v" + std::to_string(defined++) + " := " + number();
                    break;
                case 1:
                    if (defined > 0) {
                        const std::string a =
                            "v" + std::to_string(defined - 1 - next(std::min(defined, 20)));
                        const std::string b = "v" + std::to_string(next(defined));
                        line = a + kOps[next(4)] + b + "*" + number() + "=";
                        break;
                    }
                    [[fallthrough]];
                case 2: {
                    const char* unit = kUnits[next(7)];
                    line = number() + "*" + unit + "+" + number() + "*" + unit + "=";
                    break;
                }
                case 3:
                    line = "fq(" + number() + ")=";
                    break;
                case 4:
                    line = std::to_string(1 + next(99)) + "/" + std::to_string(2 + next(98)) + "+" +
                           std::to_string(1 + next(99)) + "/" + std::to_string(2 + next(98)) + "=";
                    break;
                default:
                    line = number() + kOps[next(4)] + number() + kOps[next(4)] + "(" + number() +
                           kOps[next(4)] + number() + ")=";
                    break;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tq::tools
