// A station that stores tightenings until it is killed: `results_child <store> <n>` stores n, each
// written before it says "stored <i>", then queues one more, says "queued" and waits for its end.
// `results_child <store> full <bytes>` runs on a disk that is full beyond <bytes> (a file-size limit):
// it stores 40 tightenings, says each failure it is told of as "failed: <text>", then "done <stored>".
#include "results/ResultsWriter.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

int fullDisk(const QString& file, rlim_t bytes)
{
    // A write past the limit then fails with an error instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    ResultsWriter writer(file);
    int stored = 0;
    QObject::connect(&writer, &ResultsWriter::stored, [&stored] { ++stored; });
    QObject::connect(&writer, &ResultsWriter::failed,
                     [](const QString& text) { std::printf("failed: %s\n", text.toUtf8().constData()); });
    writer.open();
    for (int i = 0; i < 40; ++i) {
        Tightening t;
        t.id = QUuid::createUuid();
        t.moment = QDateTime::currentDateTime();
        t.peakText = QString::number(20 + i);
        // Noise does not compress: every tightening takes its full size on the disk.
        t.trace = QByteArray(20000 * 4, Qt::Uninitialized);
        QRandomGenerator(i).fillRange(reinterpret_cast<quint32*>(t.trace.data()), 20000);
        writer.store(t);
    }
    writer.flush();
    QCoreApplication::processEvents();
    std::printf("done %d\n", stored);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[2]) == "full")
        return fullDisk(QString::fromLocal8Bit(argv[1]), rlim_t(QByteArray(argv[3]).toLongLong()));
    if (argc != 3)
        return 2;
    ResultsWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.open();
    const int n = QByteArray(argv[2]).toInt();
    const auto tightening = [](int i) {
        Tightening t;
        t.id = QUuid::createUuid();
        t.moment = QDateTime::currentDateTime();
        t.peakText = QString::number(20 + i);
        t.peakValue = 20 + i;
        t.trace = QByteArray(20000 * 4, char(i));
        return t;
    };
    for (int i = 1; i <= n; ++i) {
        writer.store(tightening(i));
        writer.flush();
        std::printf("stored %d\n", i);
        std::fflush(stdout);
    }
    writer.store(tightening(n + 1));
    std::printf("queued\n");
    std::fflush(stdout);
    // Idles until the test kills it with the last tightening still queued: the end of a station that
    // crashed. A real process, so the sleep stands in for nothing a seam could drive.
    for (;;)
        QThread::sleep(1);
}
