#include "app/Supervision.h"

#include "common/Errors.h"
#include "common/Logging.h"
#include "common/NumberText.h"
#include "link/Data.h"

const QString Supervision::kDisconnected = QStringLiteral(" Датчик отключен...");
const QString Supervision::kHandshakeFailed =
    QStringLiteral(" Не удалось войти в диалоговый режим устройства: <%1>");
const QString Supervision::kNominalFailed = QStringLiteral(" Ошибка запроса номинала датчика.");
const QString Supervision::kPointFailed = QStringLiteral(" Ошибка запроса положения десятичной точки.");

Supervision::Supervision(TDM& dm, Host& host) : m_dm(dm), m_host(host) {}

void Supervision::start()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Searching;
    m_host.clearNominal();
    m_host.showState(kDisconnected);
}

void Supervision::close()
{
    if (m_state != State::Closed)
        qCInfo(lcApp) << "supervision ends with the window";
    m_state = State::Closed;
}

void Supervision::tick()
{
    if (m_state == State::Closed)
        return;
    if (m_dm.USBX->IsOpen())
        probe();
    else
        setUp();
}

void Supervision::probe()
{
    TUSBXpress& usbx = *m_dm.USBX;
    try {
        // Only index 0 is asked, whichever device was opened.
        usbx.GetSerialNumber(0);
    } catch (const std::exception& e) {
        qCInfo(lcApp) << "sensor lost:" << errorText(e);
        m_state = State::Searching;
        m_host.stopStation();
        m_host.clearNominal();
        m_host.showState(kDisconnected);
        usbx.Close();
    }
}

void Supervision::fail(const QString& text)
{
    m_state = State::SetUpFailed;
    m_host.showState(text);
}

void Supervision::setUp()
{
    TUSBXpress& usbx = *m_dm.USBX;
    // Every exchange below may run the close of the window while it waits.
    const auto closed = [this] { return m_state == State::Closed; };

    qint32 index = -1;
    if (!FindDevice(index)) {
        // A bridge this user may not open never qualifies: say so instead of the plain state, and take
        // the note back once it no longer holds. With the bridge closed the panel shows nothing else.
        const QString problem = usbx.AccessProblem();
        m_host.showState(problem.isEmpty() ? kDisconnected : problem);
        return;
    }
    qCInfo(lcApp) << "sensor found at index" << index;

    m_dm.OpenDevice(index);
    if (closed() || !usbx.IsOpen())
        return;

    const bool handshake = m_dm.DialogHandshake(0);
    if (closed())
        return;
    if (!handshake)
        return fail(kHandshakeFailed.arg(index));

    quint32 nominal = 0;
    const bool nominalRead = RequestNominal(nominal);
    if (closed())
        return;
    if (!nominalRead)
        return fail(kNominalFailed);

    quint32 point = 0;
    const bool pointRead = RequestPoint(point);
    if (closed())
        return;
    if (!pointRead)
        return fail(kPointFailed);

    qCInfo(lcApp) << "sensor set up: nominal" << nominal << "Nm, decimal point" << point;
    m_state = State::Running;
    m_host.showNominal(nominal);
    m_host.startStation(qint32(nominal), qint32(point));
    for (int i = 0; i < 3; ++i) {
        m_dm.Send(CMD_DIALOG_MODE, 1);
        if (closed())
            return;
    }
    m_host.zeroSensor();
}

bool Supervision::FindDevice(qint32& index)
{
    TUSBXpress& usbx = *m_dm.USBX;
    const qint32 count = usbx.GetNumDevices();
    for (qint32 i = 0; i < count; ++i) {
        const qint32 serial = usbx.GetSerialNumber(i);
        if (serial > 0) {
            index = i;
            m_serial = serial;
            return true;
        }
    }
    return false;
}

bool Supervision::RequestNominal(quint32& nominal)
{
    quint32 data = 0;
    // The station works with the nominal as a signed number: like a decimal point it cannot show, a
    // reply that is not a positive signed value fails the request.
    if (m_dm.Request(CMD_GET_NOMINAL, data) != TDM::ReplyOk || qint32(data) <= 0)
        return false;
    nominal = data;
    return true;
}

bool Supervision::RequestPoint(quint32& point)
{
    quint32 data = 0;
    if (m_dm.Request(CMD_GET_POINT, data) != TDM::ReplyOk || data >= 5)
        return false;
    point = data;
    return true;
}

QString Supervision::nominalText(quint32 nominal, bool newtonMetres, float factor)
{
    if (newtonMetres)
        return QStringLiteral("  ") + QString::number(nominal) + QStringLiteral(" Нм");
    return QStringLiteral("  ") + formatFixed(double(nominal) * double(factor), 2) + QStringLiteral(" кгсм");
}
