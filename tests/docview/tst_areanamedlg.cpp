/*
 * Tests the area-name dialog's fixed texts and buttons, and the widget prompter's AskAreaName,
 * which shows that dialog modally. Since the prompter's call blocks until the dialog closes, each
 * row first queues its answer with AnswerDialog; that answer runs inside the modal loop, checks
 * the proposal, edits the text and clicks a button, and the row then checks the returned flag and
 * the name left behind.
 */
#include "app/WidgetPrompter.h"
#include "docview/AreaNameDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next modal area-name dialog once it is shown.
void AnswerDialog(const std::function<void(CAreaNameDlg*)>& answer)
{
    // A zero-delay timer fires only once an event loop runs, here the one the prompter's call
    // enters while the dialog is up, so the dialog is the active modal widget by then.
    QTimer::singleShot(0, [answer] {
        auto* pDialog = qobject_cast<CAreaNameDlg*>(QApplication::activeModalWidget());
        QVERIFY(pDialog != nullptr);
        answer(pDialog);
    });
}

// Matches the exact button text; null when none matches, so callers that dereference it rely on
// the button being there.
QPushButton* Button(CAreaNameDlg* pDialog, const QString& strText)
{
    for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
        if (pButton->text() == strText)
            return pButton;
    return nullptr;
}

} // namespace

class TestAreaNameDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndTexts();
    void prompterAsksThroughTheDialog_data();
    void prompterAsksThroughTheDialog();
};

void TestAreaNameDlg::layoutAndTexts()
{
    CAreaNameDlg dialog(QStringLiteral("Area 4"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Area name"));
    QCOMPARE(dialog.NameEdit()->text(), QStringLiteral("Area 4"));
    QVERIFY(dialog.findChild<QLabel*>()->text() == QStringLiteral("Enter area name:"));
    QVERIFY(Button(&dialog, QStringLiteral("OK"))->isDefault());
    QVERIFY(Button(&dialog, QStringLiteral("Cancel")) != nullptr);
}

void TestAreaNameDlg::prompterAsksThroughTheDialog_data()
{
    // A null string in this column leaves the proposed name untouched, while an empty string
    // clears the edit.
    QTest::addColumn<QString>("typed"); // null: keep the proposal
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("name");
    QTest::newRow("OK keeps the proposal") << QString() << "OK" << true << "Area 7";
    QTest::newRow("OK takes the text as typed") << "  Sky  "
                                                << "OK" << true << "  Sky  ";
    QTest::newRow("OK with an empty edit") << ""
                                           << "OK" << true << "";
    // The expected name is the sentinel the test starts from, so a refused dialog must leave the
    // caller's string alone.
    QTest::newRow("Cancel") << "Sea"
                            << "Cancel" << false << "unchanged";
}

void TestAreaNameDlg::prompterAsksThroughTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(bool, accepted);
    QFETCH(QString, name);
    CWidgetPrompter prompter;
    AnswerDialog([typed, button](CAreaNameDlg* pDialog) {
        QCOMPARE(pDialog->NameEdit()->text(), QStringLiteral("Area 7"));
        if (!typed.isNull())
            pDialog->NameEdit()->setText(typed);
        QTest::mouseClick(Button(pDialog, button), Qt::LeftButton);
    });
    // Starting from a sentinel lets every row see whether AskAreaName wrote the name at all.
    QString strName = QStringLiteral("unchanged");
    QCOMPARE(prompter.AskAreaName(QStringLiteral("Area 7"), strName), accepted);
    QCOMPARE(strName, name);
}

QTEST_MAIN(TestAreaNameDlg)
#include "tst_areanamedlg.moc"
