// Writes the seed corpus of the fuzz targets from the program's own writers and the simulated
// sensor, so that every seed is a file or a byte stream the program really meets:
//   make_seeds <fuzz/corpus folder>
// Seeds found by fuzzing (crash inputs kept for regression) live beside these and are not touched.

#include "common/Clock.h"
#include "common/IniFile.h"
#include "link/SensorFrame.h"
#include "link/sim/SimSensor.h"
#include "station/core/JournalFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Set once by main before a seed function runs. Every write resolves its target folder against it,
// so a seed function called earlier would fill folders under the current directory instead.
QDir root;

// Puts one seed into the folder named after its fuzz target. A file of the same name is replaced,
// so a rerun refreshes the seeds. A failure ends the program with code 1, which is why no caller
// checks for one.
void write(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir dir(root.filePath(target));
    // Making the path "." creates the target folder itself with any missing parents, and succeeds
    // if it is already there. Without it the open below would fail on a fresh corpus.
    dir.mkpath(QStringLiteral("."));
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// The explicit length matters because a frame may hold zero bytes. The constructor copies them, so
// the result outlives the local array.
QByteArray frameBytes(const SensorFrame& f)
{
    const auto b = f.toBytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), SensorFrame::kSize);
}

// The stream a sensor sends for `ms` milliseconds after leaving dialog mode, with `load` in Nm.
QByteArray capture(std::function<double(qint64)> load, double packetsPerSecond, int ms,
                   const QByteArray& stray = {}, int strayAfterMs = 0)
{
    // Only the loop below moves this clock, one millisecond per pass, so the length of the capture
    // follows from ms and not from how fast the machine runs.
    ManualClock clock;
    SimSensor sensor(clock);
    sensor.setPacketsPerSecond(packetsPerSecond);
    sensor.setLoad(std::move(load));
    ByteQueue rx;
    // The request goes out three times before any simulated time passes. Whatever the sensor
    // queues in answer is not discarded: the first pass of the loop takes it along with the first
    // millisecond's bytes.
    const QByteArray leave = frameBytes(makeRequestFrame(CMD_DIALOG_MODE, 1));
    for (int i = 0; i < 3; ++i)
        sensor.hostWrites(reinterpret_cast<const quint8*>(leave.constData()), std::size_t(leave.size()), true,
                          rx);
    QByteArray out;
    for (int t = 0; t < ms; ++t) {
        // Injected once, before the clock moves on: with 40 the bytes go in after 40 full
        // milliseconds. strayAfterMs must be below ms, or the stray bytes are never used.
        if (!stray.isEmpty() && t == strayAfterMs)
            sensor.injectStreamBytes(stray);
        clock.advanceMs(1);
        sensor.produce(rx);
        // Sized to exactly what is queued, which may be nothing. The buffer can stay uninitialized
        // because take is asked for that same number of bytes.
        QByteArray chunk(qsizetype(rx.size()), Qt::Uninitialized);
        rx.take(reinterpret_cast<quint8*>(chunk.data()), rx.size());
        out += chunk;
    }
    return out;
}

void cutterSeeds()
{
    const QString t = QStringLiteral("fuzz_sample_cutter");
    // Switches, then four bytes that seed the arrival pattern, then the stream.
    const auto seed = [](quint8 switches, quint32 pattern, const QByteArray& stream) {
        QByteArray b;
        // The header is five bytes, with the pattern stored low byte first: 0x01020304 becomes 04
        // 03 02 01.
        b.append(char(switches));
        for (int i = 0; i < 4; ++i)
            b.append(char(pattern >> (8 * i)));
        return b + stream;
    };
    // The argument is in nanoseconds: 20 ms is 20,000,000, which gives 0.8 Nm.
    const auto ramp = [](qint64 ns) { return double(ns) / 1e9 * 40.0; }; // 40 Nm per second
    // The rate is about 15,152 packets a second, so 20 ms asks for roughly 303 packets. The other
    // captures use 2000 a second and run longer.
    write(t, QStringLiteral("ramp_line_rate"), seed(0x00, 0x01020304, capture(ramp, 500000.0 / 33.0, 20)));
    write(t, QStringLiteral("ramp_stray_bytes"),
          seed(0x04, 0x0badf00d, capture(ramp, 2000, 100, QByteArray::fromHex("0011fe"), 40)));
    // Raw -258 is FE FE on the wire: value bytes that look like markers.
    write(t, QStringLiteral("marker_lookalike_values"),
          seed(0x02, 0x00c0ffee, capture([](qint64) { return -2.58; }, 2000, 50)));
    // One capture serves both torn seeds: the first loses its leading byte, the second its last
    // two, so neither begins and ends on a packet boundary.
    QByteArray torn = capture(ramp, 2000, 60);
    write(t, QStringLiteral("starts_mid_packet"), seed(0x09, 0x12345678, torn.mid(1)));
    write(t, QStringLiteral("ends_mid_packet"), seed(0x0f, 0x87654321, torn.left(torn.size() - 2)));
}

// Each file is a setup byte followed by as many exchanges as that byte announces. The early seeds
// carry the reply bytes themselves; those with setup(true, ...) leave the answering to the
// simulated sensor.
void requestSeeds()
{
    const QString t = QStringLiteral("fuzz_request");
    // One exchange: kind (command index, 0x04 send only, 0x08 a command word of its own), data, clock
    // step in ms, sensor fault, then the chunks that arrive as the reply.
    const auto exchange = [](quint8 kind, quint32 data, quint8 stepMs, quint8 fault,
                             const QList<QByteArray>& chunks, quint16 ownCommand = 0) {
        // Without its own command word an exchange has eight fixed bytes: kind, four of data,
        // clock step, fault and chunk count. Each chunk then adds a length byte and its content.
        QByteArray b;
        b.append(char(kind));
        // The two extra bytes exist only when this bit is set, low byte first, so 0x1234 is stored
        // as 34 12. Every later field shifts by two with them.
        if (kind & 0x08) {
            b.append(char(ownCommand));
            b.append(char(ownCommand >> 8));
        }
        for (int i = 0; i < 4; ++i)
            b.append(char(data >> (8 * i)));
        b.append(char(stepMs));
        b.append(char(fault));
        // The chunk count and each chunk length get a single byte, so neither may exceed 255. An
        // empty chunk is just a zero length byte.
        b.append(char(chunks.size()));
        for (const QByteArray& c : chunks) {
            b.append(char(c.size()));
            b += c;
        }
        return b;
    };
    const auto setup = [](bool sensor, int exchanges) {
        // Bit 0 selects the simulated sensor and the bits above hold the count less one:
        // setup(true, 3) gives 1 | 2 << 1 = 5. The count must be at least 1 and match the
        // exchanges appended after it.
        return QByteArray(1, char((sensor ? 1 : 0) | (exchanges - 1) << 1));
    };
    const QByteArray nominal = frameBytes(makeReplyFrame(CMD_GET_NOMINAL, 50));
    SensorFrame badCrc = makeReplyFrame(CMD_GET_NOMINAL, 50);
    // An exclusive or with a nonzero value always changes the check, so this frame is wrong
    // whatever its correct check happens to be.
    badCrc.CRC ^= 0x0101;
    SensorFrame badCommand = makeReplyFrame(CMD_GET_NOMINAL, 50);
    // The command is altered first and the check computed afterwards. In the other order the frame
    // would fail on its check, and the seed would no longer be about the command.
    badCommand.Command |= kRequestBits;
    badCommand.CRC = FrameCRC(badCommand, 3);

    write(t, QStringLiteral("reply_whole"), setup(false, 1) + exchange(1, 0, 0, 0, {nominal}));
    // The empty chunk in the middle stands for a read that brings nothing while the reply is still
    // incomplete.
    write(t, QStringLiteral("reply_in_pieces"),
          setup(false, 1) + exchange(1, 0, 0, 0, {nominal.left(3), QByteArray(), nominal.mid(3)}));
    write(t, QStringLiteral("reply_and_a_byte_more"),
          setup(false, 1) + exchange(1, 0, 0, 0, {nominal, QByteArray(1, char(0))}));
    write(t, QStringLiteral("reply_short"), setup(false, 1) + exchange(1, 0, 0, 0, {nominal.left(7)}));
    write(t, QStringLiteral("reply_wrong_check"),
          setup(false, 1) + exchange(1, 0, 0, 0, {frameBytes(badCrc)}));
    write(t, QStringLiteral("reply_wrong_command"),
          setup(false, 1) + exchange(1, 0, 0, 0, {frameBytes(badCommand)}));
    write(t, QStringLiteral("dialog_point_nominal"),
          setup(false, 3) + exchange(0, 0, 0, 0, {frameBytes(makeReplyFrame(CMD_DIALOG_MODE, 0))}) +
              exchange(2, 0, 5, 0, {frameBytes(makeReplyFrame(CMD_GET_POINT, 2))}) +
              exchange(1, 0, 5, 0, {nominal}));
    // The sensor answers by itself; with faults; and after it was told to stream.
    write(t, QStringLiteral("sensor_handshake"),
          setup(true, 3) + exchange(0, 0, 0, 0, {}) + exchange(2, 0, 1, 0, {}) + exchange(1, 0, 1, 0, {}));
    write(t, QStringLiteral("sensor_faults"),
          setup(true, 4) + exchange(1, 0, 0, 2, {}) + exchange(1, 0, 0, 3, {}) + exchange(2, 0, 0, 6, {}) +
              exchange(1, 0, 0, 5, {"\xfe"}));
    // Kind 0x04 is command index 0, send only; with data 1 it is the request that capture also
    // sends three times to start the stream. The last exchange then asks for a reply 3 ms later.
    write(t, QStringLiteral("sensor_streaming"),
          setup(true, 4) + exchange(0x04, 1, 0, 0, {}) + exchange(0x04, 1, 0, 0, {}) +
              exchange(0x04, 1, 0, 0, {}) + exchange(1, 0, 3, 0, {}));
    // Command word and data are the same in the request and in the reply, so the two belong
    // together.
    write(t, QStringLiteral("own_command"),
          setup(false, 1) + exchange(0x08, 7, 0, 0, {frameBytes(makeReplyFrame(0x1234, 7))}, 0x1234));
}

void journalSeeds()
{
    const QString t = QStringLiteral("fuzz_journal_file");
    // A fixed time instead of the current one keeps the journal seeds identical from run to run.
    const QDateTime saved(QDate(2024, 5, 17), QTime(14, 3, 9));
    const JournalRows rows = {{QStringLiteral("1"), QStringLiteral("25,30")},
                              {QStringLiteral("2"), QStringLiteral("26,10")},
                              {QStringLiteral("3"), QStringLiteral("24,95")}};
    JournalRows pointRows = rows;
    for (auto& r : pointRows)
        r.value.replace(u',', u'.');
    write(t, QStringLiteral("nm_comma.torq"),
          journalFileBytes(true, saved, 100, QStringLiteral("20"), QStringLiteral("40"), rows));
    write(t, QStringLiteral("nm_point.torq"),
          journalFileBytes(true, saved, 100, QStringLiteral("20.5"), QStringLiteral("40"), pointRows));
    write(t, QStringLiteral("kgsm.torq"),
          journalFileBytes(false, saved, 10.2f, QStringLiteral("2,5"), QStringLiteral("4"), rows));
    // Lines ended by LF alone or CR alone, as other programs write them.
    QByteArray lfEnds =
        journalFileBytes(true, saved, 100, QStringLiteral("20.5"), QStringLiteral("40"), pointRows);
    write(t, QStringLiteral("lf_line_ends.torq"), lfEnds.replace("\r\n", "\n"));
    QByteArray crEnds =
        journalFileBytes(true, saved, 100, QStringLiteral("20.5"), QStringLiteral("40"), pointRows);
    // No LF is left in this file, so a reader that splits on LF alone would see one single line.
    write(t, QStringLiteral("cr_line_ends.torq"), crEnds.replace("\r\n", "\r"));
    write(t, QStringLiteral("empty.torq"),
          journalFileBytes(true, saved, 50, QStringLiteral("20"), QStringLiteral("40"), {}));
    // The older format has no unit line and is in Nm.
    QByteArray old = journalFileBytes(true, QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)), 50,
                                      QStringLiteral("20"), QStringLiteral("40"), pointRows);
    // Removes the first line together with its LF, which is the unit line.
    old.remove(0, old.indexOf('\n') + 1);
    write(t, QStringLiteral("older_format.torq"), old);
    QByteArray truncated =
        journalFileBytes(true, saved, 100, QStringLiteral("20"), QStringLiteral("40"), rows);
    // Cuts by byte count, without regard to where a line or value ends.
    truncated.chop(8);
    write(t, QStringLiteral("truncated.torq"), truncated);
    // A value line longer than any journal line may be: the reader must stop at it, not swallow it.
    write(t, QStringLiteral("line_too_long.torq"),
          journalFileBytes(true, saved, 100, QStringLiteral("20"), QStringLiteral("40"),
                           {{QStringLiteral("1"), QString(5000, u'7')}}));
}

void iniSeeds()
{
    const QString t = QStringLiteral("fuzz_ini_file");
    // The settings file is built here and only its bytes go to the corpus. The folder disappears
    // with its content when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zetra.ini"));
    {
        // What the program leaves after a session.
        IniFile ini(path);
        ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), 150);
        ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 150);
        ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 600);
        ini.writeInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 800);
        ini.writeFloat(QStringLiteral("PARAMS"), QStringLiteral("LoBorder"), 20.5);
        ini.writeFloat(QStringLiteral("PARAMS"), QStringLiteral("HiBorder"), 40);
        ini.writeFloat(QStringLiteral("PARAMS"), QStringLiteral("FxBorder"), 5.13);
        ini.writeInteger(QStringLiteral("PARAMS"), QStringLiteral("FxPause"), 1000);
        ini.writeBool(QStringLiteral("PARAMS"), QStringLiteral("EdizmNm"), true);
    }
    // Opened only after the block above has destroyed ini, so anything it holds back until then is
    // in the file.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray written = f.readAll();
    write(t, QStringLiteral("as_written.ini"), written);
    // Mixes what hand editing brings: blanks around the equals sign, a decimal comma, a word where
    // a number belongs, and both comment signs.
    write(t, QStringLiteral("windows_line_ends.ini"),
          "; edited by hand\r\n[MainForm]\r\nTop=100\r\nLeft = 20 "
          "\r\n\r\n[PARAMS]\r\nLoBorder=12,5\r\nHiBorder=40\r\n"
          "FxPause=abc\r\nEdizmNm=0\r\n# another comment\r\n");
    // This encoding has no constant in QStringConverter, so it is requested by name and depends on
    // the Qt build knowing it.
    QStringEncoder cp1251("windows-1251");
    const QByteArray legacy = cp1251.encode(QStringLiteral(
        "; Настройки программы\r\n[PARAMS]\r\nLoBorder=20\r\nHiBorder=40\r\nПримечание=стенд №2\r\n"));
    write(t, QStringLiteral("legacy_windows_1251.ini"), legacy);
    // Windows tools write UTF-16 with a byte order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray wide = utf16.encode(QStringLiteral(
        "; Настройки программы\r\n[MainForm]\r\nTop=100\r\n[PARAMS]\r\nLoBorder=20\r\nFxPause=700\r\n"));
    write(t, QStringLiteral("utf16_with_mark.ini"), wide);
    // One byte more makes the length odd, so the text ends in half a UTF-16 unit.
    write(t, QStringLiteral("utf16_broken_off.ini"), wide + 'x');
    // A settings file that other programs share: many sections before the program's own.
    QByteArray large;
    // The first arg fills both %1 and the second fills %2: pass 2 writes [Other2], Tool 2 and
    // Size=74.
    for (int i = 0; i < 120; ++i)
        large += QStringLiteral("[Other%1]\nPath=C:\\Program Files\\Tool %1\\data\nSize=%2\n\n")
                     .arg(i)
                     .arg(i * 37)
                     .toUtf8();
    write(t, QStringLiteral("large.ini"), large + written);
    // Covers section and key names that repeat in another case, an empty key, a header without its
    // bracket, a line without an equals sign, a padded header and a doubled equals sign.
    write(t, QStringLiteral("repeated_and_odd.ini"),
          "[params]\nfxpause=10\n[PARAMS]\nFxPause=20\n=orphan\n[unterminated\nLoBorder\n  [ PARAMS ]  "
          "\nHiBorder==5\n");
}

void templateSeeds(const QString& sourceDir)
{
    const QString t = QStringLiteral("fuzz_report_template");
    QFile stored(sourceDir + QStringLiteral("/resources/report/journal_report.xml"));
    if (!stored.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the report template\n");
        std::exit(1);
    }
    write(t, QStringLiteral("journal_report.xml"), stored.readAll());
    write(
        t, QStringLiteral("small.xml"),
        "<report name=\"R\"><page width=\"595\" height=\"842\" left=\"10\" top=\"10\" right=\"10\" "
        "bottom=\"10\"/>"
        "<band name=\"T\" kind=\"reportTitle\" top=\"0\" height=\"40\"><memo name=\"M\" left=\"10\" "
        "top=\"10\" "
        "width=\"100\" height=\"20\" text=\"[MY_CP]\" format=\"###.##\" decimalSeparator=\".\" frame=\"all\" "
        "align=\"center\"/></band><band name=\"D\" kind=\"masterData\" dataset=\"UDS\" top=\"50\" "
        "height=\"19\">"
        "<picture name=\"P\" left=\"0\" top=\"50\" width=\"10\" height=\"10\"/></band></report>");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    root = QDir(QString::fromLocal8Bit(argv[1]));
    cutterSeeds();
    requestSeeds();
    journalSeeds();
    iniSeeds();
    // The corpus folder is fuzz/corpus in the source tree; the template is two levels up.
    QDir source = root;
    // Works on a copy, so root stays as given: /src/fuzz/corpus becomes /src. cdUp needs an
    // existing folder to move to, and the seeds written before have created the path by now.
    source.cdUp();
    source.cdUp();
    templateSeeds(source.absolutePath());
    return 0;
}
