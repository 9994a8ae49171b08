#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// What the empty workspace offers while no document is open: the ways to
// begin (import a drawing, a new mosavelle, open one) and the recent files.
class CStartPanel : public QWidget {
    Q_OBJECT

public:
    explicit CStartPanel(QWidget* pParent = nullptr);

    // Lists the paths, newest first; an empty list says there are none.
    void SetRecentFiles(const QStringList& paths);
    QStringList GetRecentFiles() const { return m_recentFiles; }

    QPushButton* ImportButton() const { return m_pImport; }
    QPushButton* NewMosavelleButton() const { return m_pNewMosavelle; }
    QPushButton* OpenButton() const { return m_pOpen; }
    QListWidget* RecentList() const { return m_pRecentList; }

signals:
    // The command of a button (an id of CommandIds.h).
    void CommandRequested(int nId);
    void RecentFileRequested(const QString& strPath);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnRecentItem(const QListWidgetItem* pItem);

    QPushButton* m_pImport;
    QPushButton* m_pNewMosavelle;
    QPushButton* m_pOpen;
    QLabel* m_pRecentLabel;
    QListWidget* m_pRecentList;
    QLabel* m_pNoRecent;
    QStringList m_recentFiles;
};
