#include "export/widgets/ExportDialog.h"
#include "export/widgets/JpegOptionsPage.h"
#include "export/widgets/TiffOptionsPage.h"

#include "platform/ImageEncoders.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"
#include "support/widgets/QvFileBrowseEdit.h"

#include "HelperChecks.h"
#include "ModalAnswerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A dialog set up the way the Export command sets it up, for a 300 x 200 picture.
struct ExportRun {
    QUuid clsid;
    std::unique_ptr<EncoderParameters> pParams;
    CExportDialog dialog { nullptr, &clsid, &pParams };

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
    const int nIndex = pList->findText(strText);
    HELPER_VERIFY2(nIndex >= 0, qPrintable(strText));
    QTest::keyClick(pList, Qt::Key_Home);
    for (int i = 0; i < nIndex; ++i)
        QTest::keyClick(pList, Qt::Key_Down);
    HELPER_COMPARE(pList->currentIndex(), nIndex);
    return true;
}

void Retype(QLineEdit* pEdit, const QString& strText)
{
    pEdit->setFocus();
    pEdit->selectAll();
    if (strText.isEmpty())
        QTest::keyClick(pEdit, Qt::Key_Delete);
    else
        QTest::keyClicks(pEdit, strText);
}

// A check box takes clicks on its box and text only, not on the rest of its width.
void ClickCheckBox(QCheckBox* pCheck)
{
    QTest::mouseClick(pCheck, Qt::LeftButton, {},
                      QPoint(pCheck->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, pCheck->height() / 2));
}

QUuid EncoderFor(const QString& strMimeType)
{
    for (const ImageCodecInfo& info : GetImageEncoders())
        if (info.MimeType == strMimeType)
            return info.Clsid;
    return {};
}

QStringList ListTexts(const QComboBox* pList)
{
    QStringList texts;
    for (int i = 0; i < pList->count(); ++i)
        texts.append(pList->itemText(i));
    return texts;
}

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
    QList<int> numbers;
    for (const EncoderParameter& param : params)
        numbers << static_cast<int>(param.Kind) << param.Value;
    return numbers;
}

constexpr int kQuality = static_cast<int>(EncoderParameterKind::Quality);
constexpr int kTransformation = static_cast<int>(EncoderParameterKind::Transformation);
constexpr int kCompression = static_cast<int>(EncoderParameterKind::Compression);
constexpr int kColorDepth = static_cast<int>(EncoderParameterKind::ColorDepth);

} // namespace

class TestExportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs first: it opens the first dialogs of the process.
    void openingsAreCounted();
    void opening();
    void formatChange_data();
    void formatChange();
    void keepAspect_data();
    void keepAspect();
    void jpegPage();
    void tiffPage();
    void okFillsTheParameters_data();
    void okFillsTheParameters();
    void validation_data();
    void validation();

private:
    QTemporaryDir m_dir;
    QString m_strFolder;
};

void TestExportDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_strFolder = m_dir.path() + QLatin1Char('/');
    g_folders.exportFolder = m_strFolder;
}

void TestExportDialog::openingsAreCounted()
{
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        ExportRun run;
        QTimer::singleShot(0, [&run, &names] {
            names.append(run.dialog.FileNameEdit()->text());
            for (QAbstractButton* pButton : run.dialog.findChildren<QDialogButtonBox*>().first()->buttons())
                if (pButton->text() == QStringLiteral("Cancel"))
                    QTest::mouseClick(pButton, Qt::LeftButton);
        });
        QCOMPARE(run.dialog.exec(), int(QDialog::Rejected));
    }
    // Cancelled openings count as well.
    QCOMPARE(names,
             (QStringList { m_strFolder + "export1.bmp", m_strFolder + "export2.bmp", m_strFolder + "export3.bmp" }));
}

void TestExportDialog::opening()
{
    ExportRun run;
    run.dialog.m_bKeepAspect = false;
    run.dialog.show();
    QCOMPARE(run.dialog.windowTitle(), QStringLiteral("Export"));
    QCOMPARE(ListTexts(run.dialog.FormatList()),
             (QStringList { "BMP", "Graphics Interchange Format (GIF)", "JPEG", "PNG", "TIFF" }));
    QCOMPARE(ListData(run.dialog.FormatList()), (QList<int> { 1, 2, 3, 5, 6 }));
    QCOMPARE(run.dialog.FormatList()->currentText(), QStringLiteral("BMP"));
    QCOMPARE(run.clsid, EncoderFor(QStringLiteral("image/bmp")));
    QCOMPARE(run.dialog.WidthEdit()->text(), QStringLiteral("300"));
    QCOMPARE(run.dialog.HeightEdit()->text(), QStringLiteral("200"));
    QVERIFY(!run.dialog.KeepAspectCheck()->isChecked());
    QVERIFY(!run.dialog.JpegPage()->isVisible());
    QVERIFY(!run.dialog.TiffPage()->isVisible());
    QVERIFY(run.dialog.FileNameEdit()->text().endsWith(QStringLiteral(".bmp")));
    QCOMPARE(run.dialog.FileNameEdit()->m_bOpen, false); // browsing asks where to save
    QCOMPARE(run.dialog.FileNameEdit()->m_nFlags,
             CQvFileBrowseEdit::kPathMustExist | CQvFileBrowseEdit::kEnableSizing); // the file need not exist
}

void TestExportDialog::formatChange_data()
{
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
    strProposed.chop(4); // ".bmp"
    expectedName.replace(QStringLiteral("<proposed>"), strProposed);
    if (!typedName.isEmpty())
        Retype(run.dialog.FileNameEdit()->Edit(), typedName);
    for (const QString& strFormat : formats)
        QVERIFY(Choose(run.dialog.FormatList(), strFormat));
    QCOMPARE(run.dialog.FileNameEdit()->text(), expectedName);
    QCOMPARE(run.dialog.JpegPage()->isVisible(), page == QStringLiteral("jpeg"));
    QCOMPARE(run.dialog.TiffPage()->isVisible(), page == QStringLiteral("tiff"));
    QCOMPARE(run.clsid, EncoderFor(mimeType));
    QVERIFY(!run.clsid.isNull());
}

void TestExportDialog::keepAspect_data()
{
    QTest::addColumn<bool>("uncheck"); // before typing
    QTest::addColumn<bool>("height");  // typed into the height box, else into the width box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("checkAgain"); // after typing
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("expectedHeight");
    // Aspect ratio 1.5, starting at 300 x 200; sizes are cut towards zero.
    QTest::newRow("width typed") << false << false << "605" << false << "605"
                                 << "403";
    QTest::newRow("height typed") << false << true << "403" << false << "604"
                                  << "403";
    QTest::newRow("unchecked, width") << true << false << "605" << false << "605"
                                      << "200";
    QTest::newRow("unchecked, height") << true << true << "77" << false << "300"
                                       << "77";
    QTest::newRow("checked again") << true << false << "605" << true << "605"
                                   << "403";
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
    QCOMPARE(run.dialog.KeepAspectCheck()->isChecked(), !uncheck || checkAgain);
    QCOMPARE(run.dialog.WidthEdit()->text(), width);
    QCOMPARE(run.dialog.HeightEdit()->text(), expectedHeight);

    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(run.dialog.m_nWidth, width.toUInt());
    QCOMPARE(run.dialog.m_nHeight, expectedHeight.toUInt());
    QCOMPARE(run.dialog.m_bKeepAspect, !uncheck || checkAgain);
}

void TestExportDialog::jpegPage()
{
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("JPEG")));
    CJpegOptionsPage* pPage = run.dialog.JpegPage();
    QCOMPARE(pPage->QualityEdit()->text(), QStringLiteral("100"));
    QCOMPARE(pPage->QualitySlider()->minimum(), 0);
    QCOMPARE(pPage->QualitySlider()->maximum(), 100);
    QCOMPARE(pPage->QualitySlider()->value(), 100);
    QCOMPARE(ListTexts(pPage->TransformationList()), (QStringList { "13", "14", "15", "16", "17" }));
    QCOMPARE(ListData(pPage->TransformationList()), (QList<int> { 13, 14, 15, 16, 17 }));
    QCOMPARE(pPage->TransformationList()->currentIndex(), -1);

    // The slider sets the edit; typing does not move the slider.
    QTest::keyClick(pPage->QualitySlider(), Qt::Key_PageDown);
    QCOMPARE(pPage->QualitySlider()->value(), 80);
    QCOMPARE(pPage->QualityEdit()->text(), QStringLiteral("80"));
    QTest::keyClick(pPage->QualitySlider(), Qt::Key_Left);
    QCOMPARE(pPage->QualityEdit()->text(), QStringLiteral("70"));
    Retype(pPage->QualityEdit(), QStringLiteral("55"));
    QCOMPARE(pPage->QualitySlider()->value(), 70);
}

void TestExportDialog::tiffPage()
{
    ExportRun run;
    run.dialog.show();
    QVERIFY(Choose(run.dialog.FormatList(), QStringLiteral("TIFF")));
    CTiffOptionsPage* pPage = run.dialog.TiffPage();
    QCOMPARE(ListTexts(pPage->CompressionList()), (QStringList { "2", "3", "4", "5", "6" }));
    QCOMPARE(ListData(pPage->CompressionList()), (QList<int> { 2, 3, 4, 5, 6 }));
    QCOMPARE(pPage->CompressionList()->currentText(), QStringLiteral("6"));
    QCOMPARE(ListTexts(pPage->ColorDepthList()), (QStringList { "1", "4", "8", "24", "32" }));
    QCOMPARE(pPage->ColorDepthList()->currentText(), QStringLiteral("32"));
}

void TestExportDialog::okFillsTheParameters_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("quality"); // typed; empty: left alone
    QTest::addColumn<QString>("first");   // chosen transformation or compression; empty: left alone
    QTest::addColumn<QString>("second");  // chosen colour depth
    QTest::addColumn<bool>("block");
    QTest::addColumn<QList<int>>("expected"); // (kind, value) pairs
    QTest::addColumn<QString>("mimeType");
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
    QTest::newRow("JPEG, nothing chosen")
        << "JPEG"
        << ""
        << ""
        << "" << true << QList<int> { kQuality, 100, kTransformation, -1 } << "image/jpeg";
    QTest::newRow("JPEG, quality and rotation")
        << "JPEG"
        << "75"
        << "15"
        << "" << true << QList<int> { kQuality, 75, kTransformation, 15 } << "image/jpeg";
    QTest::newRow("TIFF, last items") << "TIFF"
                                      << ""
                                      << ""
                                      << "" << true << QList<int> { kCompression, 6, kColorDepth, 32 } << "image/tiff";
    QTest::newRow("TIFF, LZW in 8 bits") << "TIFF"
                                         << ""
                                         << "2"
                                         << "8" << true << QList<int> { kCompression, 2, kColorDepth, 8 }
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
    if (!quality.isEmpty())
        Retype(run.dialog.JpegPage()->QualityEdit(), quality);
    if (!first.isEmpty())
        QVERIFY(Choose(format == QStringLiteral("JPEG") ? run.dialog.JpegPage()->TransformationList()
                                                        : run.dialog.TiffPage()->CompressionList(),
                       first));
    if (!second.isEmpty())
        QVERIFY(Choose(run.dialog.TiffPage()->ColorDepthList(), second));

    CModalAnswerer answerer;
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(answerer.ModalsSeen(), 0);
    QCOMPARE(run.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!run.dialog.isVisible());
    QCOMPARE(run.clsid, EncoderFor(mimeType));
    QCOMPARE(run.pParams != nullptr, block);
    if (block)
        QCOMPARE(Flatten(*run.pParams), expected);
}

void TestExportDialog::validation_data()
{
    QTest::addColumn<QString>("field"); // width, height or quality (JPEG)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("quality"); // in the block, when accepted
    QTest::newRow("width letters") << "width"
                                   << "12a"
                                   << "Please enter a positive integer." << false << 0;
    QTest::newRow("width negative") << "width"
                                    << "-5"
                                    << "Please enter a positive integer." << false << 0;
    QTest::newRow("height empty") << "height"
                                  << ""
                                  << "Please enter a positive integer." << false << 0;
    QTest::newRow("quality too high") << "quality"
                                      << "150"
                                      << "Please enter an integer between 0 and 100." << true << 150;
    // The slider stood at 80 before the edit was changed.
    QTest::newRow("quality letters") << "quality"
                                     << "high"
                                     << "Please enter a positive integer." << true << 80;
    QTest::newRow("quality negative") << "quality"
                                      << "-1"
                                      << "Please enter a positive integer." << true << 80;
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
    QTest::keyClick(run.dialog.JpegPage()->QualitySlider(), Qt::Key_PageDown);
    QLineEdit* pEdit = field == QStringLiteral("width")    ? run.dialog.WidthEdit()
                       : field == QStringLiteral("height") ? run.dialog.HeightEdit()
                                                           : run.dialog.JpegPage()->QualityEdit();
    Retype(pEdit, typed);

    CModalAnswerer answerer;
    QString strCaption;
    answerer.Add([&strCaption](QWidget* pModal) {
        strCaption = pModal->windowTitle();
        CModalAnswerer::Press(QMessageBox::Ok)(pModal);
    });
    QTest::mouseClick(run.dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(answerer.MessageTexts(), message.isEmpty() ? QStringList() : QStringList { message });
    if (!message.isEmpty())
        QCOMPARE(strCaption, ApplicationTitle());
    QCOMPARE(run.dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(run.dialog.isVisible(), !accepted);
    if (!accepted) {
        QCOMPARE(run.dialog.focusWidget(), pEdit); // the refused box is the one to correct
        return;
    }
    QVERIFY(run.pParams != nullptr);
    QCOMPARE(Flatten(*run.pParams), (QList<int> { kQuality, quality, kTransformation, -1 }));
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
