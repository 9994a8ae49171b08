/*
 * Drives the browse edit (a line edit with a "..." button at its right) and its file-dialog
 * subclass through Qt Test, checking text, layout, focus, enabling and the file dialog the button
 * opens. Before each test, init makes a fresh temporary folder with "out" and "current" below it
 * and makes "current" the working directory; cleanup restores the old one. A click on the button
 * blocks while a modal window is open, so the windows are answered from timers: a zero-delay
 * single shot for one dialog, or an answerer object for a scripted series. Dialogs are read and
 * driven through the name box that NameBox finds.
 */
#include "support/widgets/QvBrowseEdit.h"
#include "support/widgets/QvFileBrowseEdit.h"

#include "ModalAnswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Counts browse requests and moves the focus away, so the test sees that
// the edit gets it back after browsing.
class CCountingBrowseEdit : public CQvBrowseEdit {
public:
    using CQvBrowseEdit::CQvBrowseEdit;
    // Number of OnBrowse calls, so a test can tell whether a click reached the handler.
    int m_nBrowsed = 0;
    // When set, OnBrowse moves the focus here; when null, it leaves the focus alone.
    QWidget* m_pFocusTaker = nullptr;

protected:
    // Overrides the base handler, which shows a message box, so that clicking the button opens no
    // modal window and the click returns at once.
    void OnBrowse() override
    {
        ++m_nBrowsed;
        if (m_pFocusTaker != nullptr)
            m_pFocusTaker->setFocus();
    }
};

// Answers the modal windows in turn, one scripted answer each; unlike the
// shared answerer it answers a dialog again when it reopens after another one.
class CTurnAnswerer {
public:
    using Answer = std::function<void(QWidget*)>;

    // The timer polls every 5 ms for the active modal widget and gives each new one the next
    // answer in list order; answers run out after the last window.
    explicit CTurnAnswerer(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            // A modal equal to m_pLast is skipped, so a window still open after its answer is not
            // answered twice. Example: file dialog (answer 1), then a message box over it (answer
            // 2, m_pLast is the box), then the file dialog again (it differs from the box, so
            // answer 3).
            if (pModal == nullptr || pModal == m_pLast || m_answers.isEmpty())
                return;
            // m_pLast is set and the answer removed before the call. An answer can start a nested
            // event loop, for example when Return brings up a message box; the timer keeps firing
            // inside it, and that tick must move to the next answer rather than repeat this one.
            m_pLast = pModal;
            m_answers.takeFirst()(pModal);
        });
        m_timer.start();
    }
    // The number of answers not yet used; 0 means every scripted window came up.
    int Pending() const { return static_cast<int>(m_answers.size()); }

private:
    QList<Answer> m_answers;
    // QPointer clears itself when the widget is deleted, so a dangling pointer is never compared.
    QPointer<QWidget> m_pLast;
    QTimer m_timer;
};

// Finds the dialog's file-name line edit by object name and returns null when no child has that
// name.
QLineEdit* NameBox(QFileDialog* pDialog)
{
    return pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The edit's text holds paths with native separators, so expected paths are converted the same way
// before comparing.
QString Native(const QString& strPath)
{
    return QDir::toNativeSeparators(strPath);
}

} // namespace

class TestQvBrowseEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textInAndOut();
    void resizeKeepsTheButtonAtTheRight_data();
    void resizeKeepsTheButtonAtTheRight();
    void buttonBrowsesThenFocusesTheEdit();
    void baseBrowseShowsItsName();
    void disablingReachesBothParts();
    void fileDialogOpensInTheNamesFolder_data();
    void fileDialogOpensInTheNamesFolder();
    void confirmedNamesBecomeTheText_data();
    void confirmedNamesBecomeTheText();
    void missingFolderIsRefused();

private:
    // Held by pointer so that init can replace it with a new QTemporaryDir for each test; the
    // replaced one is removed when it is destroyed.
    std::unique_ptr<QTemporaryDir> m_pDir;
    QString m_strOldCurrent;
};

// "current" becomes the working directory, so a bare or empty name resolves there; the
// fileDialogOpensInTheNamesFolder rows "bare name" and "empty" expect that folder.
void TestQvBrowseEdit::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QVERIFY(QDir().mkpath(m_pDir->filePath(QStringLiteral("out"))));
    QVERIFY(QDir().mkpath(m_pDir->filePath(QStringLiteral("current"))));
    m_strOldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_pDir->filePath(QStringLiteral("current"))));
}

void TestQvBrowseEdit::cleanup()
{
    // Puts back the directory saved by init, so the working directory a test set does not carry
    // over into later tests.
    QDir::setCurrent(m_strOldCurrent);
}

// Text flows both ways through the inner line edit: setText shows in Edit(), and keys typed into
// Edit() come back through text().
void TestQvBrowseEdit::textInAndOut()
{
    CQvBrowseEdit edit;
    edit.show();
    edit.setText(QStringLiteral("/tmp/a.bmp"));
    QCOMPARE(edit.Edit()->text(), QStringLiteral("/tmp/a.bmp"));
    edit.Edit()->clear();
    QTest::keyClicks(edit.Edit(), QStringLiteral("typed.png"));
    QCOMPARE(edit.text(), QStringLiteral("typed.png"));
}

void TestQvBrowseEdit::resizeKeepsTheButtonAtTheRight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("edit");
    QTest::addColumn<QRect>("button");
    // The button keeps a width of 20 at the right edge, and the edit takes the rest; both fill the
    // height. For 200 x 23 the edit is 180 wide from x 0 and the button starts at x 180; for 120 x
    // 40 they are 100 and 20, both 40 high.
    QTest::newRow("200 x 23") << QSize(200, 23) << QRect(0, 0, 180, 23) << QRect(180, 0, 20, 23);
    QTest::newRow("taller") << QSize(120, 40) << QRect(0, 0, 100, 40) << QRect(100, 0, 20, 40);
}

void TestQvBrowseEdit::resizeKeepsTheButtonAtTheRight()
{
    QFETCH(QSize, size);
    QFETCH(QRect, edit);
    QFETCH(QRect, button);
    QWidget window;
    auto* pBrowse = new CQvBrowseEdit(&window);
    window.show();
    pBrowse->resize(size);
    QCOMPARE(pBrowse->Edit()->geometry(), edit);
    QCOMPARE(pBrowse->Button()->geometry(), button);
    QCOMPARE(pBrowse->Button()->text(), QStringLiteral("..."));
}

void TestQvBrowseEdit::buttonBrowsesThenFocusesTheEdit()
{
    QWidget window;
    auto* pBrowse = new CCountingBrowseEdit(&window);
    auto* pOther = new QLineEdit(&window);
    // Placed below the browse edit so the two widgets do not overlap.
    pOther->move(0, 40);
    pBrowse->resize(200, 23);
    pBrowse->m_pFocusTaker = pOther;
    window.show();
    // The focus widget is only tracked reliably once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pBrowse->setFocus();
    QCOMPARE(QApplication::focusWidget(), pBrowse->Edit()); // the container hands its focus on
    // The focus is moved away first, so the final check shows the click gives it back. OnBrowse
    // also moves it to pOther, so the edit must regain the focus after the handler returns.
    pOther->setFocus();
    QTest::mouseClick(pBrowse->Button(), Qt::LeftButton);
    QCOMPARE(pBrowse->m_nBrowsed, 1);
    QCOMPARE(QApplication::focusWidget(), pBrowse->Edit());
}

void TestQvBrowseEdit::baseBrowseShowsItsName()
{
    CQvBrowseEdit edit;
    edit.resize(200, 23);
    edit.show();
    // The base handler opens a message box whose text is its own function signature. The answerer
    // presses Ok and records the text, and the comparison expects exactly that one box.
    CModalAnswerer answerer;
    answerer.Add(CModalAnswerer::Press(QMessageBox::Ok));
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    QCOMPARE(answerer.MessageTexts(), QStringList { QStringLiteral("void CQvBrowseEdit::OnBrowse()") });
}

void TestQvBrowseEdit::disablingReachesBothParts()
{
    QWidget window;
    auto* pBrowse = new CCountingBrowseEdit(&window);
    pBrowse->resize(200, 23);
    window.show();
    // Disabling the container disables both children; a click on the disabled button must not
    // reach OnBrowse, so the count stays 0.
    pBrowse->setEnabled(false);
    QVERIFY(!pBrowse->Edit()->isEnabled());
    QVERIFY(!pBrowse->Button()->isEnabled());
    QTest::mouseClick(pBrowse->Button(), Qt::LeftButton);
    QCOMPARE(pBrowse->m_nBrowsed, 0);
    pBrowse->setEnabled(true);
    QVERIFY(pBrowse->Edit()->isEnabled());
    QVERIFY(pBrowse->Button()->isEnabled());
}

void TestQvBrowseEdit::fileDialogOpensInTheNamesFolder_data()
{
    QTest::addColumn<QString>("name"); // "<dir>" stands for the temporary folder
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("folder"); // below the temporary folder
    QTest::newRow("save, name with a folder") << "<dir>/out/export1.bmp" << false << "out";
    QTest::newRow("open, name with a folder") << "<dir>/out/export1.bmp" << true << "out";
    QTest::newRow("bare name") << "export1.bmp" << false << "current";
    QTest::newRow("empty") << "" << true << "current";
}

void TestQvBrowseEdit::fileDialogOpensInTheNamesFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, open);
    QFETCH(QString, folder);
    // Data rows cannot know the temporary path, so the placeholder is replaced here.
    name.replace(QStringLiteral("<dir>"), m_pDir->path());
    CQvFileBrowseEdit edit;
    edit.SetDialogOptions(open, CQvFileBrowseEdit::kPathMustExist | CQvFileBrowseEdit::kEnableSizing);
    edit.setText(Native(name));
    edit.resize(200, 23);
    edit.show();

    bool bAnswered = false;
    QString strDirectory;
    QString strNameBox = QStringLiteral("(none)");
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    // The click runs the dialog's modal event loop, and this zero-delay timer fires inside it,
    // where the dialog is the active modal widget. If no file dialog is open, bAnswered stays
    // false and the check after the click fails.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        bAnswered = true;
        strDirectory = pDialog->directory().absolutePath();
        if (QLineEdit* pNameBox = NameBox(pDialog))
            strNameBox = pNameBox->text();
        mode = pDialog->acceptMode();
        pDialog->reject();
    });
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    QVERIFY(bAnswered);
    QCOMPARE(strDirectory, QDir(m_pDir->filePath(folder)).absolutePath());
    // Even when the name holds a file, only its folder is used: the name box of the dialog must be
    // empty. "(none)" is left if NameBox finds no box, which fails this check.
    QCOMPARE(strNameBox, QString());
    QCOMPARE(mode, open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    QCOMPARE(edit.text(), Native(name)); // cancelled: nothing changes
}

void TestQvBrowseEdit::confirmedNamesBecomeTheText_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QString>("defaultExtension");
    QTest::addColumn<QStringList>("chosen"); // below out/
    QTest::addColumn<QStringList>("expected");
    // Flags for saving; the open flags add kFileMustExist, and the last row adds kAllowMultiSelect
    // to pick two files.
    const quint32 nSave = CQvFileBrowseEdit::kPathMustExist | CQvFileBrowseEdit::kEnableSizing;
    const quint32 nOpen = nSave | CQvFileBrowseEdit::kFileMustExist;
    QTest::newRow("save a new name") << false << nSave << "" << QStringList { "picked.png" }
                                     << QStringList { "picked.png" };
    QTest::newRow("save adds the default extension")
        << false << nSave << "jpg" << QStringList { "picked" } << QStringList { "picked.jpg" };
    QTest::newRow("open one file") << true << nOpen << "" << QStringList { "a.bmp" } << QStringList { "a.bmp" };
    QTest::newRow("open several files") << true << (nOpen | CQvFileBrowseEdit::kAllowMultiSelect) << ""
                                        << QStringList { "a.bmp", "b.bmp" } << QStringList { "a.bmp", "b.bmp" };
}

void TestQvBrowseEdit::confirmedNamesBecomeTheText()
{
    QFETCH(bool, open);
    QFETCH(quint32, flags);
    QFETCH(QString, defaultExtension);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    const QDir out(m_pDir->filePath(QStringLiteral("out")));
    // Empty a.bmp and b.bmp are created in out so the open rows, which require existing files, can
    // pick them.
    for (const QString& strName : { QStringLiteral("a.bmp"), QStringLiteral("b.bmp") }) {
        QFile file(out.filePath(strName));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CQvFileBrowseEdit edit;
    edit.SetDialogOptions(open, flags);
    edit.m_strDefExt = defaultExtension;
    // The old name lies in out, so the dialog opens there and the bare chosen names resolve to
    // files in out.
    edit.setText(Native(out.filePath(QStringLiteral("old.bmp"))));
    edit.resize(200, 23);
    edit.show();

    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr)
            return;
        QString strTyped;
        for (const QString& strName : chosen)
            strTyped += QStringLiteral("\"%1\" ").arg(strName);
        QLineEdit* pNameBox = NameBox(pDialog);
        QVERIFY(pNameBox != nullptr);
        // Set, not typed: the name box's completer would take the Return key.
        pNameBox->setText(chosen.size() == 1 ? chosen.first() : strTyped.trimmed());
        QTest::keyClick(pNameBox, Qt::Key_Return);
        // A dialog still visible after Return did not take the name. Rejecting it lets the click
        // return, and the text comparison then fails.
        if (pDialog->isVisible())
            pDialog->reject(); // refused: the checks below tell
    });
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    QStringList paths;
    for (const QString& strName : expected)
        paths.append(Native(out.filePath(strName)));
    // Chosen files become full native paths joined by ';'; for two files: <out>/a.bmp;<out>/b.bmp.
    // With default extension "jpg", "picked" becomes picked.jpg.
    QCOMPARE(edit.text(), paths.join(QLatin1Char(';')));
}

void TestQvBrowseEdit::missingFolderIsRefused()
{
    CQvFileBrowseEdit edit;
    edit.SetDialogOptions(false, CQvFileBrowseEdit::kPathMustExist);
    const QString strOld = Native(m_pDir->filePath(QStringLiteral("out/old.bmp")));
    edit.setText(strOld);
    edit.resize(200, 23);
    edit.show();

    QString strMessage;
    bool bReopened = false;
    // Scripted order: the save dialog gets a name inside a folder that does not exist; a message
    // box naming that path follows; after it is accepted, the file dialog must appear again and is
    // closed, which cancels it.
    CTurnAnswerer answerer({
        [&](QWidget* pModal) {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            QVERIFY(pDialog != nullptr);
            NameBox(pDialog)->setText(m_pDir->filePath(QStringLiteral("missing/x.bmp")));
            QTest::keyClick(NameBox(pDialog), Qt::Key_Return);
            if (pDialog->isVisible())
                pDialog->reject(); // not taken: the checks below tell
        },
        [&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            QVERIFY(pBox != nullptr);
            strMessage = pBox->text();
            pBox->accept();
        },
        [&](QWidget* pModal) {
            bReopened = qobject_cast<QFileDialog*>(pModal) != nullptr;
            pModal->close();
        },
    });
    QTest::mouseClick(edit.Button(), Qt::LeftButton);
    // No answers left shows that all three windows came up in turn; the text stays the old name
    // because nothing was accepted.
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(strMessage.contains(Native(m_pDir->filePath(QStringLiteral("missing/x.bmp")))));
    QVERIFY(bReopened);
    QCOMPARE(edit.text(), strOld);
}

QTEST_MAIN(TestQvBrowseEdit)
#include "tst_qvbrowseedit.moc"
