/*
 * Turns the raw bytes of an FTP folder listing into entries that each hold a name and a folder
 * flag. Both parsers first cut the reply into lines with SplitLines. MLSD lines are then read by
 * their type fact, and LIST lines by a Unix or DOS pattern; lines that neither format can read are
 * dropped. IsPlainEntryName screens a listed name before it becomes a local name.
 */
#include "server/FtpListing.h"

#include <QList>
#include <QRegularExpression>

namespace {

// For example, "a\r\n\r\nb" gives just "a" and "b": the carriage returns are chopped and the empty
// line between them is dropped.
QList<QByteArray> SplitLines(const QByteArray& listing)
{
    QList<QByteArray> lines;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

bool IsDotName(const QString& strName)
{
    return strName == QLatin1String(".") || strName == QLatin1String("..");
}

} // namespace

std::vector<FtpEntry> ParseMlsdListing(const QByteArray& listing)
{
    std::vector<FtpEntry> entries;
    for (const QByteArray& line : SplitLines(listing)) {
        // "fact=value;fact=value; name": the name follows the first blank and
        // may itself hold blanks and semicolons.
        const qsizetype nBlank = line.indexOf(' ');
        // A line with no blank has no name part, so it is skipped.
        if (nBlank < 0)
            continue;
        FtpEntry entry;
        entry.strName = QString::fromUtf8(line.mid(nBlank + 1));
        bool bSkip = false;
        // Only the text before the first blank is split into facts, so a semicolon inside the name
        // never splits a fact. Only the "type" fact is read, with case ignored.
        for (const QByteArray& fact : line.left(nBlank).split(';')) {
            const qsizetype nEquals = fact.indexOf('=');
            if (nEquals < 0 || fact.left(nEquals).toLower() != "type")
                continue;
            const QByteArray type = fact.mid(nEquals + 1).toLower();
            if (type == "cdir" || type == "pdir")
                bSkip = true;
            // When a line holds several type facts, the last one sets the folder flag, while a
            // cdir or pdir anywhere still skips the line.
            entry.bIsFolder = type == "dir";
        }
        if (!bSkip)
            entries.push_back(entry);
    }
    return entries;
}

std::vector<FtpEntry> ParseListListing(const QByteArray& listing)
{
    // Unix: mode, links, owner, group, size, month, day, year or time, name.
    // Some servers leave out the group, so the date is what anchors the name.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([-dlbcps])[-rwxsStTl+.@]{9}\S*\s+.*?\s+(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{4}|\d{1,2}:\d{2})\s(.*)$)"));
    // DOS: "01-31-24  10:15AM       <DIR>          name" or "...  1234 name".
    static const QRegularExpression dosLine(
        QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s+(.*)$)"));
    std::vector<FtpEntry> entries;
    for (const QByteArray& line : SplitLines(listing)) {
        const QString strLine = QString::fromUtf8(line);
        FtpEntry entry;
        // Unix is tried first: "drwxr-xr-x 2 u g 4096 Jan 5 2024 my docs" gives the folder "my
        // docs".
        if (const QRegularExpressionMatch match = unixLine.match(strLine); match.hasMatch()) {
            entry.strName = match.captured(6);
            // The name leaves the date by exactly one blank; more blanks belong to the name.
            const QChar type = match.captured(1).at(0);
            entry.bIsFolder = type == QLatin1Char('d');
            // For a link such as "a -> b", the name is cut at the first " -> ", which leaves "a".
            if (type == QLatin1Char('l')) {
                const qsizetype nArrow = entry.strName.indexOf(QLatin1String(" -> "));
                if (nArrow >= 0)
                    entry.strName.truncate(nArrow);
            }
        } else if (const QRegularExpressionMatch dos = dosLine.match(strLine); dos.hasMatch()) {
            entry.strName = dos.captured(2);
            // The first capture is either "<DIR>" or the file size, so anything that is not
            // "<DIR>" counts as a file.
            entry.bIsFolder = dos.captured(1) == QLatin1String("<DIR>");
        } else {
            continue;
        }
        if (!IsDotName(entry.strName))
            entries.push_back(entry);
    }
    return entries;
}

bool IsPlainEntryName(const QString& strName)
{
    if (strName.isEmpty() || IsDotName(strName))
        return false;
    for (const QChar ch : strName) {
        // A separator would turn the name into a path, and bytes below 0x20 or 0x7f are control
        // characters.
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return false;
    }
    return true;
}
