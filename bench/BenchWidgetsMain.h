#pragma once

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

// The main function of benchmarks that drive widgets: a QApplication on the
// offscreen platform around Google Benchmark's run. Include it once, last.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
