/*
 * Runs the edit command in two passes. RunEditCommand first parses every argument into a list of
 * actions, checking counts and syntax, so any usage error exits with 2 before a file is read. It
 * then loads the model and runs Apply on each action in order, carrying the gap size from --gap to
 * later --click actions. Finally it saves to OUT, naming FILE in any notices.
 */
#include "cli/EditCommand.h"

#include "cli/CliModelFile.h"
#include "cli/CliUsage.h"
#include "model/GapClosingFill.h"
#include "model/TemplateModel.h"
#include "platform/JpegEncoder.h"

#include <QHash>
#include <QImage>

#include <cstdio>

namespace {

// One action and its arguments, as taken from the command line.
struct Action {
    QString strName;    // as typed, for messages
    QStringList values; // its arguments
};

// Number of arguments each action takes.
int ArgumentCount(const QString& strAction)
{
    // Maps each action name to how many following arguments it consumes. An unknown name gives -1,
    // which the parser turns into a usage error.
    static const QHash<QString, int> counts {
        { QStringLiteral("--click"), 2 },           { QStringLiteral("--deselect"), 0 },
        { QStringLiteral("--select-area"), 1 },     { QStringLiteral("--new-area"), 1 },
        { QStringLiteral("--add-to-area"), 1 },     { QStringLiteral("--remove-from-areas"), 1 },
        { QStringLiteral("--delete-selected"), 0 }, { QStringLiteral("--fill"), 2 },
        { QStringLiteral("--smooth"), 1 },          { QStringLiteral("--gap"), 1 },
    };
    return counts.value(strAction, -1);
}

// False when str is not a whole number; n is then 0.
bool ToInt(const QString& str, int& n)
{
    bool bOk = false;
    n = str.toInt(&bOk);
    return bOk;
}

// Checks the arguments of an action that only its syntax can tell wrong.
bool CheckSyntax(const Action& action, QString& strError)
{
    int n = 0;
    // Both coordinates must be whole numbers, though Apply reads them as floats.
    if (action.strName == QLatin1String("--click")) {
        if (!ToInt(action.values.at(0), n) || !ToInt(action.values.at(1), n))
            strError = QStringLiteral("--click takes two whole numbers X Y");
    } else if (action.strName == QLatin1String("--select-area") || action.strName == QLatin1String("--add-to-area")
               || action.strName == QLatin1String("--remove-from-areas") || action.strName == QLatin1String("--fill")) {
        // Only the form of an area number is checked here. Whether the area exists depends on the
        // loaded model and on earlier actions, so Apply checks that.
        if (!ToInt(action.values.at(0), n))
            strError = QStringLiteral("%1 takes an area number").arg(action.strName);
    } else if (action.strName == QLatin1String("--gap")) {
        if (!ToInt(action.values.at(0), n) || n < 0 || n > CGapClosingFill::kMaxGap)
            strError = QStringLiteral("--gap takes a size from 0 to %1").arg(CGapClosingFill::kMaxGap);
    } else if (action.strName == QLatin1String("--smooth")) {
        // Only the lowercase words on and off are accepted.
        if (action.values.at(0) != QLatin1String("on") && action.values.at(0) != QLatin1String("off"))
            strError = QStringLiteral("--smooth takes on or off");
    }
    return strError.isEmpty();
}

// Applies one action; false after telling the user why it cannot be done.
// nGap is the gap size of the clicks, which --gap sets.
bool Apply(const Action& action, CTemplateModel& model, const QString& strFile, int& nGap)
{
    // Checks the area against the count at this point in the sequence, which earlier actions may
    // have changed. For example, in a file with 3 areas the valid numbers are 0 to 2, so --fill 3
    // is told there is no such area.
    const auto areaIndex = [&](int& nArea) {
        nArea = action.values.at(0).toInt();
        if (nArea >= 0 && nArea < model.GetAreaCount())
            return true;
        Fail(strFile, QStringLiteral("%1 %2: there is no such area (the file has %3, numbered from 0)")
                          .arg(action.strName, action.values.at(0))
                          .arg(model.GetAreaCount()));
        return false;
    };
    int nArea = 0;
    const QString& strName = action.strName;
    if (strName == QLatin1String("--click")) {
        // The click uses the gap size set by the latest --gap before it, or 0 if there was none.
        model.ToggleRegionAt(action.values.at(0).toFloat(), action.values.at(1).toFloat(), nGap);
    } else if (strName == QLatin1String("--gap")) {
        nGap = action.values.at(0).toInt();
    } else if (strName == QLatin1String("--deselect")) {
        model.DeselectAllRegions();
    } else if (strName == QLatin1String("--select-area")) {
        if (!areaIndex(nArea))
            return false;
        model.SelectAreaRegions(nArea);
    } else if (strName == QLatin1String("--new-area")) {
        // An empty selection is only noted; the call still runs and the action counts as done.
        if (model.CountSelectedRegions() == 0)
            std::fprintf(stderr, "tintovera-cli: %s: --new-area %s: no region is selected, so no area was made\n",
                         qPrintable(strFile), qPrintable(action.values.at(0)));
        model.CreateAreaFromSelection(action.values.at(0));
    } else if (strName == QLatin1String("--add-to-area")) {
        if (!areaIndex(nArea))
            return false;
        model.AddSelectionToArea(nArea);
    } else if (strName == QLatin1String("--remove-from-areas")) {
        if (!areaIndex(nArea))
            return false;
        model.RemoveSelectionFromAreas(nArea);
    } else if (strName == QLatin1String("--delete-selected")) {
        model.DeleteSelectedRegions();
    } else if (strName == QLatin1String("--fill")) {
        if (!areaIndex(nArea))
            return false;
        // The second argument is the path of a picture file, which is read here rather than in
        // CheckSyntax.
        const QImage image(action.values.at(1));
        if (image.isNull()) {
            Fail(action.values.at(1), QStringLiteral("Cannot be read as an image"));
            return false;
        }
        // Fills are stored as JPEG pictures.
        if (!CanEncodeJpeg(image.size())) {
            Fail(action.values.at(1), QStringLiteral("Cannot be taken as a fill: a fill is stored as JPEG, "
                                                     "at most %1 pixels on a side, and this picture is %2 x %3")
                                          .arg(kMaxJpegSide)
                                          .arg(image.width())
                                          .arg(image.height()));
            return false;
        }
        model.SetAreaImage(nArea, image);
    } else if (strName == QLatin1String("--smooth")) {
        model.SetSmoothLines(action.values.at(0) == QLatin1String("on"));
    }
    return true;
}

} // namespace

int RunEditCommand(const QStringList& args)
{
    QString strFile;
    QString strOut;
    QList<Action> actions;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& strArg = args.at(i);
        // The last -o given sets the output. A -o with no file name after it is a usage error.
        if (strArg == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return UsageError(QStringLiteral("-o needs a file name"));
            strOut = args.at(++i);
            continue;
        }
        if (strArg.startsWith(QLatin1String("--"))) {
            const int nCount = ArgumentCount(strArg);
            if (nCount < 0)
                return UsageError(QStringLiteral("unknown action '%1'").arg(strArg));
            // An action needs nCount more arguments after it. With args --click 3, i is 0 and
            // nCount is 2, so 0 + 2 >= 2 reports the shortage.
            if (i + nCount >= args.size())
                return UsageError(QStringLiteral("%1 needs %2 argument(s)").arg(strArg).arg(nCount));
            // The arguments are taken as they stand, even when they begin with --, and the loop
            // then skips past them.
            Action action { strArg, args.mid(i + 1, nCount) };
            QString strError;
            if (!CheckSyntax(action, strError))
                return UsageError(strError);
            actions.append(action);
            i += nCount;
            continue;
        }
        // Any other argument is FILE, which may appear only once.
        if (!strFile.isEmpty())
            return UsageError(QStringLiteral("edit takes one FILE ('%1' is a second)").arg(strArg));
        strFile = strArg;
    }
    if (strFile.isEmpty())
        return UsageError(QStringLiteral("edit needs a FILE"));
    if (strOut.isEmpty())
        return UsageError(QStringLiteral("edit needs -o OUT"));

    CTemplateModel model;
    if (!LoadModelFile(strFile, model))
        return 1;
    int nGap = 0;
    for (const Action& action : std::as_const(actions)) {
        if (!Apply(action, model, strFile, nGap))
            return 1;
    }
    // A message while saving (a fill that could not be stored) means the file lacks something.
    int nNotices = 0;
    // Notices are told naming FILE, not OUT. Any notice turns the exit status into 1, even though
    // OUT is written.
    if (!SaveModelFile(strOut, model, strFile, &nNotices))
        return 1;
    return nNotices == 0 ? 0 : 1;
}
