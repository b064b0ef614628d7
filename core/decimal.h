// Numbers are shown everywhere as "%d" would print them; this formats one into
// a small fixed buffer, so a step never allocates to show a value.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace tavlo {

class Decimal {
public:
    explicit Decimal(std::int32_t value)
    {
        auto result = std::to_chars(chars_.data(), chars_.data() + chars_.size(), value);
        length_ = static_cast<std::size_t>(result.ptr - chars_.data());
    }

    std::string_view view() const { return {chars_.data(), length_}; }

private:
    // "-2147483648" is the longest form: eleven characters.
    std::array<char, 11> chars_{};
    std::size_t length_ = 0;
};

}  // namespace tavlo
