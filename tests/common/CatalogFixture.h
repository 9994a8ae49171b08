#pragma once

#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "catalog/NameInputDlg.h"
#include "settings/FolderSettings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

// Three catalogue folders in a temporary folder, set as the program's
// working folders for as long as the fixture lives.
struct CatalogFixture {
    CatalogFixture()
    {
        for (const char* pszName : { "templates", "textures", "mosavelles" })
            QDir(dir.path()).mkdir(QString::fromLatin1(pszName));
        g_folders.templatesFolder = Path(QStringLiteral("templates/"));
        g_folders.texturesFolder = Path(QStringLiteral("textures/"));
        g_folders.mosavellesFolder = Path(QStringLiteral("mosavelles/"));
    }

    QString Path(const QString& strRelative) const { return dir.path() + QLatin1Char('/') + strRelative; }
    void MakeFolder(const QString& strRelative) const { QDir().mkpath(Path(strRelative)); }
    void WriteFile(const QString& strRelative, const QByteArray& content) const
    {
        ::WriteFile(Path(strRelative), content);
    }
    QByteArray ReadFile(const QString& strRelative) const
    {
        QFile file(Path(strRelative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& strRelative) const { return QFileInfo::exists(Path(strRelative)); }
    QStringList Entries(const QString& strRelative) const
    {
        return QDir(Path(strRelative)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
};

// The child of an item with the given text, or null.
inline QTreeWidgetItem* ChildItem(QTreeWidgetItem* pParent, const QString& strText)
{
    for (int i = 0; pParent != nullptr && i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0) == strText)
            return pParent->child(i);
    return nullptr;
}

inline QStringList ChildTexts(QTreeWidgetItem* pParent)
{
    QStringList strTexts;
    for (int i = 0; i < pParent->childCount(); ++i)
        strTexts.append(pParent->child(i)->text(0));
    return strTexts;
}

// What a name dialog showed when it was answered.
struct NameDialogSeen {
    QString strCaption;
    QString strLabel;
    QString strProposal;
};

// Answers a name dialog with a typed name (OK), or with Cancel when the name is null.
inline CModalAnswerer::Answer AnswerName(const QString& strName, NameDialogSeen* pSeen = nullptr)
{
    return [strName, pSeen](QWidget* pModal) {
        auto* pDialog = qobject_cast<CNameInputDlg*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        if (pSeen != nullptr)
            *pSeen = { pDialog->windowTitle(), pDialog->Label()->text(), pDialog->NameEdit()->text() };
        if (strName.isNull()) {
            CModalAnswerer::ClickButton(pDialog, QStringLiteral("&Cancel"));
            return;
        }
        pDialog->NameEdit()->setText(strName);
        CModalAnswerer::ClickButton(pDialog, QStringLiteral("&OK"));
    };
}

// Answers a file dialog by choosing files of one folder; pFilters receives
// the dialog's name filters.
inline CModalAnswerer::Answer AnswerFiles(const QString& strFolder, const QStringList& strNames,
                                          QStringList* pFilters = nullptr)
{
    return [strFolder, strNames, pFilters](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (pDialog == nullptr) {
            pModal->close();
            return;
        }
        if (pFilters != nullptr)
            *pFilters = pDialog->nameFilters();
        pDialog->setDirectory(strFolder);
        QStringList strQuoted;
        for (const QString& strName : strNames)
            strQuoted.append(QLatin1Char('"') + strName + QLatin1Char('"'));
        pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(strQuoted.join(QLatin1Char(' ')));
        static_cast<QDialog*>(pDialog)->accept(); // QFileDialog::accept, which reads the typed names
    };
}
