#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// Asks which texture groups a template names: every group of the textures
// folder with a check box, checked where the template names it. Names the
// template keeps that are no group any more stay listed, checked and marked,
// so that they go only when the user unchecks them.
class CTemplateGroupsDlg : public QDialog {
    Q_OBJECT
public:
    // strNamed: the names the template holds now.
    explicit CTemplateGroupsDlg(const QStringList& strNamed, QWidget* pParent = nullptr);

    // The names checked: those the template held keep their order, the
    // newly checked follow in the order listed.
    QStringList GetNamedGroups() const;
    QListWidget* GroupList() const { return m_pGroupList; }

private:
    QStringList m_strNamed;
    QListWidget* m_pGroupList;
};
