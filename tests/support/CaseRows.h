#pragma once
// One test per row of a table of cases: a TEST_P reads its row through
// GetParam(), an index into the table, and INSTANTIATE_TEST_SUITE_P names
// each test after its row (row<index>_<label>), so that a failure names the
// row and `ctest -R` runs one row alone.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tq::test {

// The parameters of a table's rows: their indices.
template <typename Case, std::size_t N>
auto Rows(const Case (&)[N]) {
    return ::testing::Range(std::size_t{0}, N);
}

// row<index>, then the label's letters and digits (the rest as single
// underscores) up to a length a reader can scan.
template <typename Char>
std::string RowName(std::size_t row, std::basic_string_view<Char> label) {
    constexpr std::size_t kLabelLength = 40;
    std::string name = "row" + std::to_string(row) + "_";
    for (std::size_t i = 0; i < label.size() && i < kLabelLength; ++i) {
        const Char c = label[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += static_cast<char>(c);
        else if (name.back() != '_')
            name += '_';
    }
    while (name.back() == '_')
        name.pop_back();
    return name;
}

// The name generator of a table's rows; label(row) gives a row's label as
// a std::string or std::u16string.
template <typename Case, std::size_t N, typename Label>
auto RowNames(const Case (&cases)[N], Label label) {
    return [&cases, label](const ::testing::TestParamInfo<std::size_t>& info) {
        const auto text = label(cases[info.param]);
        using Char = typename decltype(text)::value_type;
        return RowName(info.param, std::basic_string_view<Char>(text));
    };
}

}  // namespace tq::test
