#include "docview/MosavelleSizeDlg.h"
#include "support/AppIdentity.h"

#include <QApplication>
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
    void cancelStoresNothing();

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<QSettings> m_pSettings;
};

void TestMosavelleSizeDlg::init()
{
    // The settings write themselves back when they go: before their folder does.
    m_pSettings.reset();
    m_pDir = std::make_unique<QTemporaryDir>();
    m_pSettings = std::make_unique<QSettings>(m_pDir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
}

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
    QTest::newRow("another size") << QVariant(333) << QVariant(222) << ""
                                  << "333"
                                  << "222";
    QTest::newRow("zero width counts as none") << QVariant(0) << QVariant(480) << "100x100"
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
    if (lastWidth.isValid()) {
        m_pSettings->setValue(QStringLiteral("LastMosavelleWidth"), lastWidth);
        m_pSettings->setValue(QStringLiteral("LastMosavelleHeight"), lastHeight);
    }
    CMosavelleSizeDlg dialog(*m_pSettings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mosavelle size"));
    QCOMPARE(dialog.SizeList()->currentText(), listed);
    QCOMPARE(dialog.WidthEdit()->text(), width);
    QCOMPARE(dialog.HeightEdit()->text(), height);
    QStringList entries;
    for (int i = 0; i < dialog.SizeList()->count(); ++i)
        entries.append(dialog.SizeList()->itemText(i));
    QCOMPARE(entries,
             (QStringList { "100x100", "1024x768", "200x200", "320x200", "400x400", "640x480", "800x600", "800x800" }));
}

void TestMosavelleSizeDlg::choosingAStandardSize()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.SizeList()->setCurrentIndex(dialog.SizeList()->findText(QStringLiteral("1024x768")));
    QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("1024"));
    QCOMPARE(dialog.HeightEdit()->text(), QStringLiteral("768"));
}

void TestMosavelleSizeDlg::okStoresWhatIsTyped()
{
    {
        CMosavelleSizeDlg dialog(*m_pSettings);
        dialog.WidthEdit()->setText(QStringLiteral(" 0"));
        dialog.HeightEdit()->setText(QStringLiteral("-7"));
        dialog.accept(); // no range check
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.GetWidth(), 0);
        QCOMPARE(dialog.GetHeight(), -7);
    }
    QCOMPARE(m_pSettings->value(QStringLiteral("LastMosavelleWidth")).toInt(), 0);
    QCOMPARE(m_pSettings->value(QStringLiteral("LastMosavelleHeight")).toInt(), -7);
    CMosavelleSizeDlg next(*m_pSettings);
    QCOMPARE(next.WidthEdit()->text(), QStringLiteral("100")); // a zero width is no size
}

void TestMosavelleSizeDlg::lettersKeepTheDialogOpen()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.show();
    dialog.WidthEdit()->setText(QStringLiteral("12a"));
    QString strWarning;
    QString strCaption;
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
    QVERIFY(dialog.isVisible());
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleWidth")));
}

void TestMosavelleSizeDlg::cancelStoresNothing()
{
    CMosavelleSizeDlg dialog(*m_pSettings);
    dialog.WidthEdit()->setText(QStringLiteral("500"));
    dialog.reject();
    QVERIFY(!m_pSettings->contains(QStringLiteral("LastMosavelleWidth")));
}

QTEST_MAIN(TestMosavelleSizeDlg)
#include "tst_mosavellesizedlg.moc"
