#include "model/import/DxfTokenizer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsSpace(char c)
{
    // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
    // return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool CDxfTokenizer::Next(std::string_view& line)
{
    if (m_pPos >= m_pEnd)
        return false;
    const char* pBegin = m_pPos;
    const char* pEnd = static_cast<const char*>(std::memchr(pBegin, '\n', static_cast<std::size_t>(m_pEnd - pBegin)));
    if (pEnd == nullptr)
        pEnd = m_pEnd;
    // With no line end left, this steps past m_pEnd, so the test at the top ends the reading on
    // the next call.
    m_pPos = pEnd + 1;
    while (pBegin < pEnd && IsSpace(*pBegin))
        ++pBegin;
    // This also drops the '\r' of CRLF line ends.
    while (pEnd > pBegin && IsSpace(pEnd[-1]))
        --pEnd;
    line = std::string_view(pBegin, static_cast<std::size_t>(pEnd - pBegin));
    return true;
}

bool CDxfTokenizer::IsKeyword(std::string_view line, std::string_view keyword)
{
    if (line.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Keywords are letters, so setting the case bit only folds A-Z onto a-z.
        if ((line[i] | 0x20) != keyword[i])
            return false;
    }
    return true;
}

double CDxfTokenizer::ToDouble(std::string_view text)
{
    const char* pBegin = text.data();
    const char* pEnd = pBegin + text.size();
    // std::from_chars takes no leading '+', so it is skipped here.
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    double dValue = 0;
    const std::errc nError = std::from_chars(pBegin, pEnd, dValue).ec;
    if (nError == std::errc::result_out_of_range) {
        // The wider type tells a huge number from a tiny one; a number
        // beyond that too counts as infinite.
        long double dWide = 0;
        if (std::from_chars(pBegin, pEnd, dWide).ec != std::errc())
            return HUGE_VAL;
        if (std::abs(dWide) > std::numeric_limits<double>::max())
            return dWide > 0 ? HUGE_VAL : -HUGE_VAL;
        return static_cast<double>(dWide);
    }
    // Other failures give 0; a number followed by text, such as "12.5abc", still gives 12.5,
    // because from_chars stops at the first character that cannot continue it.
    return nError == std::errc() ? dValue : 0;
}

int CDxfTokenizer::ToInt(std::string_view text)
{
    const char* pBegin = text.data();
    const char* pEnd = pBegin + text.size();
    // "+7" gives 7; "abc" or a number beyond int gives 0.
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    int nValue = 0;
    if (std::from_chars(pBegin, pEnd, nValue).ec != std::errc())
        return 0;
    return nValue;
}
