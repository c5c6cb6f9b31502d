// The journal file reader, Station::loadJournal, as the operator reaches it: the load button of a
// station on the simulated bus, with the input as the chosen file. Runs under a comma and a full-stop
// number format, since files travel between machines.
//
// Properties: a load either succeeds or ends in one of the program's own errors (what the error box
// shows), never in anything else. A successful load enters the read-only view with rows that are lines
// of the file; a file that fails leaves the live rows, limits, unit and nominal as they were. Whatever
// happened, clearing the journal leaves the view with the station editable again
// (and, when the view had been entered, with the limits, unit and nominal from before the load), and a
// good journal file then loads with exactly its rows: the station stays usable.

#include "common/Clock.h"
#include "common/Errors.h"
#include "common/NumberText.h"
#include "fuzz/FuzzSupport.h"
#include "link/Data.h"
#include "link/sim/SimBridge.h"
#include "station/FrameTst.h"
#include "tests/support/LocaleScope.h"
#include "tests/support/RecordingServer.h"
#include "tests/support/ScriptedPrompts.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <memory>
#include <typeinfo>

namespace {

// Numbers without decimals read alike under every number format.
const QByteArray kGoodJournal = "EDZM1\r\n2024-05-17 14:03:09\r\n1\r\n20\r\n40\r\n2\r\n30\r\n31\r\n";

// A station as the main window sets it up, kept for the whole run: a station that survives one file
// must take the next.
struct Rig
{
    ManualClock clock;
    SimBridge bridge{clock};
    ScriptedPrompts prompts;
    TDM dm{bridge, prompts, clock, fuzz::workDir().filePath(QStringLiteral("zetra.ini"))};
    std::unique_ptr<TFrmTst> st;

    Rig()
    {
        st = std::make_unique<TFrmTst>(dm, prompts, nullptr, std::make_unique<RecordingServer>());
        st->PInit();
        st->PStop();
    }
};

Rig* rig = nullptr;

QStringList values(const TFrmTst& st)
{
    QStringList out;
    for (const auto& r : st.station().journal().rows())
        out << r.value;
    return out;
}

// The lines of a file as the reader hands them out: each ended by CR LF, LF or CR alone.
QSet<QString> linesOf(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QSet<QString> lines;
    for (const QByteArray& line : bytes.split('\n'))
        lines.insert(QString::fromUtf8(line));
    return lines;
}

// Loads through the button's handler; true when it succeeded, false for one of the program's errors.
bool load(TFrmTst& st, ScriptedPrompts& prompts, const QString& fileName)
{
    prompts.shown.clear();
    prompts.answers = {fileName};
    try {
        st.sbReportLoadClick();
    } catch (const ZetraError& e) {
        FUZZ_CHECK(!e.text().isEmpty(), "an error without a message");
        return false;
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, "the load ended in %s: %s", typeid(e).name(), e.what());
    }
    // The message may go on to name the limits the load held to their range.
    const QString loaded = QStringLiteral("Данные журнала загружены из файла: ") + fileName;
    const QStringList texts = prompts.texts();
    FUZZ_CHECK(texts.size() == 1 && (texts[0] == loaded || texts[0].startsWith(loaded + u'\n')),
               "no success message after a load");
    return true;
}

void checkEditable(const TFrmTst& st)
{
    FUZZ_CHECK(!st.station().JournalLoaded, "still in the loaded-journal view after clearing");
    FUZZ_CHECK(st.station().journal().size() == 0, "%d rows after clearing", st.station().journal().size());
    FUZZ_CHECK(st.edLoBorder->isEnabled() && st.edHiBorder->isEnabled() && st.edFxPause->isEnabled() &&
                   st.gbEdizm->isEnabled() && st.sbDeleteLast->isEnabled(),
               "controls still locked after clearing");
}

void loadOnce(Rig& s, const QByteArray& bytes, const QString& fileName)
{
    TFrmTst& st = *s.st;
    // The same starting point for every input: an empty journal in Nm with the usual limits.
    st.sbClearAll->click();
    st.rbNm->setChecked(true);
    st.edLoBorder->setText(QStringLiteral("20"));
    st.edHiBorder->setText(QStringLiteral("40"));
    st.edFxBorder->setText(QStringLiteral("5"));
    st.station().NominalEdizm = 0;
    const QString lo = st.edLoBorder->text();
    const QString hi = st.edHiBorder->text();
    const QString threshold = st.edFxBorder->text();

    fuzz::writeFile(fileName, bytes);
    const bool loaded = load(st, s.prompts, fileName);
    const bool entered = st.station().JournalLoaded;
    // A load may fail after the view was entered only in the statistics (a row that is not a number).
    FUZZ_CHECK(!loaded || entered, "a load that succeeded did not enter the view");
    if (!entered) {
        // A file that fails changes nothing of the live station.
        FUZZ_CHECK(st.station().journal().isEmpty(), "rows left by a failed load");
        FUZZ_CHECK(st.edLoBorder->text() == lo && st.edHiBorder->text() == hi &&
                       st.edFxBorder->text() == threshold,
                   "limits \"%s\" \"%s\" after a failed load", qPrintable(st.edLoBorder->text()),
                   qPrintable(st.edHiBorder->text()));
        FUZZ_CHECK(st.rbNm->isChecked() && st.station().EdizmNm && st.station().NominalEdizm == 0,
                   "unit or nominal changed by a failed load");
    }
    if (entered) {
        const QSet<QString> lines = linesOf(bytes);
        for (const QString& v : values(st))
            FUZZ_CHECK(lines.contains(v), "row \"%s\" is no line of the file", qPrintable(v));
        // A limit is a line of the file, or an end of the unit's range that replaced one beyond it.
        const double largest = Station::largestTorque(st.station().EdizmNm);
        const auto fromFile = [&](const QString& limit) {
            return lines.contains(limit) || limit == formatGeneral(largest) ||
                   limit == formatGeneral(-largest);
        };
        FUZZ_CHECK(fromFile(st.edLoBorder->text()) && fromFile(st.edHiBorder->text()),
                   "limits that are no lines of the file");
        FUZZ_CHECK(!st.sbDeleteLast->isEnabled() && !st.edLoBorder->isEnabled(), "the view is not read-only");
    }

    st.sbClearAll->click(); // the operator leaves whatever the load left
    checkEditable(st);
    if (entered) {
        FUZZ_CHECK(st.edLoBorder->text() == lo && st.edHiBorder->text() == hi,
                   "limits \"%s\" \"%s\" after leaving the view", qPrintable(st.edLoBorder->text()),
                   qPrintable(st.edHiBorder->text()));
        FUZZ_CHECK(st.rbNm->isChecked() && st.station().EdizmNm, "unit not restored after leaving the view");
        FUZZ_CHECK(st.station().NominalEdizm == 0, "nominal %g after leaving the view",
                   double(st.station().NominalEdizm));
    }
}

// A good file still loads, whatever came before.
void loadGood(Rig& s)
{
    TFrmTst& st = *s.st;
    const QString good = fuzz::workDir().filePath(QStringLiteral("good.torq"));
    fuzz::writeFile(good, kGoodJournal);
    FUZZ_CHECK(load(st, s.prompts, good), "a good journal did not load after this input");
    FUZZ_CHECK(st.station().JournalLoaded, "good journal not shown");
    FUZZ_CHECK(values(st) == (QStringList{QStringLiteral("30"), QStringLiteral("31")}),
               "good journal rows: %s", qPrintable(values(st).join(u'|')));
    st.sbClearAll->click();
    checkEditable(st);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication<QApplication>(argc, argv);
    rig = new Rig; // lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString fileName = fuzz::workDir().filePath(QStringLiteral("input.torq"));
    for (const auto& [name, locale] : separatorLocales()) {
        const LocaleScope scope(locale);
        loadOnce(*rig, bytes, fileName);
    }
    loadGood(*rig);
    return 0;
}
