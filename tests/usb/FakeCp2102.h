#pragma once

#include "link/sim/ByteQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class SimSensor;
struct _UMockdevTestbed;
struct _UMockdevIoctlClient;
struct _UMockdevIoctlData;
struct _UMockdevIoctlBase;

// A CP2102 bridge chip on a fake USB bus (FakeBus). libusb, unchanged, opens its device file and sends
// it USB requests; umockdev passes them here, and this class answers as the chip would: descriptors and
// strings, the vendor requests that configure the UART, bulk-out bytes to the UART and bulk-in bytes
// from it. Behind the UART there may be a simulated sensor, which then hears what the host writes and
// answers, as long as the UART is set up for it (500000 baud, 8E1).
//
// umockdev answers on a thread of its own, so every member takes the chip's lock.
class FakeCp2102
{
public:
    struct VendorRequest
    {
        quint8 requestType;
        quint8 request;
        quint16 value;
        quint16 index;
        QByteArray data; // what the host sent
    };

    FakeCp2102(QByteArray serial, int port, quint16 productId);
    ~FakeCp2102();
    FakeCp2102(const FakeCp2102&) = delete;
    FakeCp2102& operator=(const FakeCp2102&) = delete;

    const QByteArray serial;
    const int port;
    const quint16 productId;

    // ---- what the host did
    QList<VendorRequest> vendorRequests() const;
    QList<VendorRequest> vendorRequests(quint8 request) const;
    void clearRequests();
    bool enabled() const;
    quint32 baud() const;
    quint16 lineControl() const;
    bool rts() const;
    bool dtr() const;
    QByteArray flowBlock() const;
    bool claimed() const;
    bool kernelDriverBound() const;
    QByteArray written() const;
    // Bytes the chip holds for the host that the host has not taken yet.
    std::size_t waitingForHost() const;

    // ---- the chip's side
    // Bytes that come in on the UART for the host, now or after a delay.
    void send(const QByteArray& bytes, int afterMs = 0);
    // Another program has claimed the interface.
    void setHeldElsewhere(bool held);
    // The UART takes this many more bytes, then stops taking (-1: no limit).
    void setWriteLimit(int bytes);
    // The chip stalls every request with this code.
    void refuse(quint8 request);
    void attachSensor(std::shared_ptr<SimSensor> sensor);
    // Runs f on the sensor under the chip's lock.
    void withSensor(const std::function<void(SimSensor&)>& f);

    // Entry point of umockdev's thread.
    bool handleIoctl(_UMockdevIoctlClient* client, int generation);

private:
    friend class FakeBus;

    struct Urb
    {
        unsigned long address = 0; // where the host keeps it
        _UMockdevIoctlData* urb = nullptr;
        _UMockdevIoctlData* buffer = nullptr;
        int accepted = 0; // bytes of a stuck bulk-out transfer that did go out
    };
    // One open file of the device: its transfers.
    struct Client
    {
        std::vector<Urb> pendingIn;
        std::vector<Urb> pendingOut;
        std::deque<Urb> completed;
    };
    struct Scheduled
    {
        std::chrono::steady_clock::time_point due;
        QByteArray bytes;
    };

    Client& clientOf(_UMockdevIoctlClient* client);
    void forget(_UMockdevIoctlClient* client, Client& c);
    void dropClients();
    static void release(Urb& urb);
    void submit(Client& c, _UMockdevIoctlClient* client);
    void reap(Client& c, _UMockdevIoctlClient* client);
    void discard(Client& c, _UMockdevIoctlClient* client);
    int claim(_UMockdevIoctlClient* client, unsigned interface, bool detachDriver);
    // Answers a control transfer in place; false stalls it.
    bool control(quint8* setup, quint8* data, int& length);
    bool vendor(quint8 type, quint8 request, quint16 value, quint16 index, quint8* data, int& length);
    QByteArray stringDescriptor(int index) const;
    void takeBulkOut(const quint8* data, int n);
    void fillBulkIn(Client& c);
    void produce();
    bool lineOk() const;
    void plugged(int generation);
    void unplugged();

    mutable std::mutex m_mutex;
    int m_generation = 0;
    bool m_gone = true;
    std::map<_UMockdevIoctlClient*, Client> m_clients;
    _UMockdevIoctlClient* m_claimedBy = nullptr;
    bool m_heldElsewhere = false;
    bool m_driverBound = true;
    bool m_enabled = false;
    quint32 m_baud = 9600;
    quint16 m_line = 0x0800;
    bool m_rts = false;
    bool m_dtr = false;
    QByteArray m_flow;
    QList<VendorRequest> m_requests;
    std::set<quint8> m_refused;
    int m_writeLimit = -1;
    QByteArray m_written;
    ByteQueue m_toHost{65536};
    std::deque<Scheduled> m_scheduled;
    std::shared_ptr<SimSensor> m_sensor;
};

// The fake USB bus: an umockdev test bed with CP2102 chips plugged into ports of bus 1. Create it
// before the library under test, destroy it after; the program must run under umockdev-wrapper.
class FakeBus
{
public:
    FakeBus();
    ~FakeBus();
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    // A chip with the serial number (empty: none) in the port (0: the next free one).
    FakeCp2102& plug(const QByteArray& serial, int port = 0, quint16 productId = 0xEA60);
    // A device of another kind in the port, which a bridge search must pass over.
    void plugOther(int port, quint16 vendorId, quint16 productId);
    void unplug(FakeCp2102& chip);
    // The chip comes back in its port, with a new address as the kernel gives it.
    void replug(FakeCp2102& chip);
    // Takes this user's permission to open the chip's device file, or gives it back (as a missing or
    // present udev rule would).
    void denyAccess(FakeCp2102& chip, bool deny);

private:
    struct Attachment
    {
        FakeCp2102* chip;
        int generation;
        QString node;
        QString sysPath;
        _UMockdevIoctlBase* handler = nullptr;
    };

    void attach(FakeCp2102& chip);
    void addDevice(const QString& sysName, int address, const QByteArray& descriptors);
    Attachment* current(FakeCp2102& chip);
    QString rootPath(const QString& node) const;

    _UMockdevTestbed* m_testbed = nullptr;
    std::vector<std::unique_ptr<FakeCp2102>> m_chips;
    std::vector<std::unique_ptr<Attachment>> m_attachments;
    int m_nextAddress = 2;
    int m_nextPort = 1;
    bool m_accessDenied = false;
};
