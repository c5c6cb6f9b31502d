/*
 * Queues records in a file as a header line followed by checksummed frames, and reads them back
 * oldest first. encode() and decode() turn a record into bytes and back, while writeFrame() and
 * readFrame() wrap those bytes with a length and checksum. append() adds at the end and take()
 * moves m_readAt forward without rewriting anything; the file shrinks only when it is cleared,
 * repaired or rewritten by keep(). load() has to run before the first append(), which treats a
 * count of zero as an empty queue and truncates what is there.
 */
#include "results/SpillFile.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcSpill, "zetra.results")

// The file starts with this line; then come the records, each its length, a checksum and its bytes.
const QByteArray kHeader = QByteArrayLiteral("ZETRA unsaved results 1\n");
// Fixed, so that a build with a newer Qt still reads and writes dates, strings and numbers in the
// same byte layout.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// Stored in the file, so the numbers must not change. encode() derives them as the variant's index
// plus one, so the order of the alternatives in PendingRecord has to match.
enum class Kind : quint8 { Tightening = 1, WrenchCheck = 2, LimitsCorrection = 3 };

// The order and widths here are the file format: getTightening() reads the same fields in the same
// order. Plain ints and the enum go out as qint32 to fix their size.
void put(QDataStream& out, const Tightening& t)
{
    out << t.id << t.moment << t.stationHost << t.stationName << t.sensorSerial << t.nominal << t.decPoint
        << t.edizmNm << qint32(t.threadDir) << t.peakText << t.peakValue << t.loBorder << t.hiBorder
        << t.fxBorder << t.fxPause << qint32(t.verdict) << compressTrace(t.trace);
}

void put(QDataStream& out, const WrenchCheckRecord& c)
{
    out << c.id << c.moment << c.stationHost << c.stationName << c.operatorName << c.toolSerial << c.toolType
        << c.toolClass << c.toolModel << c.rangeMin << c.rangeMax << c.unitNm << qint32(c.direction)
        << c.sensorSerial << c.sensorNominal << c.passed << c.due << qint32(c.dueCycles)
        << qint32(c.readings.size());
    for (const WrenchReading& r : c.readings)
        out << qint32(r.point) << qint32(r.reading) << r.target << r.value << r.deviation << r.permissible
            << r.passed << r.superseded << r.reason;
    out << c.certificate;
}

void put(QDataStream& out, const LimitsCorrection& c)
{
    out << c.ids << c.loBorder << c.hiBorder << c.moment;
}

QByteArray encode(const PendingRecord& record)
{
    // Built in memory first, because the frame needs the length and checksum before the bytes.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << quint8(record.index() + 1);
    std::visit([&out](const auto& r) { put(out, r); }, record);
    return bytes;
}

qint32 int32(QDataStream& in)
{
    qint32 v = 0;
    in >> v;
    return v;
}

Tightening getTightening(QDataStream& in)
{
    Tightening t;
    QByteArray trace;
    in >> t.id >> t.moment >> t.stationHost >> t.stationName >> t.sensorSerial >> t.nominal >> t.decPoint >>
        t.edizmNm;
    t.threadDir = int32(in);
    in >> t.peakText >> t.peakValue >> t.loBorder >> t.hiBorder >> t.fxBorder >> t.fxPause;
    // Clamped to 0..3 before the cast, so a stored 7 becomes 3 rather than a value outside that
    // range.
    t.verdict = Tightening::Verdict(qBound(0, int32(in), 3));
    in >> trace;
    t.trace = expandTrace(trace);
    return t;
}

WrenchCheckRecord getCheck(QDataStream& in)
{
    WrenchCheckRecord c;
    in >> c.id >> c.moment >> c.stationHost >> c.stationName >> c.operatorName >> c.toolSerial >>
        c.toolType >> c.toolClass >> c.toolModel >> c.rangeMin >> c.rangeMax >> c.unitNm;
    c.direction = int32(in);
    in >> c.sensorSerial >> c.sensorNominal >> c.passed >> c.due;
    c.dueCycles = int32(in);
    const qint32 readings = int32(in);
    // A negative count reads nothing, and a count too large for the data ends at the first failed
    // read instead of running on.
    for (qint32 i = 0; i < readings && in.status() == QDataStream::Ok; ++i) {
        WrenchReading r;
        r.point = int32(in);
        r.reading = int32(in);
        in >> r.target >> r.value >> r.deviation >> r.permissible >> r.passed >> r.superseded >> r.reason;
        c.readings.append(r);
    }
    in >> c.certificate;
    return c;
}

LimitsCorrection getCorrection(QDataStream& in)
{
    LimitsCorrection c;
    in >> c.ids >> c.loBorder >> c.hiBorder >> c.moment;
    return c;
}

// Gives nullopt for an unknown kind, for data that ends early, and for bytes left over after the
// last field, since a record with more fields than expected was written in another layout.
std::optional<PendingRecord> decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint8 kind = 0;
    in >> kind;
    try {
        std::optional<PendingRecord> record;
        switch (Kind(kind)) {
        case Kind::Tightening:
            record = getTightening(in);
            break;
        case Kind::WrenchCheck:
            record = getCheck(in);
            break;
        case Kind::LimitsCorrection:
            record = getCorrection(in);
            break;
        }
        if (in.status() != QDataStream::Ok || !in.atEnd())
            return std::nullopt;
        return record;
    } catch (const std::exception&) {
        return std::nullopt; // a trace that does not expand
    }
}

bool writeFrame(QIODevice& file, const QByteArray& bytes)
{
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    // The frame head is six bytes, four of length and two of checksum, so a 300-byte record takes
    // 306 bytes in the file.
    out << quint32(bytes.size()) << qChecksum(bytes);
    return out.status() == QDataStream::Ok && file.write(bytes) == bytes.size();
}

// The next whole record's bytes; nullopt at the end or at a torn or damaged record.
std::optional<QByteArray> readFrame(QIODevice& file)
{
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 size = 0;
    quint16 checksum = 0;
    in >> size >> checksum;
    // The length is compared with what is left in the file before reading, so a garbled one cannot
    // ask for a huge buffer.
    if (in.status() != QDataStream::Ok || size > file.bytesAvailable())
        return std::nullopt;
    const QByteArray bytes = file.read(size);
    if (bytes.size() != qsizetype(size) || qChecksum(bytes) != checksum)
        return std::nullopt;
    return bytes;
}

} // namespace

SpillFile::SpillFile(const QString& fileName) : m_fileName(fileName) {}

void SpillFile::clear()
{
    QFile::remove(m_fileName);
    m_count = 0;
    m_readAt = 0;
}

void SpillFile::load()
{
    m_count = 0;
    m_readAt = 0;
    QFile file(m_fileName);
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return;
    if (file.size() == 0) {
        // Killed before its first record was written.
        file.close();
        clear();
        return;
    }
    if (file.read(kHeader.size()) != kHeader) {
        // Not a file this program wrote: kept beside for whoever can read it, and a new one started.
        file.close();
        const QString aside = m_fileName + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        qCWarning(lcSpill).noquote() << m_fileName << "is not a file of unsaved results; moved to" << aside;
        QFile::rename(m_fileName, aside);
        return;
    }
    // Follows the end of the last whole frame, since a failed read leaves the position past it.
    // With the 24-byte header and records of 100 and 200 bytes it ends at 24 + 106 + 206 = 336,
    // and a 350-byte file is cut to that.
    qint64 end = file.pos();
    while (readFrame(file)) {
        ++m_count;
        end = file.pos();
    }
    if (end < file.size()) {
        qCWarning(lcSpill).noquote() << m_fileName << "ends in a torn record, cut off after" << m_count
                                     << "whole ones";
        file.resize(end);
    }
    m_readAt = kHeader.size();
    if (m_count == 0) {
        file.close();
        clear();
    }
}

bool SpillFile::append(const PendingRecord& record)
{
    QFile file(m_fileName);
    // Unbuffered: a full disk fails this write, not a flush nobody looks at.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    const bool fresh = m_count == 0;
    // With no records left to take, leftover bytes, such as a file clear() could not remove, must
    // not precede the new header.
    if (fresh && before > 0 && !file.resize(0))
        return false;
    if ((fresh && file.write(kHeader) != kHeader.size()) || !writeFrame(file, encode(record))) {
        // Takes back a half-written frame, so that the next append does not land behind a torn
        // one.
        file.resize(fresh ? 0 : before);
        if (fresh) {
            file.close();
            clear();
        }
        return false;
    }
    if (fresh)
        m_readAt = kHeader.size();
    ++m_count;
    return true;
}

// Progress is kept in m_readAt only, not in the file. If the program stops before the last record
// is taken, the next load() starts at the front and returns the taken ones again, so storing a
// record twice has to be harmless.
QList<PendingRecord> SpillFile::take(qsizetype n)
{
    QList<PendingRecord> taken;
    QFile file(m_fileName);
    if (m_count == 0 || !file.open(QIODevice::ReadOnly) || !file.seek(m_readAt)) {
        if (m_count > 0)
            qCWarning(lcSpill).noquote()
                << m_fileName << "cannot be read;" << m_count << "unsaved records lost";
        clear();
        return taken;
    }
    while (m_count > 0 && taken.size() < n) {
        const std::optional<QByteArray> bytes = readFrame(file);
        if (!bytes) {
            qCWarning(lcSpill).noquote()
                << m_fileName << "was changed from outside;" << m_count << "unsaved records lost";
            m_count = 0;
            break;
        }
        // Moved on before decoding, so an unreadable record is passed once and not met again. It
        // does not count towards n.
        --m_count;
        m_readAt = file.pos();
        if (std::optional<PendingRecord> record = decode(*bytes))
            taken.append(std::move(*record));
        else
            qCWarning(lcSpill).noquote()
                << m_fileName << "holds a record this program cannot read; it is left out";
    }
    if (m_count == 0) {
        // Closed before removal, because Windows does not delete a file that is still open.
        file.close();
        clear();
    }
    return taken;
}

bool SpillFile::keep(const QList<PendingRecord>& before, const QList<PendingRecord>& after)
{
    if (before.isEmpty() && after.isEmpty() && m_count == 0) {
        clear();
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so each
    // early return below leaves the old file untouched.
    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(kHeader) != kHeader.size())
        return false;
    for (const PendingRecord& r : before)
        if (!writeFrame(out, encode(r)))
            return false;
    if (m_count > 0) {
        // The records not taken yet, as they are.
        QFile rest(m_fileName);
        if (!rest.open(QIODevice::ReadOnly) || !rest.seek(m_readAt))
            return false;
        while (!rest.atEnd()) {
            // Copied as raw bytes in pieces of up to 1 MiB, so records this program cannot decode
            // are carried over too. The block closes the old file before commit() replaces it.
            const QByteArray chunk = rest.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
    }
    for (const PendingRecord& r : after)
        if (!writeFrame(out, encode(r)))
            return false;
    if (!out.commit())
        return false;
    // Only the untaken records were copied, so with 5 before, 10 untaken and 2 after the count
    // becomes 17 and reading restarts right behind the header.
    m_count += before.size() + after.size();
    m_readAt = kHeader.size();
    return true;
}
