#pragma once

#include <QByteArrayView>

#include <string_view>

// The group pairs of a DXF text, one code line and one value line each. A
// line is a view into the bytes, without its line end and the white space
// around it; nothing is copied.
class CDxfTokenizer {
public:
    explicit CDxfTokenizer(QByteArrayView bytes)
        : m_pPos(bytes.data())
        , m_pEnd(bytes.data() + bytes.size())
    {
    }

    // The next line; false once there are no more.
    bool Next(std::string_view& line);
    // The next group's code and value; false once the text ends.
    bool NextPair(std::string_view& code, std::string_view& value) { return Next(code) && Next(value); }

    // Whether the line is the keyword (given in lower case) in any ASCII case.
    static bool IsKeyword(std::string_view line, std::string_view keyword);
    // What the C library's conversions give, whatever the locale: the longest
    // number at the start of the text, 0 when there is none, infinity or 0 for
    // a number beyond the range of double.
    static double ToDouble(std::string_view text);
    // The integer the text holds; 0 when it holds none.
    static int ToInt(std::string_view text);

private:
    const char* m_pPos;
    const char* m_pEnd;
};
