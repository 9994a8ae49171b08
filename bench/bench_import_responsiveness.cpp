// How the window keeps answering while the program imports a drawing:
// BM_ImportEventLoopGap imports a DXF of 10,000 closed outlines (circles in a
// 100 x 100 grid) into a 4000 x 4000 template through the program's import,
// with its main window up, and measures the longest time the window's event
// loop went without an iteration (a 1 ms precise timer stamps each turn of
// the loop; the longest gap between two stamps, and from the last stamp to
// the end of the import). The reference is the whole import's time: what
// the gap is when nothing turns the loop. after_gap_ms is the longest gap in
// the second after the import, while the new template's window first shows
// and paints.
#include "app/TintoveraApp.h"
#include "docview/Document.h"
#include "settings/FolderSettings.h"
#include "support/widgets/Prompter.h"

#include "BenchPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// How long the event loop runs after each import while its window shows.
constexpr int kSettleMs = 1000;

QByteArray CirclesDxf(int nColumns, int nRows)
{
    QByteArray dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int y = 0; y < nRows; ++y) {
        for (int x = 0; x < nColumns; ++x) {
            dxf += "0\nCIRCLE\n8\n0\n10\n" + QByteArray::number(x * 10 + 5) + "\n20\n" + QByteArray::number(y * 10 + 5)
                   + "\n40\n" + QByteArray::number(3.5 + 0.25 * ((x + y) % 4)) + "\n";
        }
    }
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

void BM_ImportEventLoopGap(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString strConfig = dir.filePath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strConfig);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, strConfig);
    const QString strOldCurrent = QDir::currentPath();
    QDir::setCurrent(dir.path());
    g_folders = FolderSettings();

    const QString strDrawing = dir.filePath(QStringLiteral("circles.dxf"));
    {
        QFile file(strDrawing);
        if (!file.open(QIODevice::WriteOnly) || file.write(CirclesDxf(100, 100)) < 0) {
            state.SkipWithError("cannot write the drawing");
            return;
        }
    }

    CBenchPrompter prompter(QSize(4000, 4000));
    CPrompterScope scope(prompter);
    CTintoveraApp app;
    if (!app.InitInstance({})) {
        state.SkipWithError("the program did not start");
        return;
    }

    double dMaxGapMs = 0;
    double dImportMs = 0;
    double dMaxGapAfterMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 nLastStamp = 0;
        qint64 nMaxGap = 0;
        QTimer stamp;
        stamp.setTimerType(Qt::PreciseTimer);
        stamp.setInterval(1);
        QObject::connect(&stamp, &QTimer::timeout, [&] {
            const qint64 nNow = clock.nsecsElapsed();
            nMaxGap = std::max(nMaxGap, nNow - nLastStamp);
            nLastStamp = nNow;
        });
        clock.start();
        stamp.start();
        CDocument* pDocument = app.ImportDrawing(strDrawing);
        const qint64 nEnd = clock.nsecsElapsed();
        nMaxGap = std::max(nMaxGap, nEnd - nLastStamp);
        if (pDocument == nullptr) {
            state.SkipWithError("the import failed");
            break;
        }
        dMaxGapMs = std::max(dMaxGapMs, nMaxGap / 1e6);
        dImportMs = std::max(dImportMs, nEnd / 1e6);

        // The new document's window shows and paints its template first
        // once the import has returned, outside the import's time.
        state.PauseTiming();
        nMaxGap = 0;
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
        stamp.stop();
        dMaxGapAfterMs = std::max(dMaxGapAfterMs, nMaxGap / 1e6);
        pDocument->OnCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["max_gap_ms"] = dMaxGapMs;
    state.counters["import_ms"] = dImportMs;
    state.counters["after_gap_ms"] = dMaxGapAfterMs;
    app.ExitInstance();
    QDir::setCurrent(strOldCurrent);
}
BENCHMARK(BM_ImportEventLoopGap)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#include "BenchWidgetsMain.h"
