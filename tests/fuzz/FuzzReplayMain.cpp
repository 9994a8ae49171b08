// Without libFuzzer: runs the fuzz target once over every file of the
// folders (or files) given, so the seed corpus is replayed by the test suite.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int nRun = 0;
    for (const QString& strArg : QCoreApplication::arguments().mid(1)) {
        QStringList files;
        if (QFileInfo(strArg).isDir()) {
            for (QDirIterator it(strArg, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                files.append(it.next());
        } else {
            files.append(strArg);
        }
        for (const QString& strFile : std::as_const(files)) {
            QFile file(strFile);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(strFile));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   static_cast<size_t>(bytes.size()));
            ++nRun;
        }
    }
    std::printf("%d inputs replayed\n", nRun);
    return nRun > 0 ? 0 : 1;
}
