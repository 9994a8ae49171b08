/*
 * Drives the export dialog the way a user would, with keyboard and mouse, and checks what it shows
 * and what it hands back. Each test builds an ExportRun: the dialog writes its chosen encoder into
 * the run's QUuid and its parameter block into the run's pointer. The tests read those two values,
 * and the dialog's size and aspect fields, after OK. Some tests go further and pass the results to
 * WriteImage, then inspect the bytes it writes: the JPEG size, or the TIFF compression tag and
 * bits per pixel through libtiff. Message boxes raised on OK are answered by CModalAnswerer, which
 * also records them. Proposed file names come from a temporary folder that initTestCase sets as
 * the export folder.
 */
#include "export/widgets/ExportDialog.h"
#include "export/widgets/JpegOptionsPage.h"
#include "export/widgets/TiffOptionsPage.h"

#include "platform/ImageEncoders.h"
#include "platform/ImageWriter.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"
#include "support/widgets/QvFileBrowseEdit.h"

#include "HelperChecks.h"
#include "ModalAnswerer.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tiffio.h>

#include <memory>

namespace {

// A dialog set up the way the Export command sets it up, for a 300 x 200 picture.
struct ExportRun {
    // Receives the encoder id that matches the format chosen in the dialog.
    QUuid clsid;
    // Filled with the encoder parameters on OK, or left null for formats that take none. The tests
    // compare it against nullptr to tell the two cases apart.
    std::unique_ptr<EncoderParameters> pParams;
    // Declared after clsid and pParams so that both exist before the dialog is built. The dialog
    // is given their addresses and writes through them.
    CExportDialog dialog { nullptr, &clsid, &pParams };

    // Fills the dialog's fields before any show or exec, so that the first display shows 300 and
    // 200. The ratio 1.5 is 300 / 200; the keepAspect rows compute from it.
    ExportRun()
    {
        dialog.m_nWidth = 300;
        dialog.m_nHeight = 200;
        dialog.m_dAspectRatio = 1.5;
        dialog.m_bKeepAspect = true;
    }
};

// Picks a list entry with the keyboard, as a user would.
[[nodiscard]] bool Choose(QComboBox* pList, const QString& strText)
{
    // A missing entry fails here, with the text as the message, before any key is sent.
    const int nIndex = pList->findText(strText);
    HELPER_VERIFY2(nIndex >= 0, qPrintable(strText));
    // Home moves to row 0 whatever was selected before, so exactly nIndex presses of Down reach
    // the entry. For example, "PNG" at index 3 in the format list takes three presses.
    QTest::keyClick(pList, Qt::Key_Home);
    for (int i = 0; i < nIndex; ++i)
        QTest::keyClick(pList, Qt::Key_Down);
    // Confirms that the keys reached the list. Callers wrap the call in QVERIFY, so a failure
    // shows up in the calling test.
    HELPER_COMPARE(pList->currentIndex(), nIndex);
    return true;
}

// Replaces the whole text of a line edit by typing, so the edit's validators and signals run as
// they would for a user.
void Retype(QLineEdit* pEdit, const QString& strText)
{
    // Focus first, so that the select-all and the key events reach the edit.
    pEdit->setFocus();
    // Typed text then overwrites the selection instead of adding to the old digits.
    pEdit->selectAll();
    // keyClicks with an empty string sends nothing, so an empty target is reached with Delete on
    // the selected text.
    if (strText.isEmpty())
        QTest::keyClick(pEdit, Qt::Key_Delete);
    else
        QTest::keyClicks(pEdit, strText);
}

// A check box takes clicks on its box and text only, not on the rest of its width.
void ClickCheckBox(QCheckBox* pCheck)
{
    // The click lands halfway across the indicator's width and halfway down the widget. That point
    // is on the box itself.
    QTest::mouseClick(pCheck, Qt::LeftButton, {},
                      QPoint(pCheck->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, pCheck->height() / 2));
}

// Opens the dialog and answers it with the button of that text, noting the proposed name.
int RunAndAnswer(ExportRun& run, const QString& strButton, QString& strProposed)
{
    // Runs once exec's event loop has started and the dialog is up. It reads the proposed name and
    // then clicks the button whose text matches. The lambda captures by reference, which holds
    // because exec blocks until the click ends the loop.
    QTimer::singleShot(0, [&run, &strButton, &strProposed] {
        strProposed = run.dialog.FileNameEdit()->text();
        // Takes the first QDialogButtonBox among the dialog's children and searches its buttons by
        // their visible text.
        for (QAbstractButton* pButton : run.dialog.findChildren<QDialogButtonBox*>().first()->buttons())
            if (pButton->text() == strButton)
                QTest::mouseClick(pButton, Qt::LeftButton);
    });
    // Returns exec's result code. proposedNumberAdvancesOnlyWithAnExport checks it for the
    // accepted case.
    return run.dialog.exec();
}

// The accelerator letters of the texts of a dialog's labels, buttons and check boxes, upper-cased.
QStringList Accelerators(const QWidget* pDialog)
{
    // Holds one upper-cased letter for each text that has an accelerator. A duplicate letter
    // appears twice in the list.
    QStringList letters;
    // Only the first '&' in a text is looked at. "&&" is a literal ampersand, not an accelerator,
    // so a text whose first '&' is doubled adds nothing. A '&' at the very end also adds nothing.
    const auto add = [&letters](const QString& strText) {
        const qsizetype n = strText.indexOf(QLatin1Char('&'));
        if (n >= 0 && n + 1 < strText.size() && strText.at(n + 1) != QLatin1Char('&'))
            letters.append(strText.at(n + 1).toUpper());
    };
    // Labels, every QAbstractButton (push buttons and check boxes), and group box titles are the
    // three sources collected.
    for (const QLabel* pLabel : pDialog->findChildren<QLabel*>())
        add(pLabel->text());
    for (const QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>())
        add(pButton->text());
    for (const QGroupBox* pGroup : pDialog->findChildren<QGroupBox*>())
        add(pGroup->title());
    return letters;
}

// What a TIFF file holds: its compression tag and bits per pixel.
QPair<int, int> TiffFormat(const QByteArray& bytes, const QString& strFolder)
{
    // libtiff's TIFFOpen reads from a path, so the bytes go to disk first. Each call overwrites
    // the same probe.tiff in the test folder.
    const QString strPath = strFolder + QStringLiteral("probe.tiff");
    QFile file(strPath);
    // A write that fails or is short returns (-1, -1). No expected row uses that pair, so the
    // comparison then fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return { -1, -1 };
    file.close();
    // The deleter is TIFFClose, so the handle is closed on every return path.
    std::unique_ptr<TIFF, void (*)(TIFF*)> pTiff(TIFFOpen(qPrintable(strPath), "r"), TIFFClose);
    if (!pTiff)
        return { -1, -1 };
    uint16_t nCompression = 0;
    uint16_t nBits = 0;
    uint16_t nSamples = 0;
    // TIFFGetField leaves nCompression at 0 if the tag is missing. TIFFGetFieldDefaulted supplies
    // the library's defaults for the other two tags.
    TIFFGetField(pTiff.get(), TIFFTAG_COMPRESSION, &nCompression);
    TIFFGetFieldDefaulted(pTiff.get(), TIFFTAG_BITSPERSAMPLE, &nBits);
    TIFFGetFieldDefaulted(pTiff.get(), TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    // Bits per pixel is bits per sample times samples per pixel. For example, 8 × 3 gives 24, 8 ×
    // 4 gives 32, and 1 × 1 gives 1.
    return { nCompression, nBits * nSamples };
}

// Finds the encoder id of a MIME type by scanning GetImageEncoders. It returns a null QUuid when
// no encoder matches.
QUuid EncoderFor(const QString& strMimeType)
{
    for (const ImageCodecInfo& info : GetImageEncoders())
        if (info.MimeType == strMimeType)
            return info.Clsid;
    return {};
}

// The visible texts of a combo box's entries, in list order.
QStringList ListTexts(const QComboBox* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->itemText(i));
    return texts;
}

// The integer stored as item data on each entry. An entry with no data reads as 0 through toInt.
QList<int> ListData(const QComboBox* pList)
{
    QList<int> values;
    for (int i = 0; i < pList->count(); ++i)
        values.append(pList->itemData(i).toInt());
    return values;
}

// A parameter block as (kind, value) numbers, for comparison.
QList<int> Flatten(const EncoderParameters& params)
{
    // Pairs come out in the block's own order, kind then value. A reordered block therefore fails
    // the comparison as well as a changed value.
    QList<int> numbers;
    for (const EncoderParameter& param : params)
        numbers << static_cast<int>(param.Kind) << param.Value;
    return numbers;
}

// The parameter kinds as plain ints, so that the expected blocks can be written as QList<int>
// literals and compared with Flatten.
constexpr int kQuality = static_cast<int>(EncoderParameterKind::Quality);
constexpr int kTransformation = static_cast<int>(EncoderParameterKind::Transformation);
constexpr int kCompression = static_cast<int>(EncoderParameterKind::Compression);
constexpr int kColorDepth = static_cast<int>(EncoderParameterKind::ColorDepth);

} // namespace

// Each slot with a _data partner runs once per row that the partner adds. All the slots share
// m_dir and m_strFolder, which are set up by initTestCase.
class TestExportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs first: it opens the first dialogs of the process.
    void proposedNumberAdvancesOnlyWithAnExport();
    void opening();
    void formatChange_data();
    void formatChange();
    void keepAspect_data();
    void keepAspect();
    void jpegPage();
    void qualityBoxAndSliderAgree_data();
    void qualityBoxAndSliderAgree();
    void tiffPage();
    void depthsFollowTheCompression_data();
    void depthsFollowTheCompression();
    void writtenPicturesFollowTheWords_data();
    void writtenPicturesFollowTheWords();
    void noAcceleratorIsUsedTwice();
    void okFillsTheParameters_data();
    void okFillsTheParameters();
    void validation_data();
    void validation();

private:
    // Removed with its contents when the test object is destroyed, so probe.tiff and the proposed
    // names never outlive the run.
    QTemporaryDir m_dir;
    QString m_strFolder;
};

void TestExportDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The trailing slash lets names be built by appending, as in m_strFolder + "export1.bmp".
    m_strFolder = m_dir.path() + QLatin1Char('/');
    // Makes every dialog in the run propose names inside the empty temporary folder, so numbering
    // starts at 1.
    g_folders.exportFolder = m_strFolder;
}

// Opens seven dialogs in turn and records the name each one proposes. Cancel, Cancel and an OK
// without NoteExported all get export1. The next OK is followed by NoteExported. The dialog after
// that proposes export2. Then a file export2.png is placed in the folder, and the last dialog
// skips to export3.bmp. The existing file has a different extension, so the number is skipped
// whatever the extension.
void TestExportDialog::proposedNumberAdvancesOnlyWithAnExport()
{
    QStringList names;
    QString strProposed;
    // Cancelled openings, and an OK whose picture was never written, leave the number free.
    for (const QString& strButton : { QStringLiteral("Cancel"), QStringLiteral("Cancel"), QStringLiteral("OK") }) {
        ExportRun run;
        RunAndAnswer(run, strButton, strProposed);
        names.append(strProposed);
    }
    {
        ExportRun run;
        // The accepted case checks exec's return value. The other openings ignore it and keep only
        // the name.
        QCOMPARE(RunAndAnswer(run, QStringLiteral("OK"), strProposed), int(QDialog::Accepted));
        names.append(strProposed);
        // Called after exec has returned, and before the next dialog is built. That order is what
        // moves the next proposal to export2.
        run.dialog.NoteExported();
    }
    {
        ExportRun run;
        RunAndAnswer(run, QStringLiteral("Cancel"), strProposed);
        names.append(strProposed);
    }
    // A picture already in the folder, from an earlier run, is never proposed.
    QFile taken(m_strFolder + QStringLiteral("export2.png"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    {
        ExportRun run;
        RunAndAnswer(run, QStringLiteral("Cancel"), strProposed);
        names.append(strProposed);
    }
    // Removes the file so it cannot affect the proposals made by later tests.
    QVERIFY(taken.remove());
    QCOMPARE(names,
             (QStringList { m_strFolder + "export1.bmp", m_strFolder + "export1.bmp", m_strFolder + "export1.bmp",
                            m_strFolder + "export1.bmp", m_strFolder + "export2.bmp", m_strFolder + "export3.bmp" }));
}

// Checks the state of a freshly shown dialog. BMP is selected, and the encoder id is already set
// before anything is chosen.
void TestExportDialog::opening()
{
    ExportRun run;
    // Set to false before show, so the unchecked box shows that the check box follows the field.
    run.dialog.m_bKeepAspect = false;
    run.dialog.show();
    QCOMPARE(run.dialog.windowTitle(), QStringLiteral("Export"));
    QCOMPARE(ListTexts(run.dialog.FormatList()),
             (QStringList { "BMP", "Graphics Interchange Format (GIF)", "JPEG", "PNG", "TIFF" }));
    // The numbers the format entries carry as item data, in the same order as the texts above.
    QCOMPARE(ListData(run.dialog.FormatList()), (QList<int> { 1, 2, 3, 5, 6 }));
    QCOMPARE(run.dialog.FormatList()->currentText(), QStringLiteral("BMP"));
    QCOMPARE(run.clsid, EncoderFor(QStringLiteral("image/bmp")));
    QCOMPARE(run.dialog.WidthEdit()->text(), QStringLiteral("300"));
    QCOMPARE(run.dialog.HeightEdit()->text(), QStringLiteral("200"));
    QVERIFY(!run.dialog.KeepAspectCheck()->isChecked());
    QVERIFY(!run.dialog.JpegPage()->isVisible());
    QVERIFY(!run.dialog.TiffPage()->isVisible());
    // Only the extension is checked. The number depends on which dialogs the earlier tests opened.
    QVERIFY(run.dialog.FileNameEdit()->text().endsWith(QStringLiteral(".bmp")));
    QCOMPARE(run.dialog.FileNameEdit()->m_bOpen, false); // browsing asks where to save
    QCOMPARE(run.dialog.FileNameEdit()->m_nFlags,
             CQvFileBrowseEdit::kPathMustExist | CQvFileBrowseEdit::kEnableSizing); // the file need not exist
}

void TestExportDialog::formatChange_data()
{
    // Each row types an optional name, picks formats in order, then checks the file name, which
    // option page is visible, and the encoder. "<proposed>" in expectedName stands for the
    // proposed name without its extension.
    QTest::addColumn<QString>("typedName");   // empty: keep the proposed name
    QTest::addColumn<QStringList>("formats"); // chosen in this order
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("JPEG") << "" << QStringList { "JPEG" } << "<proposed>.jpg"
                          << "jpeg"
                          << "image/jpeg";
    QTest::newRow("JPEG then PNG") << "" << QStringList { "JPEG", "PNG" } << "<proposed>.png"
                                   << ""
                                   << "image/png";
    QTest::newRow("TIFF") << "" << QStringList { "TIFF" } << "<proposed>.tiff"
                          << "tiff"
                          << "image/tiff";
    QTest::newRow("JPEG then TIFF") << "" << QStringList { "JPEG", "TIFF" } << "<proposed>.tiff"
                                    << "tiff"
                                    << "image/tiff";
    QTest::newRow("TIFF then BMP") << "" << QStringList { "TIFF", "BMP" } << "<proposed>.bmp"
                                   << ""
                                   << "image/bmp";
    QTest::newRow("GIF") << "" << QStringList { "Graphics Interchange Format (GIF)" } << "<proposed>.gif"
                         << ""
                         << "image/gif";
    // The rows below show that only a dot after the last slash counts as an extension. With no
    // such dot, the new extension is appended.
    QTest::newRow("a name without a dot") << "/pictures/sunset" << QStringList { "JPEG" } << "/pictures/sunset.jpg"
                                          << "jpeg"
                                          << "image/jpeg";
    QTest::newRow("only the last dot goes") << "sunset.old.bmp" << QStringList { "PNG" } << "sunset.old.png"
                                            << ""
                                            << "image/png";
    QTest::newRow("a dot in a folder name stays")
        << "/my.pictures/sunset" << QStringList { "PNG" } << "/my.pictures/sunset.png"
        << ""
        << "image/png";
    QTest::newRow("a dot in a folder name, and an extension")
        << "/home/u/my.pics/poster.jpg" << QStringList { "PNG" } << "/home/u/my.pics/poster.png"
        << ""
        << "image/png";
}

void TestExportDialog::formatChange()
{
    QFETCH(QString, typedName);
    QFETCH(QStringList, formats);
    QFETCH(QString, expectedName);
    QFETCH(QString, page);
    QFETCH(QString, mimeType);
    ExportRun run;
    run.dialog.show();
    QString strProposed = run.dialog.FileNameEdit()->text();
    // Proposed names end in ".bmp", as opening checks. Dropping those four characters leaves the
    // stem that "<proposed>" stands for.
    strProposed.chop(4); // ".bmp"
    expectedName.replace(QStringLiteral("<proposed>"), strProposed);
    if (!typedName.isEmpty())
        Retype(run.dialog.FileNameEdit()->Edit(), typedName);
    for (const QString& strFormat : formats)
        QVERIFY(Choose(run.dialog.FormatList(), strFormat));
    QCOMPARE(run.dialog.FileNameEdit()->text(), expectedName);
    // The visible page is "jpeg", "tiff" or neither. Both checks together show that at most the
    // right page is shown.
    QCOMPARE(run.dialog.JpegPage()->isVisible(), page == QStringLiteral("jpeg"));
    QCOMPARE(run.dialog.TiffPage()->isVisible(), page == QStringLiteral("tiff"));
    QCOMPARE(run.clsid, EncoderFor(mimeType));
    // Guards against both sides being null: EncoderFor returns null for an unknown type, and that
    // would make the comparison above pass trivially.
    QVERIFY(!run.clsid.isNull());
}

void TestExportDialog::keepAspect_data()
{
    // uncheck and checkAgain click the Keep aspect box before and after typing. height chooses
    // which box gets the typed text.
    QTest::addColumn<bool>("uncheck"); // before typing
    QTest::addColumn<bool>("height");  // typed into the height box, else into the width box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("checkAgain"); // after typing
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("expectedHeight");
    // Aspect ratio 1.5, starting at 300 x 200; sizes are cut towards zero.
    QTest::newRow("width typed") << false << false << "605" << false << "605"
                                 << "403";
    // 403 × 1.5 = 604.5, cut to 604.
    QTest::newRow("height typed") << false << true << "403" << false << "604"
                                  << "403";
    // With the box unchecked, typing a new width leaves the height at 200.
    QTest::newRow("unchecked, width") << true << false << "605" << false << "605"
                                      << "200";
    QTest::newRow("unchecked, height") << true << true << "77" << false << "300"
                                       << "77";
    // Checking the box again after a width of 605 recomputes the height as 403.
    QTest::newRow("checked again") << true << false << "605" << true << "605"
                                   << "403";
    // Checking the box again after a height of 77 restores 300 × 200, not a size derived from 77.
    // The test expects this.
    QTest::newRow("checked again after the height") << true << true << "77" << true << "300"
                                                    << "200";
}

void TestExportDialog::keepAspect()
{
    QFETCH(bool, uncheck);
    QFETCH(bool, height);
    QFETCH(QString, typed);
    QFETCH(bool, checkAgain);
    QFETCH(QString, width);
    QFETCH(QString, expectedHeight);
    ExportRun run;
    run.dialog.show();
    if (uncheck)
        ClickCheckBox(run.dialog.KeepAspectCheck());
    Retype(height ? run.dialog.HeightEdit() : run.dialog.WidthEdit(), typed);
    if (checkAgain)
        ClickCheckBox(run.dialog.KeepAspectCheck());
    // The box stays checked unless it was unchecked and never checked again.
    QCOMPARE(run.dialog.KeepAspectCheck()->isChecked(), !uncheck || checkAgain);
    QCOMPARE(run.dialog.WidthEdit()->text(), width);
    QCOMPARE(run.dialog.HeightEdit()->text(), expectedHeight);

    // After OK, the dialog's fields must hold the numbers shown in the boxes, and the checked
    // state of the box.
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(run.dialog.m_nWidth, width.toUInt());
    QCOMPARE(run.dialog.m_nHeight, expectedHeight.toUInt());
    QCOMPARE(run.dialog.m_bKeepAspect, !uncheck || checkAgain);
}

// Choosing JPEG shows its page. The test then checks the page's starting quality of 75 on both
// controls, their 0 to 100 ranges, and the transformation list with its item data and "None"
// selected.
void TestExportDialog::jpegPage()
{
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("JPEG")));
    CJpegOptionsPage* pPage = run.dialog.JpegPage();
    // The quality of the command line's export, where nobody chooses one.
    QCOMPARE(pPage->QualityBox()->value(), 75);
    QCOMPARE(pPage->QualitySlider()->value(), 75);
    QCOMPARE(pPage->QualitySlider()->minimum(), 0);
    QCOMPARE(pPage->QualitySlider()->maximum(), 100);
    QCOMPARE(pPage->QualityBox()->minimum(), 0);
    QCOMPARE(pPage->QualityBox()->maximum(), 100);
    QCOMPARE(ListTexts(pPage->TransformationList()), (QStringList { "None", "Rotate 90°", "Rotate 180°", "Rotate 270°",
                                                                    "Flip horizontally", "Flip vertically" }));
    // Item data of the transformation entries, in list order. "None" carries -1, and -1 also
    // appears in the parameter blocks that other tests expect.
    QCOMPARE(ListData(pPage->TransformationList()), (QList<int> { -1, 13, 14, 15, 16, 17 }));
    QCOMPARE(pPage->TransformationList()->currentText(), QStringLiteral("None"));
}

void TestExportDialog::qualityBoxAndSliderAgree_data()
{
    // Each row acts on one of the two quality controls, which start at 75, and expects both
    // controls to end at the same value.
    QTest::addColumn<QString>("control"); // "slider" or "box"
    QTest::addColumn<QString>("keys");    // typed text, or one key name
    QTest::addColumn<int>("expected");
    // 75 − 20 = 55. The test expects the slider's page step to be 20.
    QTest::newRow("slider page down") << "slider"
                                      << "PageDown" << 55;
    // 75 − 10 = 65. The test expects the slider's single step to be 10.
    QTest::newRow("slider left") << "slider"
                                 << "Left" << 65;
    QTest::newRow("slider end") << "slider"
                                << "End" << 100;
    QTest::newRow("slider home") << "slider"
                                 << "Home" << 0;
    QTest::newRow("box typed") << "box"
                               << "42" << 42;
    QTest::newRow("box typed zero") << "box"
                                    << "0" << 0;
    // 75 + 1 = 76. The box steps by 1 on Up.
    QTest::newRow("box up") << "box"
                            << "Up" << 76;
    // 75 − 10 = 65, the box's page step.
    QTest::newRow("box page down") << "box"
                                   << "PageDown" << 65;
    // The box takes no number beyond the slider's end.
    QTest::newRow("box typed too high") << "box"
                                        << "150" << 15;
}

void TestExportDialog::qualityBoxAndSliderAgree()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);
    QFETCH(int, expected);
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("JPEG")));
    CJpegOptionsPage* pPage = run.dialog.JpegPage();
    // The static_casts give both branches of the conditional the common type QWidget*.
    QWidget* pTarget = control == QStringLiteral("slider") ? static_cast<QWidget*>(pPage->QualitySlider())
                                                           : static_cast<QWidget*>(pPage->QualityBox());
    const QMap<QString, Qt::Key> named { { "PageDown", Qt::Key_PageDown },
                                         { "Left", Qt::Key_Left },
                                         { "End", Qt::Key_End },
                                         { "Home", Qt::Key_Home },
                                         { "Up", Qt::Key_Up } };
    pTarget->setFocus();
    // A row's keys text is either one key name from the map or digits to type. Typed text always
    // goes to the box, after selecting its old value.
    if (named.contains(keys)) {
        QTest::keyClick(pTarget, named.value(keys));
    } else {
        pPage->QualityBox()->selectAll();
        QTest::keyClicks(pPage->QualityBox(), keys);
    }
    QCOMPARE(pPage->QualitySlider()->value(), expected);
    QCOMPARE(pPage->QualityBox()->value(), expected);
    // The box's text must match too, not only its value, so a refused keystroke cannot leave stray
    // characters showing.
    QCOMPARE(pPage->QualityBox()->text(), QString::number(expected));

    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    // The block holds quality first, then transformation. The transformation is the "None" entry's
    // -1, because no row changes it.
    QCOMPARE(Flatten(*run.pParams), (QList<int> { kQuality, expected, kTransformation, -1 }));
}

// Choosing TIFF shows its page. The test then checks the compression and colour depth lists, their
// item data, and their starting entries: "None" and 32 bits.
void TestExportDialog::tiffPage()
{
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("TIFF")));
    CTiffOptionsPage* pPage = run.dialog.TiffPage();
    QCOMPARE(ListTexts(pPage->CompressionList()),
             (QStringList { "LZW", "CCITT group 3", "CCITT group 4", "CCITT RLE", "None" }));
    // The numbers the compression entries carry as item data. okFillsTheParameters expects the
    // chosen one to appear as the compression value in the block.
    QCOMPARE(ListData(pPage->CompressionList()), (QList<int> { 2, 3, 4, 5, 6 }));
    QCOMPARE(pPage->CompressionList()->currentText(), QStringLiteral("None"));
    QCOMPARE(ListTexts(pPage->ColorDepthList()),
             (QStringList { "1 bit (black and white)", "4 bits (16 colours)", "8 bits (256 colours)",
                            "24 bits (true colour)", "32 bits (with alpha)" }));
    QCOMPARE(ListData(pPage->ColorDepthList()), (QList<int> { 1, 4, 8, 24, 32 }));
    QCOMPARE(pPage->ColorDepthList()->currentText(), QStringLiteral("32 bits (with alpha)"));
}

void TestExportDialog::depthsFollowTheCompression_data()
{
    // The depth is chosen before the compressions, so each row shows how a compression change
    // treats an existing depth choice.
    QTest::addColumn<QString>("depth");       // chosen first
    QTest::addColumn<QStringList>("choices"); // compressions, chosen in this order
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<int>("selected");
    QTest::newRow("LZW writes every depth")
        << "24 bits (true colour)" << QStringList { "LZW" } << QList<int> { 1, 4, 8, 24, 32 } << 24;
    // The CCITT compressions offer only the 1-bit depth, and the selection moves to it from any
    // deeper choice.
    QTest::newRow("CCITT group 3 writes one bit")
        << "24 bits (true colour)" << QStringList { "CCITT group 3" } << QList<int> { 1 } << 1;
    QTest::newRow("CCITT group 4 writes one bit")
        << "8 bits (256 colours)" << QStringList { "CCITT group 4" } << QList<int> { 1 } << 1;
    QTest::newRow("CCITT RLE writes one bit")
        << "32 bits (with alpha)" << QStringList { "CCITT RLE" } << QList<int> { 1 } << 1;
    // Returning to LZW offers all five depths again, but keeps the 1-bit selection that CCITT
    // forced rather than going back to 24.
    QTest::newRow("back from CCITT the one bit stays")
        << "24 bits (true colour)" << QStringList { "CCITT group 4", "LZW" } << QList<int> { 1, 4, 8, 24, 32 } << 1;
    QTest::newRow("one bit stays under CCITT")
        << "1 bit (black and white)" << QStringList { "CCITT RLE" } << QList<int> { 1 } << 1;
}

void TestExportDialog::depthsFollowTheCompression()
{
    QFETCH(QString, depth);
    QFETCH(QStringList, choices);
    QFETCH(QList<int>, offered);
    QFETCH(int, selected);
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("TIFF")));
    CTiffOptionsPage* pPage = run.dialog.TiffPage();
    QVERIFY(Choose(pPage->ColorDepthList(), depth));
    for (const QString& strCompression : choices)
        QVERIFY(Choose(pPage->CompressionList(), strCompression));
    QCOMPARE(ListData(pPage->ColorDepthList()), offered);
    QCOMPARE(pPage->ColorDepthList()->currentData().toInt(), selected);
    // Every depth offered is one the writer writes with that compression.
    for (const int nDepth : offered)
        QVERIFY(TiffCompressionWritesDepth(pPage->CompressionList()->currentData().toInt(), nDepth));
}

void TestExportDialog::writtenPicturesFollowTheWords_data()
{
    // Each row chooses a format and options, presses OK, writes a 30 × 20 picture with the
    // resulting encoder and block, and inspects the bytes.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");  // transformation or compression
    QTest::addColumn<QString>("second"); // colour depth
    QTest::addColumn<QSize>("size");     // of the written picture (of a 30 x 20 one)
    QTest::addColumn<int>("compressionTag");
    QTest::addColumn<int>("bits"); // per pixel
    // The JPEG rows check only the decoded size, so their tag and bits columns are 0 and go
    // unused.
    QTest::newRow("JPEG none") << "JPEG"
                               << "None"
                               << "" << QSize(30, 20) << 0 << 0;
    // A quarter turn swaps width and height, so 30 × 20 becomes 20 × 30. Half turns and flips keep
    // the size.
    QTest::newRow("JPEG rotate 90") << "JPEG"
                                    << "Rotate 90°"
                                    << "" << QSize(20, 30) << 0 << 0;
    QTest::newRow("JPEG rotate 180") << "JPEG"
                                     << "Rotate 180°"
                                     << "" << QSize(30, 20) << 0 << 0;
    QTest::newRow("JPEG rotate 270") << "JPEG"
                                     << "Rotate 270°"
                                     << "" << QSize(20, 30) << 0 << 0;
    QTest::newRow("JPEG flip") << "JPEG"
                               << "Flip vertically"
                               << "" << QSize(30, 20) << 0 << 0;
    // COMPRESSION_LZW and the other tags are libtiff constants. TiffFormat reads the same tag back
    // from the file.
    QTest::newRow("TIFF LZW 24") << "TIFF"
                                 << "LZW"
                                 << "24 bits (true colour)" << QSize(30, 20) << COMPRESSION_LZW << 24;
    QTest::newRow("TIFF LZW 1") << "TIFF"
                                << "LZW"
                                << "1 bit (black and white)" << QSize(30, 20) << COMPRESSION_LZW << 1;
    QTest::newRow("TIFF none 4") << "TIFF"
                                 << "None"
                                 << "4 bits (16 colours)" << QSize(30, 20) << COMPRESSION_NONE << 4;
    QTest::newRow("TIFF none 8") << "TIFF"
                                 << "None"
                                 << "8 bits (256 colours)" << QSize(30, 20) << COMPRESSION_NONE << 8;
    QTest::newRow("TIFF none 32") << "TIFF"
                                  << "None"
                                  << "32 bits (with alpha)" << QSize(30, 20) << COMPRESSION_NONE << 32;
    QTest::newRow("TIFF CCITT 3") << "TIFF"
                                  << "CCITT group 3"
                                  << "1 bit (black and white)" << QSize(30, 20) << COMPRESSION_CCITTFAX3 << 1;
    QTest::newRow("TIFF CCITT 4") << "TIFF"
                                  << "CCITT group 4"
                                  << "1 bit (black and white)" << QSize(30, 20) << COMPRESSION_CCITTFAX4 << 1;
    QTest::newRow("TIFF CCITT RLE") << "TIFF"
                                    << "CCITT RLE"
                                    << "1 bit (black and white)" << QSize(30, 20) << COMPRESSION_CCITTRLE << 1;
}

// What the words chosen in the dialog make the writer write.
void TestExportDialog::writtenPicturesFollowTheWords()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QSize, size);
    QFETCH(int, compressionTag);
    QFETCH(int, bits);
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), format));
    // For JPEG, the first choice goes to the transformation list. For TIFF, it goes to the
    // compression list, and second is the colour depth.
    const bool bJpeg = format == QStringLiteral("JPEG");
    QVERIFY(
        Choose(bJpeg ? run.dialog.JpegPage()->TransformationList() : run.dialog.TiffPage()->CompressionList(), first));
    if (!second.isEmpty())
        QVERIFY(Choose(run.dialog.TiffPage()->ColorDepthList(), second));
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));

    // A white RGB32 picture. Its 30 × 20 size is the one the size column refers to.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QString strError;
    // Uses the encoder and block exactly as the dialog left them. When pParams is null, a null
    // block is passed.
    QVERIFY2(WriteImage(picture, buffer, run.clsid, run.pParams.get(), strError), qPrintable(strError));
    if (bJpeg) {
        // The JPEG branch ends here, so the TIFF probe runs only for the TIFF rows.
        QCOMPARE(QImage::fromData(buffer.data(), "JPEG").size(), size);
        return;
    }
    QCOMPARE(TiffFormat(buffer.data(), m_strFolder), qMakePair(compressionTag, bits));
}

// Collects the accelerator letters of the shown dialog and fails if any letter appears twice.
void TestExportDialog::noAcceleratorIsUsedTwice()
{
    ExportRun run;
    run.dialog.show();
    QStringList letters = Accelerators(&run.dialog);
    // A lower bound, so the test cannot pass by finding almost no accelerators.
    QVERIFY(letters.size() >= 9);
    // After sorting, equal letters are neighbours, so comparing each letter with the one before it
    // finds every duplicate. The message lists all the letters.
    letters.sort();
    for (qsizetype i = 1; i < letters.size(); ++i)
        QVERIFY2(letters.at(i) != letters.at(i - 1), qPrintable(letters.join(QLatin1Char(' '))));
}

void TestExportDialog::okFillsTheParameters_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality"); // typed; empty: left alone
    QTest::addColumn<QString>("first");   // chosen transformation or compression; empty: left alone
    QTest::addColumn<QString>("second");  // chosen colour depth
    // block says whether OK must leave a parameter block at all. expected is compared only when
    // block is true.
    QTest::addColumn<bool>("block");
    QTest::addColumn<QList<int>>("expected"); // (kind, value) pairs
    QTest::addColumn<QString>("mimeType");
    // BMP, GIF and PNG take no parameters, so their block stays null.
    QTest::newRow("BMP") << "BMP"
                         << ""
                         << ""
                         << "" << false << QList<int> {} << "image/bmp";
    QTest::newRow("GIF") << "Graphics Interchange Format (GIF)"
                         << ""
                         << ""
                         << "" << false << QList<int> {} << "image/gif";
    QTest::newRow("PNG") << "PNG"
                         << ""
                         << ""
                         << "" << false << QList<int> {} << "image/png";
    // With nothing changed, JPEG gets its starting quality of 75 and the "None" transformation,
    // -1.
    QTest::newRow("JPEG, nothing chosen")
        << "JPEG"
        << ""
        << ""
        << "" << true << QList<int> { kQuality, 75, kTransformation, -1 } << "image/jpeg";
    QTest::newRow("JPEG, quality and rotation")
        << "JPEG"
        << "60"
        << "Rotate 270°"
        << "" << true << QList<int> { kQuality, 60, kTransformation, 15 } << "image/jpeg";
    QTest::newRow("JPEG, flipped") << "JPEG"
                                   << ""
                                   << "Flip horizontally"
                                   << "" << true << QList<int> { kQuality, 75, kTransformation, 16 } << "image/jpeg";
    QTest::newRow("JPEG, turned back to none")
        << "JPEG"
        << ""
        << "None"
        << "" << true << QList<int> { kQuality, 75, kTransformation, -1 } << "image/jpeg";
    // Untouched TIFF choices give the item data of the starting entries: 6 for "None" and depth
    // 32.
    QTest::newRow("TIFF, last items") << "TIFF"
                                      << ""
                                      << ""
                                      << "" << true << QList<int> { kCompression, 6, kColorDepth, 32 } << "image/tiff";
    QTest::newRow("TIFF, LZW in 8 bits") << "TIFF"
                                         << ""
                                         << "LZW"
                                         << "8 bits (256 colours)" << true
                                         << QList<int> { kCompression, 2, kColorDepth, 8 } << "image/tiff";
    // No depth is chosen in this row. CCITT group 3 forces the 1-bit depth, as
    // depthsFollowTheCompression shows, so the block holds depth 1.
    QTest::newRow("TIFF, CCITT group 3") << "TIFF"
                                         << ""
                                         << "CCITT group 3"
                                         << "" << true << QList<int> { kCompression, 3, kColorDepth, 1 }
                                         << "image/tiff";
}

void TestExportDialog::okFillsTheParameters()
{
    QFETCH(QString, format);
    QFETCH(QString, quality);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, block);
    QFETCH(QList<int>, expected);
    QFETCH(QString, mimeType);
    ExportRun run;
    run.dialog.show();
    // Passing through JPEG first shows that leaving it leaves no block behind.
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("JPEG")));
    QVERIFY(Choose(run.dialog.FormatList(), format));
    // The typed quality goes into the box after select-all, so for example "60" replaces 75.
    if (!quality.isEmpty()) {
        run.dialog.JpegPage()->QualityBox()->setFocus();
        run.dialog.JpegPage()->QualityBox()->selectAll();
        QTest::keyClicks(run.dialog.JpegPage()->QualityBox(), quality);
    }
    if (!first.isEmpty())
        QVERIFY(Choose(format == QStringLiteral("JPEG") ? run.dialog.JpegPage()->TransformationList()
                                                        : run.dialog.TiffPage()->CompressionList(),
                       first));
    if (!second.isEmpty())
        QVERIFY(Choose(run.dialog.TiffPage()->ColorDepthList(), second));

    // Created before the click, so that any message box raised by OK is seen and counted. Valid
    // input must raise none.
    CModalAnswerer answerer;
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(answerer.ModalsSeen(), 0);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    // The dialog closes on a valid OK. validation checks the opposite case, where the dialog stays
    // open.
    QVERIFY(!run.dialog.isVisible());
    QCOMPARE(run.clsid, EncoderFor(mimeType));
    QCOMPARE(run.pParams != nullptr, block);
    if (block)
        QCOMPARE(Flatten(*run.pParams), expected);
}

void TestExportDialog::validation_data()
{
    // Each row puts one bad or edge value into one field and presses OK. It then expects either a
    // message naming the fault with the dialog kept open, or acceptance with the quality shown.
    QTest::addColumn<QString>("field"); // width, height or quality (JPEG)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("quality"); // in the block, when accepted
    // Letters, a negative number and an empty height all draw the same message.
    QTest::newRow("width letters") << "width"
                                   << "12a"
                                   << "Please enter a positive integer." << false << 0;
    QTest::newRow("width negative") << "width"
                                    << "-5"
                                    << "Please enter a positive integer." << false << 0;
    QTest::newRow("height empty") << "height"
                                  << ""
                                  << "Please enter a positive integer." << false << 0;
    // The quality box takes only numbers from 0 to 100: it never needs a
    // message, and what it shows is what the picture gets. The slider stood
    // at 55 before the box was changed.
    QTest::newRow("quality too high") << "quality"
                                      << "150"
                                      << "" << true << 15;
    QTest::newRow("quality letters") << "quality"
                                     << "high"
                                     << "" << true << 55;
    QTest::newRow("quality emptied") << "quality"
                                     << ""
                                     << "" << true << 55;
    QTest::newRow("quality at the top") << "quality"
                                        << "100"
                                        << "" << true << 100;
    QTest::newRow("quality zero") << "quality"
                                  << "0"
                                  << "" << true << 0;
}

void TestExportDialog::validation()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, accepted);
    QFETCH(int, quality);
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("JPEG")));
    // Moves the slider from 75 to 55 first. The quality rows thus start from a value that differs
    // from the default, and their results show that the box keeps its last valid value.
    QTest::keyClick(run.dialog.JpegPage()->QualitySlider(), Qt::Key_PageDown);
    QWidget* pEdit = nullptr;
    if (field == QStringLiteral("quality")) {
        QSpinBox* pBox = run.dialog.JpegPage()->QualityBox();
        pBox->setFocus();
        pBox->selectAll();
        // keyClicks with empty text would send nothing, so Delete clears the selected number
        // instead.
        if (typed.isEmpty())
            QTest::keyClick(pBox, Qt::Key_Delete);
        else
            QTest::keyClicks(pBox, typed);
        // Kept so that a refused row can check that focus came back to the box that was typed
        // into.
        pEdit = pBox;
    } else {
        QLineEdit* pLine = field == QStringLiteral("width") ? run.dialog.WidthEdit() : run.dialog.HeightEdit();
        Retype(pLine, typed);
        pEdit = pLine;
    }

    CModalAnswerer answerer;
    QString strCaption;
    // Records the message box's caption and presses its Ok button, so the click on the dialog's OK
    // returns.
    answerer.Add([&strCaption](QWidget* pModal) {
        strCaption = pModal->windowTitle();
        CModalAnswerer::Press(QMessageBox::Ok)(pModal);
    });
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    // No text is expected for accepted rows. A refused row must produce exactly one message with
    // the given text.
    QCOMPARE(answerer.MessageTexts(), message.isEmpty() ? QStringList() : QStringList { message });
    if (!message.isEmpty())
        QCOMPARE(strCaption, ApplicationTitle());
    QCOMPARE(run.dialog.result() == QDialog::Accepted, accepted);
    // A refused dialog stays open, and an accepted one closes.
    QCOMPARE(run.dialog.isVisible(), !accepted);
    if (!accepted) {
        QCOMPARE(run.dialog.focusWidget(), pEdit); // the refused box is the one to correct
        return;
    }
    // Reached only for accepted rows, all of which come from the quality box. The block holds the
    // box's final value and the untouched "None" transformation.
    QVERIFY(run.pParams != nullptr);
    QCOMPARE(Flatten(*run.pParams), (QList<int> { kQuality, quality, kTransformation, -1 }));
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
