#pragma once
// Numbers written as dBase writes them (not for use outside this layer).

#include <charconv>
#include <cmath>
#include <string>

namespace orv::dbase::detail {

// `value` with `decimals` places, rounded half away from zero, without a sign on zero;
// empty when it cannot be written.
inline std::string fixedText(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(value * scale) < 1e15)
        value = std::round(value * scale) / scale;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return std::string();
    std::string s(buf, r.ptr);
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace orv::dbase::detail
