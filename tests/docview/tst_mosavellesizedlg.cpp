/*
 * Tests the Mosavelle size dialog, which proposes a width and height, lets the user pick a
 * standard size or type one, and can keep a drawing's proportions. Each test builds the dialog on
 * an INI-backed QSettings in a fresh temporary folder, so the saved LastMosavelleWidth and
 * LastMosavelleHeight keys start absent unless a test seeds them. The tests then drive the
 * dialog's edits, list and check box, and check the proposed fields and what accept or reject
 * writes back. Message boxes raised during accept are read and closed by a zero-delay timer,
 * because a modal box would otherwise block the test.
 */
#include "docview/MosavelleSizeDlg.h"
#include "support/AppIdentity.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestMosavelleSizeDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void opening_data();
    void opening();
    void choosingAStandardSize();
    void okStoresWhatIsTyped();
    void lettersKeepTheDialogOpen();
    void sizesNoTemplateCanHaveAreRefused_data();
    void sizesNoTemplateCanHaveAreRefused();
    void cancelStoresNothing();
    void drawingProportionsComeFirst_data();
    void drawingProportionsComeFirst();
    void typingKeepsTheProportions_data();
    void typingKeepsTheProportions();
    void standardSizeHoldsTheDrawing_data();
    void standardSizeHoldsTheDrawing();
    void withoutADrawingNothingIsKept();

private:
    // Declared before the settings so that it is destroyed after them at the end of the fixture,
    // letting the settings flush into a folder that still exists.
    std::unique_ptr<QTemporaryDir> m_pDir;
    // Points at settings.ini inside the current temporary folder; every dialog under test is
    // constructed on it.
    std::unique_ptr<QSettings> m_pSettings;
};

// Qt Test runs this before each test function and each data row, so no saved size leaks from one
// case into the next.
void TestMosavelleSizeDlg::init()
{
    // The settings write themselves back when they go: before their folder does.
    m_pSettings.reset();
    // Assigning the new folder deletes the previous one, which is only safe after the reset above
    // has released the settings that lived in it.
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pSettings = std::make_unique<QSettings>(m_pDir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

// A saved size shows in the fields; the list names it only when it matches an entry. A missing or
// non-positive side discards both sides and falls back to 100 x 100.
void TestMosavelleSizeDlg::opening_data()
{
    QTest::addColumn<QVariant>("lastWidth"); // invalid: not set
    QTest::addColumn<QVariant>("lastHeight");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("first use") << QVariant() << QVariant() << "100x100"
                               << "100"
                               << "100";
    QTest::newRow("a standard size") << QVariant(640) << QVariant(480) << "640x480"
                                     << "640"
                                     << "480";
    // 333 x 222 is no list entry, so the list shows empty text while the edits still hold the
    // saved numbers.
    QTest::newRow("another size") << QVariant(333) << QVariant(222) << ""
                                  << "333"
                                  << "222";
    // One bad side is enough: 0 x 480 is proposed as 100 x 100, not as 100 x 480.
    QTest::newRow("zero width counts as none") << QVariant(0) << QVariant(480) << "100x100"
                                               << "100"
                                               << "100";
    QTest::newRow("negative height counts as none") << QVariant(640) << QVariant(-480) << "100x100"
                                                    << "100"
                                                    << "100";
}

void TestMosavelleSizeDlg::opening()
{
    QFETCH(QVariant, lastWidth);
    QFETCH(QVariant, lastHeight);
    QFETCH(QString, listed);
    QFETCH(QString, width);
    QFETCH(QString, height);
    // The "first use" row writes neither key, so the dialog sees no saved size at all.
    if (lastWidth.isValid()) {
        m_pSettings->setValue(QStringLiteral("LastMosavelleWidth"), lastWidth);
        m_pSettings->setValue(QStringLiteral("LastMosavelleHeight"), lastHeight);
    }
    // The saved size is read in the constructor, so the keys must be set before this line.
    CMosavelleSizeDlg dialog(*m_pSettings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mosavelle size"));
    QCOMPARE(dialog.SizeList()->currentText(), listed);
    QCOMPARE(dialog.WidthEdit()->text(), width);
    QCOMPARE(dialog.HeightEdit()->text(), height);
    QStringList entries;
    for (int i = 0; i < dialog.SizeList()->count(); ++i)
        entries.append(dialog.SizeList()->itemText(i));
    // The expected order is by text, not by size: 1024x768 comes between 100x100 and 200x200.
    QCOMPARE(entries,
             (QStringList { "100x100", "1024x768", "200x200", "320x200", "400x400", "640x480", "800x600", "800x800" }));
}

void TestMosavelleSizeDlg::choosingAStandardSize()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    // Choosing an entry splits its "WxH" text into the two edits.
    dialog.SizeList()->setCurrentIndex(dialog.SizeList()->findText(QStringLiteral("1024x768")));
    QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("1024"));
    QCOMPARE(dialog.HeightEdit()->text(), QStringLiteral("768"));
}

void TestMosavelleSizeDlg::okStoresWhatIsTyped()
{
    {
        CMosavelleSizeDlg dialog(*m_pSettings);
        // The leading space is tolerated and read as 1; 99999 is the largest size accepted.
        dialog.WidthEdit()->setText(QStringLiteral(" 1"));
        dialog.HeightEdit()->setText(QStringLiteral("99999"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetWidth(), 1);
        QCOMPARE(dialog.GetHeight(), 99999);
    }
    QCOMPARE(m_pSettings->value(QStringLiteral("LastMosavelleWidth")).toInt(), 1);
    QCOMPARE(m_pSettings->value(QStringLiteral("LastMosavelleHeight")).toInt(), 99999);
    CMosavelleSizeDlg next(*m_pSettings);
    // The reopened dialog shows the stored integer, so the space typed before is gone.
    QCOMPARE(next.WidthEdit()->text(), QStringLiteral("1"));
    QCOMPARE(next.HeightEdit()->text(), QStringLiteral("99999"));
}

void TestMosavelleSizeDlg::lettersKeepTheDialogOpen()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.show();
    dialog.WidthEdit()->setText(QStringLiteral("12a"));
    QString strWarning;
    QString strCaption;
    // Queued before accept; it runs once the warning box's modal loop processes events, reads the
    // box and closes it. With no box active the strings stay empty and the comparisons fail.
    QTimer::singleShot(0, [&strWarning, &strCaption] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strWarning = pBox->text();
            strCaption = pBox->windowTitle();
            pBox->accept();
        }
    });
    dialog.accept();
    QCOMPARE(strWarning, QStringLiteral("Please enter an integer."));
    QCOMPARE(strCaption, ApplicationTitle()); // as every message box of the program, not the dialog's title
    // Still visible because the refused input stopped accept from closing the dialog.
    QVERIFY(dialog.isVisible());
    // A refused accept writes no key.
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleWidth")));
}

void TestMosavelleSizeDlg::sizesNoTemplateCanHaveAreRefused_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("widthRefused"); // else the height is
    QTest::addColumn<QString>("warning");
    // Sizes outside 1 to 99999 get this range warning; text that is not an integer gets the other
    // one.
    const QString strRange = QStringLiteral("Please enter a size from 1 to 99999 pixels.");
    QTest::newRow("zero width") << "0"
                                << "480" << true << strRange;
    QTest::newRow("negative width") << "-640"
                                    << "480" << true << strRange;
    QTest::newRow("negative height") << "640"
                                     << "-7" << false << strRange;
    // " 0" parses as the integer 0, so it reaches the range check rather than the integer check.
    QTest::newRow("zero height") << "640"
                                 << " 0" << false << strRange;
    QTest::newRow("too wide") << "100000"
                              << "480" << true << strRange;
    QTest::newRow("letters in the height") << "640"
                                           << "4x" << false << "Please enter an integer.";
}

void TestMosavelleSizeDlg::sizesNoTemplateCanHaveAreRefused()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, widthRefused);
    QFETCH(QString, warning);
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.show();
    // Waiting until the window is exposed lets the key press below reach the edit and the dialog's
    // default button.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.WidthEdit()->setText(width);
    dialog.HeightEdit()->setText(height);
    QString strWarning;
    QTimer::singleShot(0, [&strWarning] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strWarning = pBox->text();
            pBox->accept();
        }
    });
    // OK as the user presses it.
    QTest::keyClick(dialog.WidthEdit(), Qt::Key_Return);
    QCOMPARE(strWarning, warning);
    QVERIFY(dialog.isVisible());
    // The dialog was never accepted, so result keeps QDialog's starting value, which equals
    // Rejected.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The refused number is selected for typing over.
    QLineEdit* pRefused = widthRefused ? dialog.WidthEdit() : dialog.HeightEdit();
    QCOMPARE(dialog.focusWidget(), pRefused);
    QCOMPARE(pRefused->selectedText(), pRefused->text());
    // Checking both keys shows that neither side is stored when only one is refused.
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleWidth")));
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleHeight")));
}

void TestMosavelleSizeDlg::cancelStoresNothing()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.WidthEdit()->setText(QStringLiteral("500"));
    // reject leaves the settings untouched even after a valid number was typed.
    dialog.reject();
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleWidth")));
}

void TestMosavelleSizeDlg::drawingProportionsComeFirst_data()
{
    QTest::addColumn<QVariant>("lastWidth"); // invalid: not set
    QTest::addColumn<QVariant>("lastHeight");
    QTest::addColumn<QSizeF>("drawing");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // The drawing's longer side takes the longer side of the size proposed
    // without it; a first import gets 800 pixels, room to click its cells.
    QTest::newRow("wide drawing, first use") << QVariant() << QVariant() << QSizeF(300, 150) << ""
                                             << "800"
                                             << "400";
    QTest::newRow("tall drawing, first use") << QVariant() << QVariant() << QSizeF(20, 80) << ""
                                             << "200"
                                             << "800";
    QTest::newRow("4 by 3 into 800 x 800") << QVariant(800) << QVariant(800) << QSizeF(4, 3) << "800x600"
                                           << "800"
                                           << "600";
    QTest::newRow("portrait A4 after 1024 x 768") << QVariant(1024) << QVariant(768) << QSizeF(210, 297) << ""
                                                  << "724"
                                                  << "1024";
    QTest::newRow("square after 640 x 480") << QVariant(640) << QVariant(480) << QSizeF(7.5, 7.5) << ""
                                            << "640"
                                            << "640";
    QTest::newRow("a thin line keeps one pixel") << QVariant(400) << QVariant(400) << QSizeF(5000, 1) << ""
                                                 << "400"
                                                 << "1";
}

void TestMosavelleSizeDlg::drawingProportionsComeFirst()
{
    QFETCH(QVariant, lastWidth);
    QFETCH(QVariant, lastHeight);
    QFETCH(QSizeF, drawing);
    QFETCH(QString, listed);
    QFETCH(QString, width);
    QFETCH(QString, height);
    if (lastWidth.isValid()) {
        m_pSettings->setValue(QStringLiteral("LastMosavelleWidth"), lastWidth);
        m_pSettings->setValue(QStringLiteral("LastMosavelleHeight"), lastHeight);
    }
    CMosavelleSizeDlg dialog(*m_pSettings);
    // Set before show so the proposal is made from the drawing when the dialog appears.
    dialog.SetDrawingSize(drawing);
    dialog.show();
    QCOMPARE(dialog.WidthEdit()->text(), width);
    QCOMPARE(dialog.HeightEdit()->text(), height);
    QCOMPARE(dialog.SizeList()->currentText(), listed);
    QVERIFY(dialog.KeepProportionsCheck()->isVisible());
    QVERIFY(dialog.KeepProportionsCheck()->isChecked());
    // Return accepts the proportional proposal unchanged, and GetWidth and GetHeight return
    // exactly what the edits showed.
    QTest::keyClick(dialog.WidthEdit(), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetWidth(), width.toInt());
    QCOMPARE(dialog.GetHeight(), height.toInt());
}

void TestMosavelleSizeDlg::typingKeepsTheProportions_data()
{
    QTest::addColumn<bool>("uncheck"); // before typing
    QTest::addColumn<bool>("height");  // typed into the height box, else into the width box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("expectedHeight");
    // A 3 : 2 drawing, proposed at 100 x 67.
    QTest::newRow("width typed") << false << false << "600"
                                 << "600"
                                 << "400";
    QTest::newRow("width rounds") << false << false << "605"
                                  << "605"
                                  << "403";
    QTest::newRow("height typed") << false << true << "403"
                                  << "605"
                                  << "403";
    // The height follows the 6; the letter waits for OK, which refuses it.
    QTest::newRow("letters wait for OK") << false << false << "6a"
                                         << "6a"
                                         << "4";
    QTest::newRow("unchecked, width") << true << false << "600"
                                      << "600"
                                      << "67";
    QTest::newRow("unchecked, height") << true << true << "77"
                                       << "100"
                                       << "77";
}

void TestMosavelleSizeDlg::typingKeepsTheProportions()
{
    QFETCH(bool, uncheck);
    QFETCH(bool, height);
    QFETCH(QString, typed);
    QFETCH(QString, width);
    QFETCH(QString, expectedHeight);
    // A size chosen before: the proposal's longer side is 100.
    m_pSettings->setValue(QStringLiteral("LastMosavelleWidth"), 100);
    m_pSettings->setValue(QStringLiteral("LastMosavelleHeight"), 100);
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.SetDrawingSize(QSizeF(30, 20));
    dialog.show();
    // 20 / 30 of 100 is 66.67, shown as 67, before anything is typed.
    QCOMPARE(dialog.HeightEdit()->text(), QStringLiteral("67"));
    if (uncheck)
        dialog.KeepProportionsCheck()->click();
    QLineEdit* pEdit = height ? dialog.HeightEdit() : dialog.WidthEdit();
    pEdit->setFocus();
    // Selecting all makes the first typed key replace the old text, so the other side is
    // recomputed after each keystroke.
    pEdit->selectAll();
    QTest::keyClicks(pEdit, typed);
    QCOMPARE(dialog.WidthEdit()->text(), width);
    QCOMPARE(dialog.HeightEdit()->text(), expectedHeight);
    if (uncheck) {
        // Checked again, the height follows the width.
        dialog.KeepProportionsCheck()->click();
        // Rechecking recomputes the height from the width at 3 : 2, for example 600 / 1.5 = 400
        // and 100 / 1.5 = 66.67 → 67.
        QCOMPARE(dialog.HeightEdit()->text(), QString::number(qRound(width.toInt() / 1.5)));
    }
}

void TestMosavelleSizeDlg::standardSizeHoldsTheDrawing_data()
{
    QTest::addColumn<QSizeF>("drawing");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("wide drawing in 640 x 480") << QSizeF(2, 1) << true << "640x480"
                                               << "640"
                                               << "320";
    QTest::newRow("tall drawing in 640 x 480") << QSizeF(1, 2) << true << "640x480"
                                               << "240"
                                               << "480";
    QTest::newRow("same proportions") << QSizeF(4, 3) << true << "1024x768"
                                      << "1024"
                                      << "768";
    QTest::newRow("not kept") << QSizeF(2, 1) << false << "640x480"
                              << "640"
                              << "480";
}

void TestMosavelleSizeDlg::standardSizeHoldsTheDrawing()
{
    QFETCH(QSizeF, drawing);
    QFETCH(bool, keep);
    QFETCH(QString, entry);
    QFETCH(QString, width);
    QFETCH(QString, height);
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.SetDrawingSize(drawing);
    dialog.show();
    if (!keep)
        dialog.KeepProportionsCheck()->click();
    // Focus is on the list, as when a user picks from it.
    dialog.SizeList()->setFocus();
    dialog.SizeList()->setCurrentIndex(dialog.SizeList()->findText(entry));
    QCOMPARE(dialog.WidthEdit()->text(), width);
    QCOMPARE(dialog.HeightEdit()->text(), height);
}

void TestMosavelleSizeDlg::withoutADrawingNothingIsKept()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    // A zero height gives no ratio, so the check box is hidden and the first-use default of 100 x
    // 100 stays, not the 800-pixel drawing proposal.
    dialog.SetDrawingSize(QSizeF(100, 0)); // a line has no proportions to keep
    dialog.show();
    QVERIFY(!dialog.KeepProportionsCheck()->isVisible());
    QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("100"));
    dialog.WidthEdit()->setFocus();
    dialog.WidthEdit()->selectAll();
    QTest::keyClicks(dialog.WidthEdit(), QStringLiteral("640"));
    // Without proportions to keep, typing the width leaves the height at 100.
    QCOMPARE(dialog.HeightEdit()->text(), QStringLiteral("100"));
}

// Creates the QApplication the widgets need; the moc include follows because the Q_OBJECT class is
// declared in this file.
QTEST_MAIN(TestMosavelleSizeDlg)
#include "tst_mosavellesizedlg.moc"
