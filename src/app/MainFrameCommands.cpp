/*
 * Supplies the frame's three static tables: every command's texts, name and extra shortcuts, the
 * menus of each menu set, and the toolbar layout. The menu sets and the toolbar refer to commands
 * only by id, so an id there needs an entry in the command table for its action to exist. Texts
 * are only marked with QT_TRANSLATE_NOOP under the "CMainFrame" context and stay untranslated
 * here; the frame translates them when it builds its actions and menus. Each table is a
 * function-local static, built once on the first call and returned by reference, so callers may
 * keep the reference for the program's lifetime.
 */
#include "app/MainFrameCommands.h"

#include "app/MainFrame.h"
#include "docview/CommandIds.h"

#include <QtGlobal>

// Marks a text for translation in the frame's context; the frame translates it.
#define TR(text) QT_TRANSLATE_NOOP("CMainFrame", text)

// One entry per command. The text after a tab in the menu text is only shown, and the trailing
// list holds the key sequences. Only Open, Save, Print, Undo and Redo carry any keys, and Undo and
// Redo carry two each. Null texts are allowed, as for Zoom out, Pen or Print.
const QList<CommandSpec>& MainFrameCommands()
{
    // The six commands with a name in the third field (New mosavelle, Open, Save, Export, About,
    // Select template) are exactly the six commands on the toolbar. Print is the only entry with
    // the trailing flag, and it appears in none of the menu sets below.
    static const QList<CommandSpec> commands {
        { Cmd::kNewMosavelle, TR("&New mosavelle\tCtrl+N"), "newmosavelle", TR("New Mosavelle"), TR("New Mosavelle"), {} },
        { Cmd::kOpen, TR("&Open...\tCtrl+O"), "open", TR("Open an existing mosavelle"), TR("Open"),
          { QKeySequence(Qt::CTRL | Qt::Key_O) } },
        { Cmd::kImportDrawing, TR("&Import drawing..."), nullptr,
          TR("Make a new template from a DXF, WMF, EMF or SVG drawing"), TR("Import drawing"), {} },
        { Cmd::kClose, TR("&Close"), nullptr, TR("Close the active document"), TR("Close"), {} },
        { Cmd::kSave, TR("&Save\tCtrl+S"), "save", TR("Save the active document"), TR("Save"),
          { QKeySequence(Qt::CTRL | Qt::Key_S) } },
        { Cmd::kSaveAs, TR("Save &As..."), nullptr, TR("Save the active document with a new name"), TR("Save As"), {} },
        { Cmd::kExport, TR("Export..."), "export", TR("Export"), TR("Export"), {} },
        // Printing has no menu item, only its shortcut.
        { Cmd::kPrint, TR("&Print...\tCtrl+P"), nullptr, nullptr, nullptr, { QKeySequence(Qt::CTRL | Qt::Key_P) }, true },
        { Cmd::kUndo, TR("&Undo\tCtrl+Z"), nullptr, TR("Undo the last action"), TR("Undo"),
          { QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace) } },
        { Cmd::kRedo, TR("&Redo\tCtrl+Y"), nullptr, TR("Redo the previously undone action"), TR("Redo"),
          { QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) } },
        { Cmd::kConnectionSetup, TR("Connec&tion setup..."), nullptr, nullptr, nullptr, {} },
        { Cmd::kDownload, TR("&Download..."), nullptr, nullptr, nullptr, {} },
        { Cmd::kSendToServer, TR("Send to ser&ver..."), nullptr, nullptr, nullptr, {} },
        { Cmd::kExit, TR("E&xit"), nullptr, TR("Quit the program"), TR("Exit"), {} },

        { Cmd::kToolBar, TR("&Toolbar"), nullptr, TR("Show or hide the toolbar"), TR("Toggle Toolbar"), {} },
        { Cmd::kStatusBar, TR("&Status Bar"), nullptr, TR("Show or hide the status bar"), TR("Toggle Status Bar"), {} },
        { Cmd::kAreas, TR("Areas"), nullptr, TR("View groups"), TR("View groups"), {} },
        { Cmd::kTexturesGroups, TR("Textures groups"), nullptr, TR("Organize image groups"), TR("Organize image groups"),
          {} },

        { Cmd::kSelectTemplate, TR("Select template..."), "selecttemplate", TR("Select template"),
          TR("Select template"), {} },
        { Cmd::kDeselectAllRegions, TR("Deselect all regions"), nullptr, TR("Deselect all"), TR("Deselect all"), {} },
        { Cmd::kCreateAreaFromSelection, TR("Create area from selected"), nullptr, TR("Create area from selected"),
          TR("Create area from selected"), {} },
        { Cmd::kAddSelectionToArea, TR("Add selected to existing group"), nullptr, TR("Add selected to existing area"),
          TR("Add selected to existing area"), {} },
        { Cmd::kRemoveSelectionFromAreas, TR("Delete selected from existing area"), nullptr,
          TR("Delete selected group"), TR("Delete selected group"), {} },
        { Cmd::kDeleteSelectedFromCache, TR("Delete selected from cache"), nullptr, TR("Delete selected from cache"),
          TR("Delete selected from cache"), {} },
        { Cmd::kSmoothLines, TR("Smooth lines"), nullptr, TR("Smooth"), TR("Smooth"), {} },
        { Cmd::kCorrectionMode, TR("Correction mode"), nullptr, TR("Correction mode"), TR("Correction mode"), {} },
        { Cmd::kCloseGaps, TR("Close &gaps..."), nullptr,
          TR("Keep region clicks from leaking through small gaps in the lines"), TR("Close gaps"), {} },
        { Cmd::kZoomIn, TR("Zoom in"), nullptr, TR("Zoom in"), TR("Zoom in"), {} },
        { Cmd::kZoomOut, TR("Zoom out"), nullptr, nullptr, nullptr, {} },
        { Cmd::kZoomOneToOne, TR("1:1"), nullptr, TR("Zoom 1:1"), TR("1:1"), {} },
        { Cmd::kPen, TR("Pen"), nullptr, nullptr, nullptr, {} },

        { Cmd::kNewWindow, TR("&New Window"), nullptr, TR("Open another window for the active document"),
          TR("New Window"), {} },
        { Cmd::kCascade, TR("&Cascade"), nullptr, TR("Arrange windows so they overlap"), TR("Cascade Windows"), {} },
        { Cmd::kTile, TR("&Tile"), nullptr, TR("Arrange windows as non-overlapping tiles"), TR("Tile Windows"), {} },
        { Cmd::kArrangeIcons, TR("&Arrange Icons"), nullptr, TR("Arrange icons at the bottom of the window"),
          TR("Arrange Icons"), {} },

        { Cmd::kHelp, TR("&Help..."), nullptr, nullptr, nullptr, {} },
        { Cmd::kAbout, TR("&Brevanto Mosavelle..."), "about", TR("Show the program's name and version"), TR("About"),
          {} },
    };
    // The static lives until program exit, so the returned reference never dangles.
    return commands;
}

// Keyed by the frame's menu ids, each set lists its menus left to right with their items in order.
// kRecentFilesItem marks where the recent-file entries go in the File menu. Going from the
// no-document set to the mosavelle set adds Close, Save, Save As, Export, and the Edit, Template
// and Window menus. The template set drops Export and adds Send to server, Textures groups and a
// longer Template menu.
const QList<MenuSetSpec>& MainFrameMenuSets()
{
    // Local alias only, to keep the item lists short.
    constexpr int kSep = kSeparatorItem;
    // Set ids need to match CMainFrame::kMenuNoDocument, kMenuMosavelle and kMenuTemplate exactly,
    // since the frame looks sets up by these ids. A repeated kSep in a list gives one separator
    // per use.
    static const QList<MenuSetSpec> menuSets {
        { CMainFrame::kMenuNoDocument,
          { { TR("&File"),
              { Cmd::kNewMosavelle, Cmd::kOpen, Cmd::kImportDrawing, kSep, kRecentFilesItem, Cmd::kConnectionSetup,
                Cmd::kDownload, kSep, Cmd::kExit } },
            { TR("&View"), { Cmd::kToolBar, Cmd::kStatusBar, Cmd::kAreas } },
            { TR("&Help"), { Cmd::kHelp, Cmd::kAbout } } } },
        { CMainFrame::kMenuMosavelle,
          { { TR("&File"),
              { Cmd::kNewMosavelle, Cmd::kOpen, Cmd::kImportDrawing, Cmd::kClose, Cmd::kSave, Cmd::kSaveAs, kSep,
                Cmd::kExport, kSep, kRecentFilesItem, Cmd::kConnectionSetup, Cmd::kDownload, kSep, Cmd::kExit } },
            { TR("&Edit"), { Cmd::kUndo, Cmd::kRedo } },
            { TR("&View"), { Cmd::kToolBar, Cmd::kStatusBar, Cmd::kAreas } },
            { TR("Template"), { Cmd::kSelectTemplate } },
            { TR("&Window"), { Cmd::kNewWindow, Cmd::kCascade, Cmd::kTile, Cmd::kArrangeIcons } },
            { TR("&Help"), { Cmd::kHelp, Cmd::kAbout } } } },
        { CMainFrame::kMenuTemplate,
          { { TR("&File"),
              { Cmd::kNewMosavelle, Cmd::kOpen, Cmd::kImportDrawing, Cmd::kClose, Cmd::kSave, Cmd::kSaveAs, kSep,
                kRecentFilesItem, Cmd::kConnectionSetup, Cmd::kDownload, kSep, Cmd::kSendToServer, kSep,
                Cmd::kExit } },
            { TR("&Edit"), { Cmd::kUndo, Cmd::kRedo } },
            { TR("&View"), { Cmd::kToolBar, Cmd::kStatusBar, Cmd::kAreas, Cmd::kTexturesGroups } },
            { TR("Template"),
              { Cmd::kDeselectAllRegions, kSep, Cmd::kCreateAreaFromSelection, Cmd::kAddSelectionToArea,
                Cmd::kRemoveSelectionFromAreas, Cmd::kDeleteSelectedFromCache, kSep, Cmd::kSmoothLines,
                Cmd::kCorrectionMode, Cmd::kCloseGaps, kSep, Cmd::kZoomIn, Cmd::kZoomOut, Cmd::kZoomOneToOne,
                Cmd::kPen } },
            { TR("&Window"), { Cmd::kNewWindow, Cmd::kCascade, Cmd::kTile, Cmd::kArrangeIcons } },
            { TR("&Help"), { Cmd::kHelp, Cmd::kAbout } } } },
    };
    // Same lifetime as the command table, a static built once.
    return menuSets;
}

// Toolbar items in order, left to right, with kSeparatorItem standing for a separator; the toolbar
// buttons reuse the menus' actions.
const QList<int>& MainFrameToolBar()
{
    // Nine items: six commands split by three separators, giving groups of New, then
    // Open/Save/Export, then About, then Select template.
    static const QList<int> items { Cmd::kNewMosavelle, kSeparatorItem, Cmd::kOpen, Cmd::kSave, Cmd::kExport,
                                    kSeparatorItem, Cmd::kAbout, kSeparatorItem, Cmd::kSelectTemplate };
    // Returned by reference to the once-built static list.
    return items;
}

#undef TR
