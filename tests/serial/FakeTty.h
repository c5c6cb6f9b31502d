#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct _UMockdevTestbed;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;

// A CP210x bridge as the kernel's serial driver shows it, made with umockdev: a tty device with the
// udev properties of the chip under a usb-serial parent bound to `cp210x`, whose device file is one end
// of a pseudo-terminal. The other end is the chip's UART: what the host writes arrives there, and what
// is sent there the host reads.
//
// A pseudo-terminal keeps neither parity nor modem lines, so the fake keeps them itself: umockdev
// passes the modem-line requests here, and the test program's own tcsetattr/tcgetattr (FakeTty.cpp)
// remember the line settings of the fake's terminals.
class FakeTty
{
public:
    FakeTty(QString name, QByteArray serial);
    ~FakeTty();
    FakeTty(const FakeTty&) = delete;
    FakeTty& operator=(const FakeTty&) = delete;

    const QString name; // ttyUSB0
    const QByteArray serial;

    QString deviceFile() const { return QStringLiteral("/dev/") + name; }
    // Bytes for the host.
    void send(const QByteArray& bytes);
    // As much of `bytes` as the terminal takes now, without waiting; returns how many it took.
    qsizetype offer(const QByteArray& bytes);
    // What the host has written so far (waits up to waitMs for `atLeast` bytes).
    QByteArray written(int atLeast = 0, int waitMs = 0);
    // The line settings the host has set, and the modem lines it holds (TIOCM_RTS, TIOCM_DTR).
    termios line() const;
    int modemLines() const;
    // Called with the modem lines before and after each change the host makes, on umockdev's thread.
    void onModemLines(std::function<void(int before, int after)> f);

    bool handleIoctl(_UMockdevIoctlClient* client);

private:
    friend class FakeTtyBed;
    int m_master = -1;
    dev_t m_device = 0;
    QString m_terminal; // /dev/pts/N
    QString m_sysPath;
    _UMockdevIoctlBase* m_handler = nullptr;
    QByteArray m_written;
    mutable std::mutex m_mutex;
    int m_lines = 0;
    std::function<void(int, int)> m_onModemLines;
};

// The umockdev test bed with its fake bridge ports. Make it before the library under test and let it
// go after; the program must run under umockdev-wrapper.
class FakeTtyBed
{
public:
    FakeTtyBed();
    ~FakeTtyBed();
    FakeTtyBed(const FakeTtyBed&) = delete;
    FakeTtyBed& operator=(const FakeTtyBed&) = delete;

    FakeTty& plug(const QString& name, const QByteArray& serial, quint16 vendorId = 0x10C4,
                  quint16 productId = 0xEA60);
    // The chip goes: its tty hangs up, as the driver hangs it up, and leaves sysfs and /dev.
    void unplug(FakeTty& tty);
    // Takes this user's permission to open the port, or gives it back (as membership of its group
    // would).
    void denyAccess(FakeTty& tty, bool deny);

private:
    QString rootPath(const QString& path) const;

    _UMockdevTestbed* m_testbed = nullptr;
    std::vector<std::unique_ptr<FakeTty>> m_ttys;
    bool m_accessDenied = false;
};
