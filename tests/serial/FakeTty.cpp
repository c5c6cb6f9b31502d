#include "tests/serial/FakeTty.h"

#include "tests/support/AccessChecks.h"

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <map>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <umockdev.h>
#include <unistd.h>

// ---- the line settings of the fake terminals
//
// The program's tcsetattr and tcgetattr stand in for the C library's (a definition in the executable
// comes first for the shared libraries, Qt Serial Port among them). For a fake's terminal they keep the
// settings as a serial driver would, parity included, and still pass them on to the pseudo-terminal
// (which keeps the rate); every other terminal goes straight to the C library.

namespace {

std::mutex g_linesMutex;
std::map<dev_t, termios> g_lines; // by the terminal's device number; present for fakes only

bool fakeDevice(int fd, dev_t& device)
{
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    device = st.st_rdev;
    const std::lock_guard lock(g_linesMutex);
    return g_lines.count(device) > 0;
}

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int tcsetattr(int fd, int actions, const termios* t)
{
    static const auto next = real<int (*)(int, int, const termios*)>("tcsetattr");
    dev_t device = 0;
    if (!t || !fakeDevice(fd, device))
        return next(fd, actions, t);
    {
        const std::lock_guard lock(g_linesMutex);
        g_lines[device] = *t;
    }
    // The C library reads a pseudo-terminal's settings back and calls the parity it dropped invalid.
    const int r = next(fd, actions, t);
    return r != 0 && errno == EINVAL ? 0 : r;
}

extern "C" int tcgetattr(int fd, termios* t)
{
    static const auto next = real<int (*)(int, termios*)>("tcgetattr");
    const int r = next(fd, t);
    dev_t device = 0;
    if (r == 0 && fakeDevice(fd, device)) {
        const std::lock_guard lock(g_linesMutex);
        const termios& kept = g_lines[device];
        if (kept.c_cflag != 0)
            *t = kept;
    }
    return r;
}

namespace {

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer tty)
{
    return static_cast<FakeTty*>(tty)->handleIoctl(client);
}

} // namespace

// ---- FakeTty

FakeTty::FakeTty(QString n, QByteArray s) : name(std::move(n)), serial(std::move(s)) {}

FakeTty::~FakeTty()
{
    const std::lock_guard lock(g_linesMutex);
    g_lines.erase(m_device);
}

void FakeTty::send(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        if (n > 0)
            at += n;
    }
}

qsizetype FakeTty::offer(const QByteArray& bytes)
{
    const ssize_t n = ::write(m_master, bytes.constData(), std::size_t(bytes.size()));
    return n > 0 ? qsizetype(n) : 0;
}

QByteArray FakeTty::written(int atLeast, int waitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0)
            m_written.append(buffer, n);
        if (m_written.size() >= atLeast || clock.elapsed() >= waitMs)
            return m_written;
        if (n <= 0)
            QThread::msleep(2);
    }
}

termios FakeTty::line() const
{
    const std::lock_guard lock(g_linesMutex);
    const auto it = g_lines.find(m_device);
    return it == g_lines.end() ? termios{} : it->second;
}

int FakeTty::modemLines() const
{
    const std::lock_guard lock(m_mutex);
    return m_lines;
}

void FakeTty::onModemLines(std::function<void(int, int)> f)
{
    const std::lock_guard lock(m_mutex);
    m_onModemLines = std::move(f);
}

bool FakeTty::handleIoctl(UMockdevIoctlClient* client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    if (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC) {
        GError* error = nullptr;
        UMockdevIoctlData* arg =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(int), &error);
        if (error)
            g_error_free(error);
        if (!arg) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return true;
        }
        int before = 0;
        int after = 0;
        std::function<void(int, int)> notify;
        {
            const std::lock_guard lock(m_mutex);
            int value = 0;
            std::memcpy(&value, arg->data, sizeof value);
            before = m_lines;
            if (request == TIOCMGET)
                umockdev_ioctl_data_update(arg, 0, reinterpret_cast<guint8*>(&m_lines), sizeof m_lines);
            else if (request == TIOCMSET)
                m_lines = value;
            else if (request == TIOCMBIS)
                m_lines |= value;
            else
                m_lines &= ~value;
            after = m_lines;
            notify = m_onModemLines;
        }
        // Outside the lock: the listener may well ask for the lines itself.
        if (notify && before != after)
            notify(before, after);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    // Everything else is the terminal's own business.
    GError* error = nullptr;
    int err = 0;
    const int r = umockdev_ioctl_client_execute(client, &err, &error);
    if (error)
        g_error_free(error);
    umockdev_ioctl_client_complete(client, r, err);
    return true;
}

// ---- FakeTtyBed

FakeTtyBed::FakeTtyBed()
{
    m_testbed = umockdev_testbed_new();
    if (!umockdev_in_mock_environment()) {
        g_object_unref(m_testbed);
        throw std::runtime_error("the serial tests must run under umockdev-wrapper");
    }
}

FakeTtyBed::~FakeTtyBed()
{
    if (m_accessDenied)
        setAccessChecks(false);
    for (const auto& t : m_ttys) {
        if (t->m_handler) {
            umockdev_testbed_detach_ioctl(m_testbed, t->deviceFile().toUtf8().constData(), nullptr);
            g_object_unref(t->m_handler);
        }
    }
    m_ttys.clear();
    g_object_unref(m_testbed);
}

QString FakeTtyBed::rootPath(const QString& path) const
{
    gchar* root = umockdev_testbed_get_root_dir(m_testbed);
    const QString out = QString::fromUtf8(root) + path;
    g_free(root);
    return out;
}

FakeTty& FakeTtyBed::plug(const QString& name, const QByteArray& serial, quint16 vendorId, quint16 productId)
{
    const int index = int(m_ttys.size());
    auto tty = std::make_unique<FakeTty>(name, serial);
    const QString usbSerial =
        QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb1/1-%1/1-%1:1.0/%2").arg(index + 1).arg(name);
    tty->m_sysPath = QStringLiteral("/sys") + usbSerial + QStringLiteral("/tty/") + name;
    const QString record = QStringLiteral("P: %1/tty/%2\n"
                                          "N: %2\n"
                                          "E: DEVNAME=/dev/%2\n"
                                          "E: SUBSYSTEM=tty\n"
                                          "E: MAJOR=188\n"
                                          "E: MINOR=%3\n"
                                          "E: ID_VENDOR_ID=%4\n"
                                          "E: ID_MODEL_ID=%5\n"
                                          "E: ID_SERIAL_SHORT=%6\n"
                                          "E: ID_MODEL=CP2102_USB_to_UART_Bridge_Controller\n"
                                          "\n"
                                          "P: %1\n"
                                          "E: SUBSYSTEM=usb-serial\n"
                                          "E: DRIVER=cp210x\n"
                                          "L: driver=../../../../../../bus/usb-serial/drivers/cp210x\n")
                               .arg(usbSerial, name)
                               .arg(index)
                               .arg(vendorId, 4, 16, QLatin1Char('0'))
                               .arg(productId, 4, 16, QLatin1Char('0'))
                               .arg(QString::fromLatin1(serial));
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, record.toUtf8().constData(), &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev refused the tty: " + message);
    }
    tty->m_master = umockdev_testbed_get_dev_fd(m_testbed, tty->deviceFile().toUtf8().constData());
    if (tty->m_master < 0)
        throw std::runtime_error("umockdev made no terminal for the tty");
    fcntl(tty->m_master, F_SETFL, fcntl(tty->m_master, F_GETFL) | O_NONBLOCK);
    tty->m_terminal = QString::fromLatin1(ptsname(tty->m_master));
    struct stat st
    {
    };
    stat(tty->m_terminal.toLatin1().constData(), &st);
    tty->m_device = st.st_rdev;
    {
        const std::lock_guard lock(g_linesMutex);
        g_lines[tty->m_device] = termios{};
    }

    tty->m_handler = UMOCKDEV_IOCTL_BASE(g_object_new(UMOCKDEV_TYPE_IOCTL_BASE, nullptr));
    g_signal_connect(tty->m_handler, "handle-ioctl", G_CALLBACK(onIoctl), tty.get());
    if (!umockdev_testbed_attach_ioctl(m_testbed, tty->deviceFile().toUtf8().constData(), tty->m_handler,
                                       &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev cannot answer for the tty: " + message);
    }
    umockdev_testbed_uevent(m_testbed, tty->m_sysPath.toUtf8().constData(), "add");
    m_ttys.push_back(std::move(tty));
    return *m_ttys.back();
}

void FakeTtyBed::unplug(FakeTty& tty)
{
    // The driver hangs the port up first: whoever has it open reads end of file from then on.
    const int fd = ::open(tty.m_terminal.toLatin1().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        // Straight to the kernel: umockdev would take the request as one for the fake device.
        syscall(SYS_ioctl, fd, TIOCVHANGUP, 0);
        ::close(fd);
    }
    umockdev_testbed_uevent(m_testbed, tty.m_sysPath.toUtf8().constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, tty.m_sysPath.toUtf8().constData());
}

void FakeTtyBed::denyAccess(FakeTty& tty, bool deny)
{
    ::chmod(tty.m_terminal.toLatin1().constData(), deny ? 0 : 0660);
    if (deny != m_accessDenied)
        setAccessChecks(deny);
    m_accessDenied = deny;
}
