#pragma once

#include <string>
#include <string_view>

// The text without the spaces and tabs around it, as every cell, option value and time is read.
constexpr std::string_view Trim(std::string_view s)
{
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A row's reasons, each after the last with "; " between them, as the status column shows them.
inline void AppendReason(std::string &reasons, std::string_view reason)
{
    if (!reasons.empty())
        reasons += "; ";
    reasons += reason;
}
