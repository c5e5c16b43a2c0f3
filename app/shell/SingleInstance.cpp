#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace glimra::app {

const char* const SingleInstance::kGuid = "{EEDFFF36-F3EA-427C-84A9-B93422440477}";

namespace {

constexpr qsizetype kLengthBytes = 4;

} // namespace

QString SingleInstance::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

QString SingleInstance::serverName(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kGuid) + QStringLiteral(".socket"));
}

QByteArray SingleInstance::message(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    QByteArray out(kLengthBytes, '\0');
    qToBigEndian(static_cast<quint32>(bytes.size()), out.data());
    return out + bytes;
}

SingleInstance::SingleInstance(const QString& folder) : m_folder(folder)
{
    // The hold is the system's advisory lock on the open marker, which the system lets go when
    // its holder ends however it ends: nothing is written and nothing waits for the disk.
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
    // The socket goes before the marker, so that a copy that takes the marker over finds no
    // listener of ours. Closing the marker lets the lock go; the file stays for the next copy.
    m_server.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::listen(std::function<void(const QString&)> receiver)
{
    if (m_fd < 0 || m_server != nullptr)
        return false;
    const QString name = serverName(m_folder);
    // This copy holds the marker, so a socket already there was left by a copy that died.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return false;
    m_receiver = std::move(receiver);
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket,
                             [this, socket] { readMessage(socket); });
            // A copy that connects and says nothing is not waited for.
            QTimer::singleShot(kTimeoutMs, socket, [socket] { socket->abort(); });
            readMessage(socket);
        }
    });
    m_server = std::move(server);
    return true;
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kLengthBytes)
        return;
    char head[kLengthBytes];
    socket->peek(head, kLengthBytes);
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length == 0 || length > static_cast<quint32>(kMaxMessageBytes - kLengthBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kLengthBytes + static_cast<qint64>(length))
        return;
    socket->skip(kLengthBytes);
    const QByteArray bytes = socket->read(length);
    QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
    // One path a connection; the reply tells the other copy that it may end.
    socket->write("\1", 1);
    socket->flush();
    socket->disconnectFromServer();

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(bytes);
    if (utf8.hasError() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path))
        return;
    // Only a path, cleaned of "." and ".." parts; what it names is for the open to find out.
    if (m_receiver)
        m_receiver(QDir::cleanPath(path));
}

bool SingleInstance::handOver(const QString& path) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_folder));
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(message(path));
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The running copy answers once it has read the path.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(kTimeoutMs))
            return false;
    return true;
}

} // namespace glimra::app
