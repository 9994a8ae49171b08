/*
 * Gives each command a single integer that documents, views, frames and the router share.
 * CCmdTarget keys its handlers by these values in a QHash, so every constant here must differ from
 * all the others. If two commands shared a value, the one registered later would replace the other
 * on that target, and the router would send both to the same owner. Add a new command with a value
 * no other constant uses.
 */
#pragma once

// Command identifiers. They are kept where a user can see them (the status
// bar prompts are looked up by them) and so that documents, views and frames
// agree on one name per command.
namespace Cmd {
inline constexpr int kNewMosavelle = 32772;
inline constexpr int kOpen = 57601;
inline constexpr int kClose = 57602;
inline constexpr int kSave = 57603;
inline constexpr int kSaveAs = 57604;
inline constexpr int kExport = 32791;
inline constexpr int kPrint = 57607;
inline constexpr int kConnectionSetup = 32805;
inline constexpr int kDownload = 32804;
inline constexpr int kSendToServer = 32806;
inline constexpr int kExit = 57665;
inline constexpr int kToolBar = 59392;
inline constexpr int kStatusBar = 59393;
inline constexpr int kAreas = 32781;
inline constexpr int kTexturesGroups = 32808;
inline constexpr int kSelectTemplate = 32780;
inline constexpr int kDeselectAllRegions = 32785;
inline constexpr int kCreateAreaFromSelection = 32788;
inline constexpr int kAddSelectionToArea = 32789;
inline constexpr int kRemoveSelectionFromAreas = 32812;
inline constexpr int kTemplateTextureGroups = 32890;
inline constexpr int kDeleteSelectedFromCache = 32829;
inline constexpr int kSmoothLines = 32815;
inline constexpr int kCorrectionMode = 32819;
// kZoomIn, kZoomOut and kZoomOneToOne have values separate from the kViewZoom group below, so
// these are distinct commands, and a target may register either set.
inline constexpr int kZoomIn = 32824;
inline constexpr int kZoomOut = 32825;
inline constexpr int kZoomOneToOne = 32826;
inline constexpr int kPen = 32827;
inline constexpr int kViewZoomIn = 32891;
inline constexpr int kViewZoomOut = 32892;
inline constexpr int kViewZoomFit = 32893;
inline constexpr int kViewZoomActual = 32894;
inline constexpr int kNewWindow = 57648;
inline constexpr int kArrangeIcons = 57649;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kHelp = 32817;
inline constexpr int kAbout = 57664;
inline constexpr int kImportDrawing = 32850;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
// When adding after this line, check the value against the whole list, not only its neighbours,
// because the values are not in order.
inline constexpr int kCloseGaps = 32870;
} // namespace Cmd
