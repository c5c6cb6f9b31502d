#include "app/Main.h"

#include "link/Data.h"
#include "station/FrameTst.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/Logging.h"
#include "common/NumberText.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

const QString kTitle = QStringLiteral(" ЗЕТРА (USB) - Контроль нагрузки");
const QString kSection = QStringLiteral("MainForm");
const QString kDisconnected = QStringLiteral(" Датчик отключен...");
const QString kHandshakeFailed = QStringLiteral(" Не удалось войти в диалоговый режим устройства: <%1>");
const QString kNominalFailed = QStringLiteral(" Ошибка запроса номинала датчика.");
const QString kPointFailed = QStringLiteral(" Ошибка запроса положения десятичной точки.");

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 570;
constexpr int kStatusBarHeight = 23;
constexpr int kPanelWidths[3] = {150, 700, 50};

} // namespace

TFormMain::TFormMain(TDM& dm, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), FrmTst1(new TFrmTst(dm, prompts, this)), TimerCheck(new QTimer(this)), m_dm(dm),
      m_prompts(prompts)
{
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
    bar->setFixedHeight(kStatusBarHeight);
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPixelSize(21);
    bar->setFont(barFont);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFixedWidth(kPanelWidths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_panels[i]);
    }
    setStatusBar(bar);

    resize(kClientWidth, kClientHeight);

    connect(FrmTst1, &TFrmTst::ShowNominalRequested, this, &TFormMain::ShowNominal);
    connect(FrmTst1, &TFrmTst::LoadedNoteChanged, m_panels[2], &QLabel::setText);

    TimerCheck->setInterval(1000);
    connect(TimerCheck, &QTimer::timeout, this, &TFormMain::guardedTick);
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

void TFormMain::guardedTick()
{
    guarded(m_prompts, [this] { TimerCheckTimer(); });
}

void TFormMain::setState(const QString& text)
{
    if (m_panels[1]->text() != text)
        qCInfo(lcApp) << "connection state:" << (text.isEmpty() ? QStringLiteral("running") : text.trimmed());
    m_panels[1]->setText(text);
}

void TFormMain::FormShow()
{
    IniFile& ini = *m_dm.Ini;
    const int top = ini.readInteger(kSection, QStringLiteral("Top"), 150);
    move(x(), top);
    const int left = ini.readInteger(kSection, QStringLiteral("Left"), 150);
    move(left, y());
    const int height = ini.readInteger(kSection, QStringLiteral("Height"), kClientHeight);
    resize(width(), height);
    const int width = ini.readInteger(kSection, QStringLiteral("Width"), kClientWidth);
    resize(width, this->height());

    FrmTst1->PInit();
    FrmTst1->PStop();

    m_panels[0]->clear();
    setState(kDisconnected);

    // An error in the first tick must not keep the supervision from starting.
    guardedTick();
    TimerCheck->start();
}

void TFormMain::FormClose()
{
    IniFile& ini = *m_dm.Ini;
    guarded(m_prompts, [&] {
        ini.writeInteger(kSection, QStringLiteral("Top"), y());
        ini.writeInteger(kSection, QStringLiteral("Left"), x());
        ini.writeInteger(kSection, QStringLiteral("Height"), height());
        ini.writeInteger(kSection, QStringLiteral("Width"), width());
    });
    FrmTst1->PDone();
}

void TFormMain::TimerCheckTimer()
{
    TUSBXpress& usbx = *m_dm.USBX;
    if (usbx.IsOpen()) {
        try {
            // Only index 0 is asked, whichever device was opened.
            usbx.GetSerialNumber(0);
        } catch (const std::exception& e) {
            qCInfo(lcApp) << "sensor lost:" << errorText(e);
            FrmTst1->PStop();
            m_panels[0]->clear();
            setState(kDisconnected);
            usbx.Close();
        }
        return;
    }

    qint32 index = -1;
    if (!FindDevice(index)) {
        // A bridge this user may not open never qualifies: say so instead of the plain state, and take
        // the note back once it no longer holds. With the bridge closed the panel shows nothing else.
        const QString problem = usbx.AccessProblem();
        setState(problem.isEmpty() ? kDisconnected : problem);
        return;
    }
    qCInfo(lcApp) << "sensor found at index" << index;

    m_dm.OpenDevice(index);
    if (!usbx.IsOpen())
        return;

    if (!m_dm.DialogHandshake(0)) {
        setState(kHandshakeFailed.arg(index));
        return;
    }
    quint32 nominal = 0;
    if (!RequestNominal(nominal)) {
        setState(kNominalFailed);
        return;
    }
    quint32 point = 0;
    if (!RequestPoint(point)) {
        setState(kPointFailed);
        return;
    }

    qCInfo(lcApp) << "sensor set up: nominal" << nominal << "Nm, decimal point" << point;
    ShowNominal(nominal);
    FrmTst1->PStart(qint32(nominal), qint32(point));
    for (int i = 0; i < 3; ++i)
        m_dm.Send(CMD_DIALOG_MODE, 1);
    FrmTst1->bbSetZero->click();
}

bool TFormMain::FindDevice(qint32& index)
{
    TUSBXpress& usbx = *m_dm.USBX;
    const qint32 count = usbx.GetNumDevices();
    for (qint32 i = 0; i < count; ++i) {
        if (usbx.GetSerialNumber(i) > 0) {
            index = i;
            return true;
        }
    }
    return false;
}

bool TFormMain::RequestNominal(quint32& nominal)
{
    quint32 data = 0;
    if (m_dm.Request(CMD_GET_NOMINAL, data) != 0)
        return false;
    nominal = data;
    return true;
}

bool TFormMain::RequestPoint(quint32& point)
{
    quint32 data = 0;
    if (m_dm.Request(CMD_GET_POINT, data) != 0 || data >= 5)
        return false;
    point = data;
    return true;
}

void TFormMain::ShowNominal(quint32 nominal)
{
    setState(QString());
    if (FrmTst1->station().EdizmNm)
        m_panels[0]->setText(QStringLiteral("  ") + QString::number(nominal) + QStringLiteral(" Нм"));
    else
        m_panels[0]->setText(QStringLiteral("  ") + formatFixed(double(nominal) * double(FrmTst1->station().EdizmFactor), 2) +
                             QStringLiteral(" кгсм"));
}
