#include "util/FileChecks.h"

#include "util/VeltraError.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltra {

QByteArray ReadFileAtMost(const QString& path, qint64 limit, const QString& what)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw VeltraError(path + QStringLiteral(": cannot be read: ") +
                          QString::fromLocal8Bit(std::strerror(errno)));
    // Read until the end or one byte beyond the limit; the size a file reports is not
    // trusted, since pipes and devices report none.
    QByteArray bytes;
    constexpr qint64 Chunk = 64 * 1024;
    int error = 0;
    while (bytes.size() <= limit) {
        const qint64 want = std::min(Chunk, limit + 1 - qint64(bytes.size()));
        const qsizetype had = bytes.size();
        bytes.resize(had + want);
        const ssize_t got = ::read(fd, bytes.data() + had, size_t(want));
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            bytes.resize(had);
            break;
        }
        bytes.resize(had + got);
    }
    ::close(fd);
    if (error != 0)
        throw VeltraError(path + QStringLiteral(": cannot be read: ") +
                          QString::fromLocal8Bit(std::strerror(error)));
    if (bytes.size() > limit)
        throw VeltraError(path +
                          QStringLiteral(": larger than the limit of %1 bytes (%2 MiB) for %3")
                              .arg(limit)
                              .arg(double(limit) / (1024 * 1024))
                              .arg(what));
    return bytes;
}

bool IsSameFile(const QString& first, const QString& second)
{
    struct stat a = {}, b = {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void RefuseOutputOverInput(const QString& option, const QString& output, const QString& role,
                           const QString& input)
{
    if (output.isEmpty() || output == QLatin1String("-") || !IsSameFile(output, input))
        return;
    throw VeltraError(QStringLiteral("%1 \"%2\" is %3 \"%4\"; it would be replaced, so nothing "
                                     "was written")
                          .arg(option, output, role, input));
}

} // namespace veltra
