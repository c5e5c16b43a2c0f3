#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace glimra::app {

const char* const SingleInstance::kGuid = "{EEDFFF36-F3EA-427C-84A9-B93422440477}";

namespace {

constexpr qsizetype kLengthBytes = 4;
// How often a later copy tries again to reach a running copy that does not listen yet.
constexpr auto kConnectRetry = std::chrono::milliseconds(10);

//! An open descriptor, closed with its owner.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

//! The address of the local socket at path; false when path is too long for one.
bool socketAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int streamSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

//! Waits until fd is ready for events or until deadline; false when it is not in time.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

//! The running copy's side of the socket: takes connections from the event loop, reads one
//! path from each, answers and hands the path on.
class SingleInstance::Listener final : public QObject
{
public:
    Listener(int fd, QByteArray path, std::function<void(const QString&)> receiver)
        : m_fd(fd), m_path(std::move(path)), m_notifier(fd, QSocketNotifier::Read),
          m_receiver(std::move(receiver))
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { acceptAll(); });
    }
    ~Listener() override
    {
        // The socket goes with the listener: a copy that comes later finds none that refuses.
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void deliver(const QString& path) const
    {
        if (m_receiver)
            m_receiver(path);
    }

private:
    class Connection;

    void acceptAll();

    int m_fd;
    QByteArray m_path;
    QSocketNotifier m_notifier;
    std::function<void(const QString&)> m_receiver;
};

//! One later copy's connection: its message, its answer, then it goes.
class SingleInstance::Listener::Connection final : public QObject
{
public:
    Connection(int fd, Listener& listener)
        : QObject(&listener), m_fd(fd), m_listener(listener), m_notifier(fd, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
        // A copy that connects and says nothing is not waited for.
        QTimer::singleShot(kTimeoutMs, this, [this] { end(); });
    }
    ~Connection() override { ::close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got > 0) {
                m_bytes.append(chunk, got);
                if (m_bytes.size() >= kMaxMessageBytes)
                    break;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // The other copy went, or the connection failed, before a whole message came.
            end();
            return;
        }
        takeMessage();
    }

private:
    void takeMessage()
    {
        if (m_ended || m_bytes.size() < kLengthBytes)
            return;
        const quint32 length = qFromBigEndian<quint32>(m_bytes.constData());
        if (length == 0 || length > static_cast<quint32>(kMaxMessageBytes - kLengthBytes)) {
            end();
            return;
        }
        if (m_bytes.size() < kLengthBytes + static_cast<qsizetype>(length))
            return;
        const QByteArray bytes = m_bytes.mid(kLengthBytes, length);
        // One path a connection; the answer tells the other copy that it may end.
        (void)::send(m_fd, "\1", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        end();

        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString path = utf8.decode(bytes);
        if (utf8.hasError() || path.contains(QChar(u'\0')) || !QDir::isAbsolutePath(path))
            return;
        // Only a path, cleaned of "." and ".." parts; what it names is for the open to find out.
        m_listener.deliver(QDir::cleanPath(path));
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_notifier.setEnabled(false);
        ::shutdown(m_fd, SHUT_RDWR);
        deleteLater();
    }

    int m_fd;
    Listener& m_listener;
    QSocketNotifier m_notifier;
    QByteArray m_bytes;
    bool m_ended = false;
};

void SingleInstance::Listener::acceptAll()
{
    for (;;) {
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // all taken
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        setNonBlocking(fd);
        (new Connection(fd, *this))->read();
    }
}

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
    m_listener.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::listen(std::function<void(const QString&)> receiver)
{
    if (m_fd < 0 || m_listener != nullptr)
        return false;
    const QByteArray path = QFile::encodeName(serverName(m_folder));
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return false;
    // Only this user may connect, even where the folder is shared: the socket is made in a
    // folder of its own, given the user's permissions alone and listening, and only then moved
    // to its name.
    QByteArray staging = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".glimra-XXXXXX")));
    if (::mkdtemp(staging.data()) == nullptr)
        return false;
    const QByteArray stagedPath = staging + "/s";
    sockaddr_un stagedAddress{};
    Descriptor socket(streamSocket());
    const bool ready =
        socketAddress(stagedPath, stagedAddress) && socket.get() >= 0 &&
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&stagedAddress), sizeof stagedAddress) == 0 &&
        ::chmod(stagedPath.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(socket.get(), SOMAXCONN) == 0 &&
        // This copy holds the marker, so a socket already there was left by a
        // copy that died; the move replaces it.
        ::rename(stagedPath.constData(), path.constData()) == 0;
    if (!ready)
        ::unlink(stagedPath.constData());
    ::rmdir(staging.constData());
    if (!ready)
        return false;
    setNonBlocking(socket.get());
    m_listener = std::make_unique<Listener>(socket.release(), path, std::move(receiver));
    return true;
}

bool SingleInstance::handOver(const QString& path, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address{};
    if (!socketAddress(QFile::encodeName(serverName(m_folder)), address))
        return false;
    // The running copy listens once its window is up: until then its socket is missing, or
    // one left by a copy that died refuses.
    Descriptor socket(-1);
    for (;;) {
        socket.reset(streamSocket());
        if (socket.get() < 0)
            return false;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        if ((error != ENOENT && error != ECONNREFUSED && error != EINTR && error != EAGAIN) ||
            std::chrono::steady_clock::now() + kConnectRetry > deadline)
            return false;
        std::this_thread::sleep_for(kConnectRetry);
    }

    const QByteArray bytes = message(path);
    for (qsizetype sent = 0; sent < bytes.size();) {
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return false;
        const ssize_t n = ::send(socket.get(), bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        sent += std::max<ssize_t>(n, 0);
    }
    // The running copy answers once it has read the path.
    for (;;) {
        if (!waitFor(socket.get(), POLLIN, deadline))
            return false;
        char answer = 0;
        const ssize_t n = ::recv(socket.get(), &answer, 1, MSG_DONTWAIT);
        if (n == 1)
            return true;
        if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
    }
}

} // namespace glimra::app
