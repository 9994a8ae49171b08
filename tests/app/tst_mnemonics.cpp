/*
 * Checks keyboard mnemonics across the program. Within each menu no two items share an Alt key and
 * every item has one, and the titles on the menu bar are distinct for every document type. No
 * dialog may show two controls with the same Alt key. The helpers DuplicateMnemonics,
 * ItemsWithoutMnemonic and MnemonicOf are first checked on a probe dialog. Each test runs in a
 * fresh temporary directory set up by init and left by cleanup, and the menu and dialog tests
 * start a full CTintoveraApp whose main frame parents the dialogs.
 */
#include "app/AboutDialog.h"
#include "app/MainFrame.h"
#include "app/TintoveraApp.h"
#include "catalog/MosavellePicker.h"
#include "catalog/NameInputDlg.h"
#include "catalog/TemplatePicker.h"
#include "catalog/TextureGroupsDlg.h"
#include "docview/AreaNameDlg.h"
#include "docview/CloseGapsDlg.h"
#include "docview/CommandIds.h"
#include "docview/DocManager.h"
#include "docview/MosavelleSizeDlg.h"
#include "export/widgets/ExportDialog.h"
#include "model/TemplateModel.h"
#include "server/DownloadCatalogue.h"
#include "server/SendCatalogue.h"
#include "server/widgets/ConnectionSetupDialog.h"
#include "server/widgets/DownloadDialog.h"
#include "server/widgets/SendToServerDialog.h"
#include "settings/ConnectionSettings.h"
#include "settings/FolderSettings.h"
#include "support/AppIdentity.h"
#include "support/widgets/ProgressDialog.h"

#include "CellTemplate.h"
#include "FrameTestSupport.h"
#include "Mnemonics.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using DialogFactory = std::function<QDialog*(QWidget*)>;
// Lets a dialog-making function be a QTest data column.
Q_DECLARE_METATYPE(DialogFactory)

namespace {

// The recent-file entries of the File menu: numbered, the tenth and later
// ones without a key of their own, and the grey "Recent File" of an empty list.
bool IsRecentFileEntry(const QAction* pAction)
{
    // Serves as the exemption predicate for ItemsWithoutMnemonic: text starting with a digit, such
    // as "11 /docs/m11.clr", and the placeholder pass even without an Alt key.
    return pAction->text() == QStringLiteral("Recent File") || pAction->text().front().isDigit();
}

} // namespace

// Every menu item has an Alt key of its own within its menu, every menu
// title one of its own on the bar, and no window of the program has two
// controls with the same Alt key.
class TestMnemonics : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void helperFindsClashes();
    void menusOfEveryDocumentType();
    void dialogs_data();
    void dialogs();

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strOldCurrent;
    std::unique_ptr<CScriptedPrompter> m_pPrompter;
};

void TestMnemonics::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    // The current directory is saved before StartFreshIn so cleanup can put it back.
    m_strOldCurrent = QDir::currentPath();
    QVERIFY(StartFreshIn(*m_pDir));
    m_pPrompter = std::make_unique<CScriptedPrompter>();
}

void TestMnemonics::cleanup()
{
    m_pPrompter.reset();
    // Restores the directory saved in init.
    QDir::setCurrent(m_strOldCurrent);
}

void TestMnemonics::helperFindsClashes()
{
    // The helper itself: a clash among visible controls and in a menu is
    // found; a hidden control, a literal "&&" and a label without a buddy
    // are not counted.
    QDialog dialog;
    dialog.setWindowTitle("Probe");
    // Case does not matter: &Cancel, &Create folder and the c in Fish && &chips all count as
    // Alt+C, reported in the order they were made.
    new QPushButton("&Cancel", &dialog);
    new QPushButton("&Create folder", &dialog);
    // Hidden, so not counted; &Help and &Last are alone on their letters.
    auto* pHidden = new QPushButton("&Hidden", &dialog);
    pHidden->hide();
    new QPushButton("&Help", &dialog);
    new QPushButton("Fish && &chips", &dialog);
    new QLabel("&Loose label", &dialog);
    new QPushButton("&Last", &dialog);
    QCOMPARE(DuplicateMnemonics(&dialog),
             QStringList { "QDialog \"Probe\": Alt+C: \"&Cancel\", \"&Create folder\", \"Fish && &chips\"" });

    auto* pMenu = new QMenu("&Menu", &dialog);
    pMenu->addAction("&One");
    pMenu->addAction("&Other");
    pMenu->addAction("None");
    // The menu's clash is the second entry, after the dialog's button clash.
    QCOMPARE(DuplicateMnemonics(&dialog).value(1), QStringLiteral("menu \"&Menu\": Alt+O: \"&One\", \"&Other\""));
    // None has no ampersand, so it is the only item reported.
    QCOMPARE(ItemsWithoutMnemonic(&dialog), QStringList { "menu \"&Menu\": None" });
    QCOMPARE(MnemonicOf("Save &As..."), QChar('A'));
    // A doubled ampersand is a literal one, so this text has no mnemonic and a null QChar comes
    // back.
    QCOMPARE(MnemonicOf("A && B"), QChar());
}

void TestMnemonics::menusOfEveryDocumentType()
{
    {
        // The files are written in an inner scope with their own prompter, which is gone before
        // the application starts.
        CScriptedPrompter prompter;
        CTemplateModel model;
        BuildCellTemplate(model, QSize(200, 100), 2, 1);
        QVERIFY(WriteModelFile(model, m_pDir->filePath("Tiles.clr")));
        QVERIFY(WriteModelFile(model, m_pDir->filePath("Grid.ctp")));
    }
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    CMainFrame& frame = *app.GetMainFrame();
    // Every menu of every menu set is the frame's, whether on the bar now or not.
    QStringList problems = DuplicateMnemonics(&frame) + ItemsWithoutMnemonic(&frame, IsRecentFileEntry);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // The titles on the bar of each document type.
    for (const char* pszFile : { "Tiles.clr", "Grid.ctp" }) {
        QVERIFY(app.OpenDocumentFile(m_pDir->filePath(pszFile)) != nullptr);
        problems = DuplicateMnemonics(&frame) + ItemsWithoutMnemonic(&frame, IsRecentFileEntry);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    // The last file opened, a template, leaves the template menu set on the bar.
    QCOMPARE(frame.GetMenuId(), int(CMainFrame::kMenuTemplate));
    QVERIFY(frame.menuBar()->actions().size() >= 6);
    app.GetDocManager()->CloseAllDocuments();
    app.ExitInstance();
}

void TestMnemonics::dialogs_data()
{
    QTest::addColumn<DialogFactory>("factory");
    // Sets the mode on either picker type and returns it; the rows marked save use mode 1.
    const auto picker = [](auto* pPicker, int nMode) {
        pPicker->SetPickerMode(nMode);
        return pPicker;
    };
    QTest::newRow("about") << DialogFactory([](QWidget* pParent) { return new CAboutDialog(pParent); });
    QTest::newRow("connection setup") << DialogFactory(
        [](QWidget* pParent) { return new CConnectionSetupDialog(g_connection, pParent); });
    QTest::newRow("download") << DialogFactory([](QWidget* pParent) {
        std::vector<DownloadJob> jobs;
        // One download job for each of the three catalogues.
        for (const Catalogue catalogue : { Catalogue::templates, Catalogue::textures, Catalogue::mosavelles })
            jobs.push_back(MakeDownloadJob(catalogue, g_connection, g_folders));
        return new CDownloadDialog(std::move(jobs), pParent);
    });
    QTest::newRow("send to server") << DialogFactory([](QWidget* pParent) {
        return new CSendToServerDialog({ MakeSendJob(Catalogue::templates, g_connection, g_folders),
                                         MakeSendJob(Catalogue::textures, g_connection, g_folders),
                                         MakeSendJob(Catalogue::mosavelles, g_connection, g_folders) },
                                       pParent);
    });
    QTest::newRow("template picker") << DialogFactory(
        [picker](QWidget* pParent) { return picker(new CTemplatePicker(pParent), 0); });
    QTest::newRow("template picker, save")
        << DialogFactory([picker](QWidget* pParent) { return picker(new CTemplatePicker(pParent), 1); });
    QTest::newRow("mosavelle picker") << DialogFactory(
        [picker](QWidget* pParent) { return picker(new CMosavellePicker(pParent), 0); });
    QTest::newRow("mosavelle picker, save")
        << DialogFactory([picker](QWidget* pParent) { return picker(new CMosavellePicker(pParent), 1); });
    QTest::newRow("textures groups") << DialogFactory([](QWidget* pParent) { return new CTextureGroupsDlg(pParent); });
    QTest::newRow("folder name") << DialogFactory([](QWidget* pParent) { return new CNameInputDlg(pParent); });
    QTest::newRow("area name") << DialogFactory([](QWidget* pParent) { return new CAreaNameDlg("Area 1", pParent); });
    QTest::newRow("close gaps") << DialogFactory([](QWidget* pParent) { return new CCloseGapsDlg(2, pParent); });
    QTest::newRow("mosavelle size") << DialogFactory([](QWidget* pParent) {
        // Parented to the main frame so it is deleted with it; the dialog takes it by reference.
        auto* pSettings = new QSettings(RegistryRoot(), ApplicationTitle(), pParent);
        return new CMosavelleSizeDlg(*pSettings, pParent);
    });
    QTest::newRow("export") << DialogFactory([](QWidget* pParent) {
        // Static, so the pointers handed to the dialog stay valid after the lambda returns.
        static QUuid clsid;
        static std::unique_ptr<EncoderParameters> pParams;
        return new CExportDialog(pParent, &clsid, &pParams);
    });
    QTest::newRow("progress") << DialogFactory([](QWidget* pParent) { return new CProgressDialog(pParent); });
}

void TestMnemonics::dialogs()
{
    QFETCH(DialogFactory, factory);
    CTintoveraApp app;
    QVERIFY(app.InitInstance({}));
    // As it comes up: what its constructor hides does not count.
    std::unique_ptr<QDialog> pDialog(factory(app.GetMainFrame()));
    const QStringList clashes = DuplicateMnemonics(pDialog.get());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    // The dialog is deleted before ExitInstance, so it never outlives the application it was
    // parented to.
    pDialog.reset();
    app.ExitInstance();
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
