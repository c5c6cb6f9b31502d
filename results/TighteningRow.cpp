#include "results/TighteningRow.h"

#include "results/StoreError.h"

#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>

Tightening decodeTighteningRow(const QSqlQuery& q, int first, bool withTrace, const QString& fileName)
{
    const auto at = [&](int column) { return q.value(first + column); };
    Tightening t;
    t.id = QUuid(at(0).toString());
    t.moment = QDateTime::fromMSecsSinceEpoch(at(1).toLongLong());
    t.stationHost = at(2).toString();
    t.stationName = at(3).toString();
    t.sensorSerial = at(4).toString();
    t.nominal = at(5).toInt();
    t.decPoint = at(6).toInt();
    t.edizmNm = at(7).toInt() != 0;
    t.threadDir = at(8).toInt();
    t.peakText = at(9).toString();
    t.peakValue = at(10).toDouble();
    t.loBorder = at(11).toString();
    t.hiBorder = at(12).toString();
    t.fxBorder = at(13).toString();
    t.fxPause = at(14).toString();
    t.verdict = Tightening::Verdict(qBound(0, at(15).toInt(), 3));
    if (!withTrace)
        return t;
    try {
        t.trace = expandTrace(at(16).toByteArray());
    } catch (const std::exception&) {
        throw StoreError(QStringLiteral("Хранилище результатов \"%1\": трасса %2 повреждена")
                             .arg(fileName, t.id.toString(QUuid::WithoutBraces)));
    }
    return t;
}
