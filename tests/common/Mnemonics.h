#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <functional>

// Alt-key mnemonics ("&File", "C&ancel") of a widget tree, for the tests of
// menus and dialogs.
//
//   const QStringList clashes = DuplicateMnemonics(&dialog);
//   QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
//   QVERIFY(ItemsWithoutMnemonic(&mainWindow).isEmpty());
//
// DuplicateMnemonics(pRoot) reports every Alt key that two things of one
// scope share: the root window's controls (buttons, check and radio boxes,
// labels with a buddy, group boxes, tabs) that are not hidden, together with
// the titles of its menu bar; and, as scopes of their own, the items of every
// menu found under the root, also menus not on the bar now. Windows under the
// root (other dialogs, floating tool windows) are walked as scopes of their
// own too. One line per clash: where, the key and the texts.

// The mnemonic letter of a text in upper case, or a null QChar; "&&" is a
// plain ampersand.
inline QChar MnemonicOf(const QString& strText)
{
    for (qsizetype i = 0; i + 1 < strText.size(); ++i) {
        if (strText.at(i) != QLatin1Char('&'))
            continue;
        if (strText.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return strText.at(i + 1).toUpper();
    }
    return {};
}

namespace MnemonicsDetail {

inline QString ScopeName(const QWidget* pWidget)
{
    QString strName = QString::fromLatin1(pWidget->metaObject()->className());
    if (const auto* pMenu = qobject_cast<const QMenu*>(pWidget))
        return QStringLiteral("menu \"%1\"").arg(pMenu->title());
    if (!pWidget->windowTitle().isEmpty())
        strName += QStringLiteral(" \"%1\"").arg(pWidget->windowTitle());
    return strName;
}

// Adds the clashes among the texts, one line per shared key.
inline void ReportClashes(const QString& strScope, const QStringList& texts, QStringList& lines)
{
    QMap<QChar, QStringList> byKey;
    for (const QString& strText : texts) {
        const QChar key = MnemonicOf(strText);
        if (!key.isNull())
            byKey[key].append(strText);
    }
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            lines.append(QStringLiteral("%1: Alt+%2: \"%3\"")
                             .arg(strScope, QString(it.key()), it.value().join(QStringLiteral("\", \""))));
}

// The texts of a window's own controls, not those of windows under it.
inline void CollectControls(const QWidget* pWindow, const QWidget* pWidget, QStringList& texts,
                            QList<const QWidget*>& windows)
{
    for (const QObject* pObject : pWidget->children()) {
        const auto* pChild = qobject_cast<const QWidget*>(pObject);
        if (pChild == nullptr)
            continue;
        if (pChild->isWindow()) {
            windows.append(pChild);
            continue;
        }
        if (!pChild->isVisibleTo(pWindow))
            continue;
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pChild))
            texts.append(pButton->text());
        else if (const auto* pLabel = qobject_cast<const QLabel*>(pChild); pLabel != nullptr && pLabel->buddy())
            texts.append(pLabel->text());
        else if (const auto* pGroup = qobject_cast<const QGroupBox*>(pChild))
            texts.append(pGroup->title());
        else if (const auto* pTabs = qobject_cast<const QTabBar*>(pChild)) {
            for (int i = 0; i < pTabs->count(); ++i)
                if (pTabs->isTabVisible(i))
                    texts.append(pTabs->tabText(i));
        } else if (const auto* pBar = qobject_cast<const QMenuBar*>(pChild)) {
            for (const QAction* pAction : pBar->actions())
                if (pAction->isVisible())
                    texts.append(pAction->text());
        }
        CollectControls(pWindow, pChild, texts, windows);
    }
}

inline QStringList MenuItemTexts(const QMenu* pMenu)
{
    QStringList texts;
    for (const QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator() && pAction->isVisible())
            texts.append(pAction->text());
    return texts;
}

} // namespace MnemonicsDetail

inline QStringList DuplicateMnemonics(const QWidget* pRoot)
{
    using namespace MnemonicsDetail;
    QStringList lines;
    QList<const QWidget*> windows { pRoot };
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QWidget* pWindow = windows.at(i);
        if (const auto* pMenu = qobject_cast<const QMenu*>(pWindow)) {
            ReportClashes(ScopeName(pMenu), MenuItemTexts(pMenu), lines);
            for (const QAction* pAction : pMenu->actions())
                if (pAction->menu() != nullptr && !windows.contains(pAction->menu()))
                    windows.append(pAction->menu());
            continue;
        }
        QStringList texts;
        CollectControls(pWindow, pWindow, texts, windows);
        ReportClashes(ScopeName(pWindow), texts, lines);
    }
    return lines;
}

// The menu titles and menu items under the root that have no mnemonic at
// all, as "menu "&File": Recent File"; bExempt leaves out items that cannot
// have one (numbered lists beyond the ninth entry, for instance).
inline QStringList ItemsWithoutMnemonic(const QWidget* pRoot, const std::function<bool(const QAction*)>& bExempt = {})
{
    QStringList lines;
    const auto check = [&](const QString& strScope, const QList<QAction*>& actions) {
        for (const QAction* pAction : actions) {
            if (pAction->isSeparator() || pAction->text().isEmpty() || (bExempt && bExempt(pAction)))
                continue;
            if (MnemonicOf(pAction->text()).isNull())
                lines.append(QStringLiteral("%1: %2").arg(strScope, pAction->text()));
        }
    };
    for (const QMenuBar* pBar : pRoot->findChildren<QMenuBar*>())
        check(QStringLiteral("menu bar"), pBar->actions());
    for (const QMenu* pMenu : pRoot->findChildren<QMenu*>())
        check(MnemonicsDetail::ScopeName(pMenu), pMenu->actions());
    return lines;
}
