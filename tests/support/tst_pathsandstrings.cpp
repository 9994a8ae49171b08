/*
 * Table-driven tests of small path and string helpers. They cover splitting a path into folder,
 * title and extension, swapping the extension, and adding or removing one trailing separator. They
 * also cover splitting text at a separator or into a list, capitalising the first letter, and
 * matching a file name against masks joined by '|'. Each _data function lists rows that the
 * matching test fetches by column name, so the values in a row must follow the order of the
 * addColumn calls. Many rows pin edge cases: dot files, dots in folder names, empty input, outputs
 * left alone on failure, and case rules for masks.
 */
#include "support/FileMasks.h"
#include "support/PathParts.h"
#include "support/StringSplit.h"

#include <QTest>

class TestPathsAndStrings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pathParts_data();
    void pathParts();
    void trailingSeparator_data();
    void trailingSeparator();
    void splitAtSeparator_data();
    void splitAtSeparator();
    void splitToArray_data();
    void splitToArray();
    void capitalizeFirst_data();
    void capitalizeFirst();
    void fileMasks_data();
    void fileMasks();
};

void TestPathsAndStrings::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("asPng"); // the extension replaced by ".png"
    // The extension starts at the last dot of the last path part: b.c.jpg gives the title b.c and
    // the extension .jpg, and x.tar.gz keeps .tar in the title.
    QTest::newRow("dots in the name") << "/a/b.c.jpg"
                                      << "b.c"
                                      << ".jpg"
                                      << "/a/"
                                      << "/a/b.c.png";
    QTest::newRow("no folder, no extension") << "stone"
                                             << "stone"
                                             << ""
                                             << ""
                                             << "stone.png";
    QTest::newRow("relative") << "rel/x.tar.gz"
                              << "x.tar"
                              << ".gz"
                              << "rel/"
                              << "rel/x.tar.png";
    // A path that ends in a separator has no title and no extension, so the new extension is added
    // straight after the separator.
    QTest::newRow("folder path") << "/a/b/"
                                 << ""
                                 << ""
                                 << "/a/b/"
                                 << "/a/b/.png";
    // A name that starts with a dot counts wholly as extension, so replacing the extension leaves
    // /home/.png.
    QTest::newRow("dot file") << "/home/.profile"
                              << ""
                              << ".profile"
                              << "/home/"
                              << "/home/.png";
    // A dot in a folder name is never taken as the extension; the last row also shows this when
    // the name has an extension of its own.
    QTest::newRow("dot in a folder only") << "/a.d/stone"
                                          << "stone"
                                          << ""
                                          << "/a.d/"
                                          << "/a.d/stone.png";
    // Even empty input gets the new extension, which gives just .png.
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << ""
                           << ".png";
    QTest::newRow("dot in a folder, extension in the name") << "/home/u/my.pics/poster.bmp"
                                                            << "poster"
                                                            << ".bmp"
                                                            << "/home/u/my.pics/"
                                                            << "/home/u/my.pics/poster.png";
}

void TestPathsAndStrings::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, ext);
    QFETCH(QString, dir);
    QFETCH(QString, asPng);
    QCOMPARE(GetPathTitle(path), title);
    QCOMPARE(ReplacePathExt(path, QStringLiteral(".png")), asPng);
    QCOMPARE(GetPathExt(path), ext);
    QCOMPARE(GetPathDir(path), dir);
    // No drive letters on this system.
    QCOMPARE(GetPathDrive(path), QString());
}

void TestPathsAndStrings::trailingSeparator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("expected");
    // Input that is empty or blank trims to nothing, and no separator is added to it.
    QTest::newRow("empty stays empty") << "" << true << "";
    QTest::newRow("blanks only") << "   " << true << "";
    // Trailing blanks are trimmed before the separator is added, while leading blanks stay, as the
    // last row shows.
    QTest::newRow("trailing blanks trimmed, one added") << "/x  " << true << "/x/";
    QTest::newRow("already there") << "/x/" << true << "/x/";
    QTest::newRow("remove one") << "/x/" << false << "/x";
    // Removal takes off a single separator, so a doubled one leaves one behind.
    QTest::newRow("remove only one") << "/x//" << false << "/x/";
    // Removing from a path with no separator still trims its trailing blanks and tabs.
    QTest::newRow("remove when absent") << "/x \t" << false << "/x";
    QTest::newRow("leading blanks kept") << "  /x" << true << "  /x/";
}

void TestPathsAndStrings::trailingSeparator()
{
    QFETCH(QString, input);
    QFETCH(bool, add);
    QFETCH(QString, expected);
    // The helper edits its argument in place.
    SetTrailingBackslash(input, add);
    QCOMPARE(input, expected);
}

void TestPathsAndStrings::splitAtSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // With trim on, both halves lose their surrounding blanks; without it they keep them.
    QTest::newRow("trimmed") << " key = value "
                             << "=" << true << true << "key"
                             << "value";
    QTest::newRow("untrimmed") << " key = value "
                               << "=" << false << true << " key "
                               << " value ";
    // Only the first occurrence splits the text, so the right half keeps any later separators.
    QTest::newRow("first occurrence only") << "a=b=c"
                                           << "=" << false << true << "a"
                                           << "b=c";
    QTest::newRow("at the start") << "=b"
                                  << "=" << false << true << ""
                                  << "b";
    // A separator of several characters is skipped whole.
    QTest::newRow("longer separator") << "a::b"
                                      << "::" << false << true << "a"
                                      << "b";
    // When the separator is missing, the function returns false and the outputs keep their earlier
    // text, which is why the test seeds them with old values.
    QTest::newRow("absent leaves outputs") << "abc"
                                           << "=" << true << false << "old left"
                                           << "old right";
}

void TestPathsAndStrings::splitAtSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, trim);
    QFETCH(bool, found);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QString strLeft = QStringLiteral("old left");
    QString strRight = QStringLiteral("old right");
    QCOMPARE(SplitAtSeparator(text, separator, strLeft, strRight, trim), found);
    QCOMPARE(strLeft, left);
    QCOMPARE(strRight, right);
}

void TestPathsAndStrings::splitToArray_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // Pieces between neighbouring separators stay as empty strings, but the empty piece after a
    // final separator is dropped: a||b| gives a, an empty piece and b.
    QTest::newRow("empty pieces kept, last dropped") << "a||b|" << QStringList { "a", "", "b" };
    QTest::newRow("no separator") << "abc" << QStringList { "abc" };
    QTest::newRow("leading empty piece") << "|a" << QStringList { "", "a" };
    // A lone separator gives one empty piece, the one before it.
    QTest::newRow("separator only") << "|" << QStringList { "" };
    QTest::newRow("plain") << "*.bmp|*.jpg" << QStringList { "*.bmp", "*.jpg" };
}

void TestPathsAndStrings::splitToArray()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QStringList arr;
    // The return value is the number of pieces, compared with the length of the expected list.
    QCOMPARE(SplitToArray(text, QStringLiteral("|"), arr), int(pieces.size()));
    QCOMPARE(arr, pieces);

    QStringList untouched { QStringLiteral("keep") };
    // Empty text returns 0 and leaves the array's earlier contents in place.
    QCOMPARE(SplitToArray(QString(), QStringLiteral("|"), untouched), 0);
    QCOMPARE(untouched, QStringList { QStringLiteral("keep") });
}

void TestPathsAndStrings::capitalizeFirst_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("word") << "stone textures"
                          << "Stone textures";
    // Letters outside ASCII are upper-cased too, and a leading digit has no upper case, so it
    // stays as it is.
    QTest::newRow("accented") << "ébène"
                              << "Ébène";
    QTest::newRow("digit") << "1st"
                           << "1st";
}

void TestPathsAndStrings::capitalizeFirst()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    CapitalizeFirst(input);
    QCOMPARE(input, expected);
}

void TestPathsAndStrings::fileMasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("matches");
    // Masks are separated by '|', and a name that matches any one of them passes.
    QTest::newRow("second mask") << "stone.jpg"
                                 << "*.bmp|*.jpg" << true;
    // The mask is lower-cased before the comparison but the name is not. So an upper-case
    // extension fails against a lower-case mask, while an upper-case mask still matches a
    // lower-case name.
    QTest::newRow("case of the name counts") << "stone.JPG"
                                             << "*.jpg" << false;
    QTest::newRow("mask is lower-cased") << "stone.jpg"
                                         << "*.JPG" << true;
    // The name's extension is everything after its first dot, here old.jpg, so *.jpg does not
    // match.
    QTest::newRow("extension after the first dot") << "stone.old.jpg"
                                                   << "*.jpg" << false;
    // *.* also matches a name that has no dot at all.
    QTest::newRow("no dot against *.*") << "README"
                                        << "*.*" << true;
    // An empty mask list accepts every name.
    QTest::newRow("empty list") << "anything.at.all"
                                << "" << true;
    QTest::newRow("exact name") << "stone.jpg"
                                << "stone.jpg" << true;
    QTest::newRow("name with any extension") << "stone.png"
                                             << "stone.*" << true;
    QTest::newRow("other name") << "brick.png"
                                << "stone.*" << false;
    // Only a whole '*' as name or extension acts as a wildcard; a '*' inside a word does not.
    QTest::newRow("no other wildcards") << "stone.jpg"
                                        << "st*.jpg" << false;
}

void TestPathsAndStrings::fileMasks()
{
    QFETCH(QString, name);
    QFETCH(QString, masks);
    QFETCH(bool, matches);
    QCOMPARE(MatchFileMasks(name, masks), matches);
}

QTEST_GUILESS_MAIN(TestPathsAndStrings)
#include "tst_pathsandstrings.moc"
