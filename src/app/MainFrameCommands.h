#pragma once

#include <QKeySequence>
#include <QList>

// The main window's commands, menus and toolbar as data: the frame makes one
// action per command and builds every menu and the toolbar from these lists.
// Texts are translated in the frame's context (CMainFrame).

// One command: its menu text (keys shown after a tab), toolbar icon, status-bar
// prompt and tooltip, and the keys that run it.
struct CommandSpec {
    int nId;
    const char* pszText;
    const char* pszIcon;   // ":/toolbar/<name>.png", or none
    const char* pszPrompt; // with the tooltip; none keeps Qt's own
    const char* pszTip;
    QList<QKeySequence> keys;
    // The window carries the keys itself: the command has no menu item.
    bool bWindowKeys = false;
};

// Items of a menu or the toolbar: command ids, separators, and the place of
// the recent-file entries, which a separator of their own closes.
inline constexpr int kSeparatorItem = 0;
inline constexpr int kRecentFilesItem = -1;

struct MenuSpec {
    const char* pszTitle;
    QList<int> items;
};

// The menus of one menu set (CMainFrame::kMenuNoDocument and the others),
// left to right; the first holds the recent files.
struct MenuSetSpec {
    int nMenuId;
    QList<MenuSpec> menus;
};

// In the order the actions are made.
const QList<CommandSpec>& MainFrameCommands();
const QList<MenuSetSpec>& MainFrameMenuSets();
const QList<int>& MainFrameToolBar();
