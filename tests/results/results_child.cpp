// A station that stores tightenings until it is killed: `results_child <store> <n>` stores n, each
// written before it says "stored <i>", then queues one more, says "queued" and waits for its end.
#include "results/ResultsWriter.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    for (;;)
        QThread::sleep(1);
}
