#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the modal windows a test provokes, one scripted answer per window,
// in the order they open. It polls from a timer, so it answers inside nested
// modal loops as well; windows it has answered, and the one given to ignore
// (a dialog under test run with exec), are left alone. Every modal window
// seen is recorded, so a test can tell that a question was never asked.
class CModalAnswerer {
public:
    using Answer = std::function<void(QWidget* pModal)>;

    explicit CModalAnswerer(QWidget* pIgnore = nullptr)
        : m_pIgnore(pIgnore)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    void Add(Answer answer) { m_answers.append(std::move(answer)); }
    int Pending() const { return static_cast<int>(m_answers.size()); }
    // Texts of the message boxes seen, in order.
    const QStringList& MessageTexts() const { return m_strMessages; }
    int ModalsSeen() const { return m_nSeen; }

    // Clicks the button of a message box; a window without that button is
    // closed instead.
    static Answer Press(QMessageBox::StandardButton button)
    {
        return [button](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            if (pBox != nullptr && pBox->button(button) != nullptr)
                pBox->button(button)->click();
            else
                pModal->close();
        };
    }

    // Clicks the push button of a dialog with the given text.
    static void ClickButton(QWidget* pDialog, const QString& strText)
    {
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
            if (pButton->text() == strText) {
                pButton->click();
                return;
            }
    }

private:
    void Poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || pModal == m_pIgnore)
            return;
        for (const QPointer<QWidget>& pSeen : m_answered)
            if (pSeen == pModal)
                return;
        m_answered.append(pModal);
        ++m_nSeen;
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            m_strMessages.append(pBox->text());
        if (m_answers.isEmpty()) {
            // Unscripted: close it, so a fault shows as a failed check, not a hang.
            pModal->close();
            return;
        }
        Answer answer = m_answers.takeFirst();
        answer(pModal);
    }

    QPointer<QWidget> m_pIgnore;
    QTimer m_timer;
    QList<Answer> m_answers;
    QList<QPointer<QWidget>> m_answered;
    QStringList m_strMessages;
    int m_nSeen = 0;
};
