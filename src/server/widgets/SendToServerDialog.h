#pragma once

#include "server/SendCatalogue.h"

#include <QDialog>

#include <array>
#include <vector>

class CSendWorker;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Lets a publisher check catalogue files in a tree of the three local
// catalogue folders and send them to the catalogues' servers: one worker per
// catalogue, taking turns through the send token. The tree shows the names
// lower-cased with a capital first letter, which is also how the files are
// named on the server; every file access uses the real path.
class CSendToServerDialog : public QDialog {
    Q_OBJECT

public:
    // The jobs give the accounts and local folders; their file lists are
    // filled from the tree on each "Send".
    explicit CSendToServerDialog(std::array<SendJob, 3> jobs, QWidget* pParent = nullptr);
    ~CSendToServerDialog() override;

    QTreeWidget* Tree() const { return m_pTree; }
    QPushButton* SendButton() const { return m_pSend; }
    QString Line1() const;
    QString Line2() const;
    // Whether a worker of the last "Send" has not ended yet.
    bool IsSending() const;

public slots:
    // Refused while a worker runs or waits: its results land in this window.
    void reject() override;

private:
    QTreeWidgetItem* AddRoot(const QString& strText, const QString& strFolder);
    // Inserts the folders, then the files, of one folder under the parent.
    void InsertLevel(QTreeWidgetItem* pParent, const QString& strFolder);
    void ReadPlaceholder(QTreeWidgetItem* pItem);
    void ReadAll(QTreeWidgetItem* pItem);
    void OnItemChanged(QTreeWidgetItem* pItem);
    void CollectChecked(QTreeWidgetItem* pItem, const QString& strShownFolder, std::vector<SendFile>& files) const;
    void OnSend();
    void SetControlsEnabled(bool bEnabled);

    std::array<SendJob, 3> m_jobs;
    QTreeWidget* m_pTree;
    QPushButton* m_pSend;
    QPushButton* m_pClose;
    QLabel* m_pLine1;
    QLabel* m_pLine2;
    std::array<QTreeWidgetItem*, 3> m_roots {};
    std::vector<CSendWorker*> m_workers;
    int m_nWorkersLeft = 0; // workers of the last "Send" that have not ended
    bool m_bChecking = false;
};
