#include "common/FileRead.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString notRegular = QStringLiteral("это не обычный файл");

} // namespace

bool openRegularFileForReading(QFile& file, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The program's own resources are built in, never a device.
    if (file.fileName().startsWith(u':')) {
        if (!file.open(QIODevice::ReadOnly))
            return refuse(file.errorString());
        return true;
    }
#ifdef Q_OS_UNIX
    // Opened without waiting and only then asked what it is: a check by name before the open could be
    // answered by one file and the open by another put in its place.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(notRegular);
    }
    // A regular file never blocks; the flag goes so that reads behave as everywhere else.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
#else
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return refuse(notRegular);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    return true;
#endif
}
