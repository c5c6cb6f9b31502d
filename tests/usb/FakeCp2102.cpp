#include "tests/usb/FakeCp2102.h"

#include "link/sim/SimSensor.h"
#include "tests/support/AccessChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <linux/capability.h>
#include <linux/usbdevice_fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <umockdev.h>
#include <unistd.h>

namespace {

constexpr quint8 kEndpointIn = 0x81;
constexpr quint8 kEndpointOut = 0x01;
constexpr quint32 kSensorBaud = 500000;
constexpr quint16 kSensorLine = 0x0820;

// Device, configuration, interface and the two bulk endpoints of a CP2102.
QByteArray descriptorsOf(quint16 vendorId, quint16 productId, bool hasSerial)
{
    // clang-format off
    const quint8 device[] = {
        18, 1, 0x00, 0x02,                          // USB 2.0
        0, 0, 0, 64,                                // class in the interface; 64-byte control pipe
        quint8(vendorId), quint8(vendorId >> 8), quint8(productId), quint8(productId >> 8),
        0x00, 0x01,                                 // release 1.00
        1, 2, quint8(hasSerial ? 3 : 0),            // manufacturer, product, serial-number strings
        1,                                          // one configuration
    };
    const quint8 config[] = {
        9, 2, 32, 0, 1, 1, 0, 0x80, 50,             // configuration: one interface, bus powered
        9, 4, 0, 0, 2, 0xFF, 0, 0, 2,               // interface 0: two endpoints, vendor class
        7, 5, kEndpointIn, 2, 64, 0, 0,             // bulk in, 64-byte packets
        7, 5, kEndpointOut, 2, 64, 0, 0,            // bulk out
    };
    // clang-format on
    QByteArray out(reinterpret_cast<const char*>(device), sizeof device);
    out.append(reinterpret_cast<const char*>(config), sizeof config);
    return out;
}

QByteArray utf16Descriptor(const QByteArray& ascii)
{
    QByteArray out;
    out.append(char(2 + 2 * ascii.size()));
    out.append(char(3));
    for (const char c : ascii) {
        out.append(c);
        out.append(char(0));
    }
    return out;
}

void complete(UMockdevIoctlClient* client, long result, int error = 0)
{
    umockdev_ioctl_client_complete(client, result, error);
}

UMockdevIoctlData* resolve(UMockdevIoctlData* data, std::size_t offset, std::size_t length)
{
    GError* error = nullptr;
    UMockdevIoctlData* out = umockdev_ioctl_data_resolve(data, offset, length, &error);
    if (error)
        g_error_free(error);
    return out;
}

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer chip)
{
    auto* attachment = static_cast<std::pair<FakeCp2102*, int>*>(chip);
    return attachment->first->handleIoctl(client, attachment->second);
}

} // namespace

// ---- FakeCp2102

FakeCp2102::FakeCp2102(QByteArray serialNumber, int portNumber, quint16 product)
    : serial(std::move(serialNumber)), port(portNumber), productId(product)
{}

FakeCp2102::~FakeCp2102()
{
    const std::lock_guard lock(m_mutex);
    dropClients();
}

QList<FakeCp2102::VendorRequest> FakeCp2102::vendorRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<FakeCp2102::VendorRequest> FakeCp2102::vendorRequests(quint8 request) const
{
    const std::lock_guard lock(m_mutex);
    QList<VendorRequest> out;
    for (const VendorRequest& r : m_requests)
        if (r.request == request)
            out << r;
    return out;
}

void FakeCp2102::clearRequests()
{
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool FakeCp2102::enabled() const
{
    const std::lock_guard lock(m_mutex);
    return m_enabled;
}

quint32 FakeCp2102::baud() const
{
    const std::lock_guard lock(m_mutex);
    return m_baud;
}

quint16 FakeCp2102::lineControl() const
{
    const std::lock_guard lock(m_mutex);
    return m_line;
}

bool FakeCp2102::rts() const
{
    const std::lock_guard lock(m_mutex);
    return m_rts;
}

bool FakeCp2102::dtr() const
{
    const std::lock_guard lock(m_mutex);
    return m_dtr;
}

QByteArray FakeCp2102::flowBlock() const
{
    const std::lock_guard lock(m_mutex);
    return m_flow;
}

bool FakeCp2102::claimed() const
{
    const std::lock_guard lock(m_mutex);
    return m_claimedBy != nullptr;
}

bool FakeCp2102::kernelDriverBound() const
{
    const std::lock_guard lock(m_mutex);
    return m_driverBound;
}

QByteArray FakeCp2102::written() const
{
    const std::lock_guard lock(m_mutex);
    return m_written;
}

std::size_t FakeCp2102::waitingForHost() const
{
    const std::lock_guard lock(m_mutex);
    return m_toHost.size();
}

void FakeCp2102::send(const QByteArray& bytes, int afterMs)
{
    const std::lock_guard lock(m_mutex);
    if (afterMs <= 0)
        m_toHost.append(reinterpret_cast<const quint8*>(bytes.constData()), std::size_t(bytes.size()));
    else
        m_scheduled.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs), bytes});
}

void FakeCp2102::setHeldElsewhere(bool held)
{
    const std::lock_guard lock(m_mutex);
    m_heldElsewhere = held;
}

void FakeCp2102::setWriteLimit(int bytes)
{
    const std::lock_guard lock(m_mutex);
    m_writeLimit = bytes;
}

void FakeCp2102::refuse(quint8 request)
{
    const std::lock_guard lock(m_mutex);
    m_refused.insert(request);
}

void FakeCp2102::attachSensor(std::shared_ptr<SimSensor> sensor)
{
    const std::lock_guard lock(m_mutex);
    m_sensor = std::move(sensor);
}

void FakeCp2102::withSensor(const std::function<void(SimSensor&)>& f)
{
    const std::lock_guard lock(m_mutex);
    if (m_sensor)
        f(*m_sensor);
}

void FakeCp2102::plugged(int generation)
{
    const std::lock_guard lock(m_mutex);
    m_generation = generation;
    m_gone = false;
    m_driverBound = true;
    m_enabled = false;
    m_baud = 9600;
    m_line = 0x0800;
    m_rts = m_dtr = false;
    m_toHost.clear();
    if (m_sensor)
        m_sensor->powerUp();
}

void FakeCp2102::unplugged()
{
    const std::lock_guard lock(m_mutex);
    m_gone = true;
    m_claimedBy = nullptr;
    // As the kernel does: transfers in flight end with "shut down", and the host may still reap them.
    for (auto& [client, c] : m_clients) {
        for (std::vector<Urb>* list : {&c.pendingIn, &c.pendingOut}) {
            for (Urb& u : *list) {
                reinterpret_cast<usbdevfs_urb*>(u.urb->data)->status = -ESHUTDOWN;
                c.completed.push_back(u);
            }
            list->clear();
        }
    }
}

void FakeCp2102::release(Urb& urb)
{
    if (urb.urb)
        g_object_unref(urb.urb);
    if (urb.buffer)
        g_object_unref(urb.buffer);
    urb.urb = urb.buffer = nullptr;
}

void FakeCp2102::forget(UMockdevIoctlClient* client, Client& c)
{
    for (std::vector<Urb>* list : {&c.pendingIn, &c.pendingOut})
        for (Urb& u : *list)
            release(u);
    for (Urb& u : c.completed)
        release(u);
    g_object_unref(client);
}

void FakeCp2102::dropClients()
{
    for (auto& [client, c] : m_clients)
        forget(client, c);
    m_clients.clear();
}

FakeCp2102::Client& FakeCp2102::clientOf(UMockdevIoctlClient* client)
{
    // A closed file's transfers are gone with it; its entry (and the reference that keeps its address
    // from being reused) can go as well.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->first != client && !umockdev_ioctl_client_get_connected(it->first)) {
            forget(it->first, it->second);
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
    auto it = m_clients.find(client);
    if (it == m_clients.end()) {
        g_object_ref(client);
        it = m_clients.emplace(client, Client{}).first;
    }
    return it->second;
}

bool FakeCp2102::handleIoctl(UMockdevIoctlClient* client, int generation)
{
    const std::lock_guard lock(m_mutex);
    const gulong request = umockdev_ioctl_client_get_request(client);
    if (m_gone || generation != m_generation) {
        // What was in flight when the chip went can still be reaped; nothing else works.
        const auto it = m_clients.find(client);
        const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
        if (reap && it != m_clients.end() && !it->second.completed.empty())
            this->reap(it->second, client);
        else
            complete(client, -1, ENODEV);
        return true;
    }
    Client& c = clientOf(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);

    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* caps = resolve(arg, 0, sizeof(quint32));
        *reinterpret_cast<quint32*>(caps->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
        g_object_unref(caps);
        complete(client, 0);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE: {
        UMockdevIoctlData* number = resolve(arg, 0, sizeof(unsigned));
        const unsigned interface = *reinterpret_cast<unsigned*>(number->data);
        g_object_unref(number);
        const int error = claim(client, interface, false);
        complete(client, error ? -1 : 0, error);
        return true;
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        UMockdevIoctlData* dc = resolve(arg, 0, sizeof(usbdevfs_disconnect_claim));
        const unsigned interface = reinterpret_cast<usbdevfs_disconnect_claim*>(dc->data)->interface;
        g_object_unref(dc);
        const int error = claim(client, interface, true);
        complete(client, error ? -1 : 0, error);
        return true;
    }
    case USBDEVFS_RELEASEINTERFACE: {
        const bool mine = m_claimedBy == client;
        if (mine)
            m_claimedBy = nullptr;
        complete(client, mine ? 0 : -1, mine ? 0 : EINVAL);
        return true;
    }
    case USBDEVFS_GETDRIVER: {
        if (!m_driverBound) {
            complete(client, -1, ENODATA);
            return true;
        }
        UMockdevIoctlData* gd = resolve(arg, 0, sizeof(usbdevfs_getdriver));
        std::strcpy(reinterpret_cast<usbdevfs_getdriver*>(gd->data)->driver, "cp210x");
        g_object_unref(gd);
        complete(client, 0);
        return true;
    }
    case USBDEVFS_IOCTL: {
        UMockdevIoctlData* io = resolve(arg, 0, sizeof(usbdevfs_ioctl));
        const int code = reinterpret_cast<usbdevfs_ioctl*>(io->data)->ioctl_code;
        g_object_unref(io);
        if (code == int(USBDEVFS_CONNECT) && !m_claimedBy)
            m_driverBound = true;
        else if (code == int(USBDEVFS_DISCONNECT))
            m_driverBound = false;
        complete(client, 0);
        return true;
    }
    case USBDEVFS_SUBMITURB:
        submit(c, client);
        return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(c, client);
        return true;
    case USBDEVFS_DISCARDURB:
        discard(c, client);
        return true;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESET:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_SETCONFIGURATION:
        complete(client, 0);
        return true;
    default:
        complete(client, -1, ENOTTY);
        return true;
    }
}

int FakeCp2102::claim(UMockdevIoctlClient* client, unsigned interface, bool detachDriver)
{
    if (interface != 0)
        return EINVAL;
    if (m_claimedBy == client)
        return 0;
    if (m_heldElsewhere || m_claimedBy)
        return EBUSY;
    if (m_driverBound && !detachDriver)
        return EBUSY;
    m_driverBound = false;
    m_claimedBy = client;
    return 0;
}

void FakeCp2102::submit(Client& c, UMockdevIoctlClient* client)
{
    UMockdevIoctlData* urbData = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb));
    if (!urbData) {
        complete(client, -1, EFAULT);
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    Urb u{urbData->client_addr, urbData, nullptr, 0};
    if (urb->buffer_length > 0)
        u.buffer = resolve(urbData, offsetof(usbdevfs_urb, buffer), std::size_t(urb->buffer_length));
    urb->status = 0;
    urb->actual_length = 0;

    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && u.buffer && urb->buffer_length >= 8) {
        int length = urb->buffer_length - 8;
        if (control(u.buffer->data, u.buffer->data + 8, length))
            urb->actual_length = length;
        else
            urb->status = -EPIPE;
        c.completed.push_back(u);
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kEndpointOut) {
        const int n = urb->buffer_length;
        const int take = m_writeLimit < 0 ? n : std::min(n, m_writeLimit);
        takeBulkOut(u.buffer ? u.buffer->data : nullptr, take);
        if (m_writeLimit >= 0)
            m_writeLimit -= take;
        urb->actual_length = take;
        if (take == n) {
            c.completed.push_back(u);
        } else {
            // The rest waits for room that never comes, until the host gives up and discards it.
            u.accepted = take;
            c.pendingOut.push_back(u);
        }
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && urb->endpoint == kEndpointIn) {
        c.pendingIn.push_back(u);
    } else {
        release(u);
        complete(client, -1, EINVAL);
        return;
    }
    complete(client, 0);
}

void FakeCp2102::reap(Client& c, UMockdevIoctlClient* client)
{
    if (!m_gone)
        fillBulkIn(c);
    if (c.completed.empty()) {
        complete(client, -1, EAGAIN);
        return;
    }
    Urb u = c.completed.front();
    c.completed.pop_front();
    UMockdevIoctlData* slot = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*));
    umockdev_ioctl_data_set_ptr(slot, 0, u.urb);
    g_object_unref(slot);
    release(u);
    complete(client, 0);
}

void FakeCp2102::discard(Client& c, UMockdevIoctlClient* client)
{
    const unsigned long address =
        *reinterpret_cast<unsigned long*>(umockdev_ioctl_client_get_arg(client)->data);
    for (std::vector<Urb>* list : {&c.pendingIn, &c.pendingOut}) {
        const auto it =
            std::find_if(list->begin(), list->end(), [&](const Urb& u) { return u.address == address; });
        if (it == list->end())
            continue;
        auto* urb = reinterpret_cast<usbdevfs_urb*>(it->urb->data);
        urb->status = -ENOENT;
        urb->actual_length = it->accepted;
        c.completed.push_back(*it);
        list->erase(it);
        complete(client, 0);
        return;
    }
    complete(client, -1, EINVAL);
}

void FakeCp2102::takeBulkOut(const quint8* data, int n)
{
    if (!data || n <= 0)
        return;
    m_written.append(reinterpret_cast<const char*>(data), n);
    if (m_sensor && m_enabled)
        m_sensor->hostWrites(data, std::size_t(n), lineOk(), m_toHost);
}

bool FakeCp2102::lineOk() const
{
    return m_baud == kSensorBaud && m_line == kSensorLine;
}

void FakeCp2102::produce()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_scheduled.empty() && m_scheduled.front().due <= now) {
        const QByteArray& bytes = m_scheduled.front().bytes;
        m_toHost.append(reinterpret_cast<const quint8*>(bytes.constData()), std::size_t(bytes.size()));
        m_scheduled.pop_front();
    }
    if (m_sensor && m_enabled && lineOk())
        m_sensor->produce(m_toHost);
}

void FakeCp2102::fillBulkIn(Client& c)
{
    produce();
    while (!c.pendingIn.empty() && m_toHost.size() > 0) {
        Urb u = c.pendingIn.front();
        c.pendingIn.erase(c.pendingIn.begin());
        auto* urb = reinterpret_cast<usbdevfs_urb*>(u.urb->data);
        urb->actual_length = int(m_toHost.take(u.buffer->data, std::size_t(urb->buffer_length)));
        urb->status = 0;
        c.completed.push_back(u);
    }
}

QByteArray FakeCp2102::stringDescriptor(int index) const
{
    switch (index) {
    case 0:
        return QByteArray::fromHex("04030904"); // US English
    case 1:
        return utf16Descriptor("Silicon Labs");
    case 2:
        return utf16Descriptor("CP2102 USB to UART Bridge Controller");
    case 3:
        return serial.isEmpty() ? QByteArray() : utf16Descriptor(serial);
    default:
        return {};
    }
}

bool FakeCp2102::control(quint8* setup, quint8* data, int& length)
{
    const quint8 type = setup[0];
    const quint8 request = setup[1];
    const quint16 value = quint16(setup[2] | setup[3] << 8);
    const quint16 index = quint16(setup[4] | setup[5] << 8);
    length = std::min<int>(length, setup[6] | setup[7] << 8);

    if ((type & 0x60) == 0x40)
        return vendor(type, request, value, index, data, length);
    if (type == 0x00 && request == 9) {
        length = 0; // set configuration: there is only the one
        return true;
    }

    QByteArray reply;
    if (type == 0x80 && request == 6 && (value >> 8) == 3)
        reply = stringDescriptor(value & 0xFF);
    else if (type == 0x80 && request == 6 && (value >> 8) == 1)
        reply = descriptorsOf(0x10C4, productId, !serial.isEmpty()).left(18);
    if (reply.isEmpty())
        return false;
    length = std::min<int>(length, int(reply.size()));
    std::memcpy(data, reply.constData(), std::size_t(length));
    return true;
}

bool FakeCp2102::vendor(quint8 type, quint8 request, quint16 value, quint16 index, quint8* data, int& length)
{
    m_requests.append(
        {type, request, value, index,
         (type & 0x80) ? QByteArray() : QByteArray(reinterpret_cast<const char*>(data), length)});
    if (m_refused.count(request))
        return false;

    if (type == 0xC0 && request == 0xFF && value == 0x370B && length >= 1) {
        data[0] = 2; // CP2102
        length = 1;
        return true;
    }
    if (index != 0)
        return false;
    if (type == 0xC1 && request == 0x10 && length >= 19) {
        // Comm status: what waits in the chip for the host is at offset 8.
        std::memset(data, 0, 19);
        const auto waiting = quint32(m_toHost.size());
        for (int i = 0; i < 4; ++i)
            data[8 + i] = quint8(waiting >> (8 * i));
        length = 19;
        return true;
    }
    if (type != 0x41)
        return false;
    switch (request) {
    case 0x00:
        m_enabled = value & 1;
        if (m_enabled)
            m_toHost.clear();
        return true;
    case 0x03:
        m_line = value;
        return true;
    case 0x07: {
        const bool wasRts = m_rts;
        if (value & 0x0100)
            m_dtr = value & 0x0001;
        if (value & 0x0200)
            m_rts = value & 0x0002;
        // The sensor's reset hangs on RTS: letting go of it after a pulse restarts the firmware.
        if (wasRts && !m_rts && m_sensor)
            m_sensor->powerUp();
        return true;
    }
    case 0x12:
        if (value & 0x000A) {
            produce(); // what came in until now goes too
            m_toHost.clear();
        }
        return true;
    case 0x13:
        if (length != 16)
            return false;
        m_flow = QByteArray(reinterpret_cast<const char*>(data), 16);
        return true;
    case 0x1E: {
        if (length != 4)
            return false;
        const quint32 baud =
            quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
        if (baud < 300 || baud > 921600)
            return false;
        m_baud = baud;
        return true;
    }
    default:
        return false;
    }
}

// ---- FakeBus

FakeBus::FakeBus()
{
    m_testbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment()) {
        g_object_unref(m_testbed);
        throw std::runtime_error("the USB tests must run under umockdev-wrapper");
    }
}

FakeBus::~FakeBus()
{
    if (m_accessDenied)
        setAccessChecks(false);
    for (const auto& a : m_attachments) {
        umockdev_testbed_detach_ioctl(m_testbed, a->node.toUtf8().constData(), nullptr);
        g_object_unref(a->handler);
    }
    m_chips.clear();
    g_object_unref(m_testbed);
}

QString FakeBus::rootPath(const QString& node) const
{
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    const QString path = QString::fromUtf8(root) + node;
    g_free(root);
    return path;
}

void FakeBus::addDevice(const QString& sysName, int address, const QByteArray& descriptors)
{
    const QString node = QStringLiteral("bus/usb/001/%1").arg(address, 3, 10, QLatin1Char('0'));
    const QString record = QStringLiteral("P: /devices/%1\n"
                                          "N: %2\n"
                                          "E: SUBSYSTEM=usb\n"
                                          "E: DEVTYPE=usb_device\n"
                                          "E: DEVNAME=/dev/%2\n"
                                          "E: BUSNUM=001\n"
                                          "E: DEVNUM=%3\n"
                                          "A: busnum=1\n"
                                          "A: devnum=%4\n"
                                          "A: speed=12\n"
                                          "A: bConfigurationValue=1\n"
                                          "A: dev=189:%5\n"
                                          "H: descriptors=%6\n")
                               .arg(sysName, node)
                               .arg(address, 3, 10, QLatin1Char('0'))
                               .arg(address)
                               .arg(address - 1)
                               .arg(QString::fromLatin1(descriptors.toHex().toUpper()));
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.toUtf8().constData(), &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev refused the device: " + message);
    }
}

FakeCp2102& FakeBus::plug(const QByteArray& serial, int port, quint16 productId)
{
    if (port == 0)
        port = m_nextPort;
    m_nextPort = std::max(m_nextPort, port + 1);
    m_chips.push_back(std::make_unique<FakeCp2102>(serial, port, productId));
    attach(*m_chips.back());
    return *m_chips.back();
}

void FakeBus::plugOther(int port, quint16 vendorId, quint16 productId)
{
    m_nextPort = std::max(m_nextPort, port + 1);
    const int address = m_nextAddress++;
    addDevice(QStringLiteral("1-%1").arg(port), address, descriptorsOf(vendorId, productId, false));
    umockdev_testbed_uevent(m_testbed, QStringLiteral("/sys/devices/1-%1").arg(port).toUtf8().constData(),
                            "add");
}

void FakeBus::attach(FakeCp2102& chip)
{
    const int address = m_nextAddress++;
    const int generation = int(m_attachments.size()) + 1;
    auto a = std::make_unique<Attachment>();
    a->chip = &chip;
    a->generation = generation;
    a->node = QStringLiteral("/dev/bus/usb/001/%1").arg(address, 3, 10, QLatin1Char('0'));
    a->sysPath = QStringLiteral("/sys/devices/1-%1").arg(chip.port);

    chip.plugged(generation);
    addDevice(QStringLiteral("1-%1").arg(chip.port), address,
              descriptorsOf(0x10C4, chip.productId, !chip.serial.isEmpty()));

    a->handler = UMOCKDEV_IOCTL_BASE(g_object_new(UMOCKDEV_TYPE_IOCTL_BASE, nullptr));
    auto* target = new std::pair<FakeCp2102*, int>(&chip, generation);
    g_signal_connect_data(
        a->handler, "handle-ioctl", G_CALLBACK(onIoctl), target,
        [](gpointer p, GClosure*) { delete static_cast<std::pair<FakeCp2102*, int>*>(p); }, GConnectFlags(0));
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(m_testbed, a->node.toUtf8().constData(), a->handler, &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot answer for the device: " + message);
    }
    umockdev_testbed_uevent(m_testbed, a->sysPath.toUtf8().constData(), "add");
    m_attachments.push_back(std::move(a));
}

FakeBus::Attachment* FakeBus::current(FakeCp2102& chip)
{
    for (auto it = m_attachments.rbegin(); it != m_attachments.rend(); ++it)
        if ((*it)->chip == &chip)
            return it->get();
    return nullptr;
}

void FakeBus::unplug(FakeCp2102& chip)
{
    Attachment* a = current(chip);
    chip.unplugged();
    if (!a)
        return;
    umockdev_testbed_uevent(m_testbed, a->sysPath.toUtf8().constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, a->sysPath.toUtf8().constData());
}

void FakeBus::replug(FakeCp2102& chip)
{
    attach(chip);
}

void FakeBus::denyAccess(FakeCp2102& chip, bool deny)
{
    Attachment* a = current(chip);
    if (!a)
        return;
    chmod(rootPath(a->node).toUtf8().constData(), deny ? 0 : 0644);
    if (deny != m_accessDenied)
        setAccessChecks(deny);
    m_accessDenied = deny;
}
