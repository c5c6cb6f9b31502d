#include "app/Main.h"

#include "app/WindowPlacement.h"
#include "common/ErrorReporter.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "link/Data.h"
#include "station/FrameTst.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

const QString kTitle = QStringLiteral(" ЗЕТРА (USB) - Контроль нагрузки");

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 570;
constexpr int kStatusBarHeight = 23;
constexpr int kPanelWidths[3] = {150, 700, 50};
constexpr int kPanelGap = 2;
// The smallest client area that still works: the column of controls and the journal beside it (401
// and 242 wide), down to the tolerance limits (391 high) above the status bar. A smaller window, from
// a file or the operator's mouse, would hide the readouts or leave nothing but the status bar.
constexpr int kMinClientWidth = 401 + 242;
constexpr int kMinClientHeight = 391 + kStatusBarHeight;

QSize usableMinimum(const QMainWindow& window)
{
    // The status bar's fixed panels may ask for more width than the columns.
    return QSize(kMinClientWidth, kMinClientHeight).expandedTo(window.minimumSizeHint());
}

} // namespace

TFormMain::TFormMain(TDM& dm, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), FrmTst1(new TFrmTst(dm, prompts, this)), TimerCheck(new QTimer(this)), m_dm(dm),
      m_prompts(prompts), m_errors(new ErrorReporter(prompts, this)), m_supervision(dm, *this),
      m_savePlacement(new QTimer(this))
{
    m_savePlacement->setSingleShot(true);
    m_savePlacement->setInterval(1000);
    connect(m_savePlacement, &QTimer::timeout, this, [this] {
        if (!m_closed)
            m_errors->run([this] { writePlacement(*m_dm.Ini, geometry()); });
    });
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kTitle);
    // System menu and close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    setCentralWidget(FrmTst1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPixelSize(21);
    bar->setFont(barFont);
    // The panels sit side by side with a two-pixel gap, as the parts of a native status bar do; the
    // last one takes what the others leave (fitStatusPanels).
    m_panelRow = new QWidget(bar);
    auto* row = new QHBoxLayout(m_panelRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPanelGap);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_panelRow);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 2)
            m_panels[i]->setFixedWidth(kPanelWidths[i]);
        row->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    m_panels[2]->setMinimumWidth(kPanelWidths[2]);
    m_panelRow->installEventFilter(this);
    // The state panel gives way in a narrower window too (fitStatusPanels), so the row asks only for
    // the nominal and two narrow panels: the panels' design widths must not set the window's minimum.
    m_panelRow->setMinimumWidth(kPanelWidths[0] + 2 * kPanelWidths[2] + 2 * kPanelGap);
    bar->addWidget(m_panelRow, 1);
    // Never lower than designed, but as tall as the 21-pixel text with its sunken frame needs: held to
    // the design height the bar cut the descenders off.
    bar->setFixedHeight(std::max(kStatusBarHeight, bar->sizeHint().height()));
    setStatusBar(bar);

    resize(kClientWidth, kClientHeight);
    setMinimumSize(usableMinimum(*this));

    connect(FrmTst1, &TFrmTst::ShowNominalRequested, this, &TFormMain::ShowNominal);
    // The mode stands beside the connection state, so the operator always sees which value is recorded.
    connect(&FrmTst1->station(), &Station::measureModeChanged, this, &TFormMain::showMiddlePanel);
    connect(&FrmTst1->station(), &Station::journalLockChanged, this, &TFormMain::showMiddlePanel);
    connect(FrmTst1, &TFrmTst::LoadedNoteChanged, this, [this](const QString& note) {
        m_panels[2]->setText(note);
        fitStatusPanels();
    });

    TimerCheck->setInterval(1000);
    connect(TimerCheck, &QTimer::timeout, this, &TFormMain::TimerCheckTimer);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TFormMain::FormShow()
{
    const QString problem = m_dm.Ini->problem();
    if (!problem.isEmpty())
        m_errors->report(problem);
    restorePlacement();

    FrmTst1->PInit();
    FrmTst1->PStop();
    m_supervision.start();

    TimerCheckTimer();
    TimerCheck->start();
}

void TFormMain::restorePlacement()
{
    // A placement from another screen layout, or a file that asks for an enormous window, must not
    // put the window out of reach or make Qt allocate a backing store the size of it. The frame is
    // kept on the screen as far as it is known yet.
    const StoredPlacement stored = readPlacement(*m_dm.Ini);
    const QScreen* target = QGuiApplication::screenAt(QPoint(stored.left, stored.top));
    if (!target)
        target = screen();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect available = target->availableGeometry().marginsRemoved(frame);
    // A screen smaller than the usable size gets the whole screen instead.
    const QSize minimum = usableMinimum(*this).boundedTo(available.size());
    setMinimumSize(minimum);
    setGeometry(fitOnScreen(stored, available, QSize(kClientWidth, kClientHeight), minimum));

    const QString problems = placementProblems(stored, minimum);
    if (!problems.isEmpty()) {
        const QRect shown = geometry();
        m_errors->report(QStringLiteral("Положение или размер окна в файле настроек \"%1\" (раздел MainForm) "
                                        "вне допустимых пределов: %2. Окно открыто на экране: %3 × %4 "
                                        "в точке %5, %6.")
                             .arg(QDir::toNativeSeparators(m_dm.Ini->fileName()), problems)
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(shown.left())
                             .arg(shown.top()));
    }
}

void TFormMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    savePlacementSoon();
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    savePlacementSoon();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panelRow && event->type() == QEvent::Resize)
        fitStatusPanels();
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::fitStatusPanels()
{
    // The loaded-journal note (" Загружен: 100 Нм") is wider than what the design widths leave it at
    // the design window width; the connection state, mostly empty while a journal is shown, gives way
    // so that the note reads whole.
    const int need = std::max(kPanelWidths[2], m_panels[2]->sizeHint().width());
    const int left = m_panelRow->width() - kPanelWidths[0] - need - 2 * kPanelGap;
    m_panels[1]->setFixedWidth(std::clamp(left, kPanelWidths[2], kPanelWidths[1]));
}

void TFormMain::savePlacementSoon()
{
    // Before the first show the window has not been placed from the file yet.
    if (m_shown && !m_closed)
        m_savePlacement->start();
}

void TFormMain::FormClose()
{
    // A close can arrive inside a request's wait, and again later: the settings are written once.
    if (m_closed)
        return;
    m_closed = true;
    m_savePlacement->stop();
    m_supervision.close();
    // The placement and the station's settings go to the file in one write.
    IniFile::Batch batch(*m_dm.Ini);
    guarded(m_prompts, [&] { writePlacement(*m_dm.Ini, geometry()); });
    FrmTst1->PDone();
    guarded(m_prompts, [&] { batch.commit(); });
}

void TFormMain::TimerCheckTimer()
{
    m_errors->run([this] { m_supervision.tick(); });
}

void TFormMain::ShowNominal(quint32 nominal)
{
    showState(QString());
    m_panels[0]->setText(
        Supervision::nominalText(nominal, FrmTst1->station().EdizmNm, FrmTst1->station().EdizmFactor));
}

void TFormMain::stopStation()
{
    FrmTst1->PStop();
}

void TFormMain::startStation(qint32 nominal, qint32 point)
{
    FrmTst1->PStart(nominal, point, m_supervision.sensorSerial());
}

void TFormMain::zeroSensor()
{
    // As after the operator's click on the zero button, a failed zero command is said at once.
    m_errors->runNow([this] { FrmTst1->control().zero(); });
}

void TFormMain::clearNominal()
{
    m_panels[0]->clear();
}

void TFormMain::showState(const QString& text)
{
    if (m_state != text)
        qCInfo(lcApp) << "connection state:" << (text.isEmpty() ? QStringLiteral("running") : text.trimmed());
    m_state = text;
    showMiddlePanel();
}

void TFormMain::showUpload(qint64 waiting, const QString& problem)
{
    m_upload = waiting > 0 ? QStringLiteral("Не отправлено на сервер: %1").arg(waiting) : QString();
    m_uploadProblem = waiting > 0 ? problem : QString();
    showMiddlePanel();
}

void TFormMain::showUnsaved(int count, const QString& reason)
{
    m_unsaved = count > 0 ? QStringLiteral("Не сохранено: %1").arg(count) : QString();
    m_unsavedReason = count > 0 ? reason : QString();
    showMiddlePanel();
}

void TFormMain::showMiddlePanel()
{
    // The results' notes, the unsaved first; they give way to the connection state, their tooltip says why.
    QStringList waiting;
    QStringList why;
    const auto wait = [&](const QString& note, const QString& reason) {
        if (note.isEmpty())
            return;
        waiting << note;
        if (!reason.isEmpty())
            why << reason;
    };
    wait(m_unsaved, m_unsavedReason);
    wait(m_upload, m_uploadProblem);
    m_panels[1]->setToolTip(why.join(u'\n'));
    QString text = m_state;
    const auto add = [&text](const QString& note) {
        if (!note.isEmpty())
            text = text.isEmpty() ? u' ' + note : text + QStringLiteral("  ·  ") + note;
    };
    if (text.isEmpty())
        for (const QString& note : waiting)
            add(note);
    add(FrmTst1->station().modeNote());
    // A journal on display takes no rows; the operator should not think the tightenings are lost.
    if (FrmTst1->station().JournalLoaded && FrmTst1->storesResults())
        add(QStringLiteral("Затяжки сохраняются в архив, не в показанный журнал"));
    m_panels[1]->setText(text);
}
