#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace glimra::app {

const char* const SingleInstance::kGuid = "{EEDFFF36-F3EA-427C-84A9-B93422440477}";

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

SingleInstance::SingleInstance(const QString& folder)
{
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kGuid) + QStringLiteral(".lock")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return;
    }
    m_alreadyExisted = errno == EWOULDBLOCK;
    ::close(fd);
}

SingleInstance::~SingleInstance()
{
    // Closing lets the lock go; the file stays for the next copy, which takes it over.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace glimra::app
