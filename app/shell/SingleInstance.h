#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace glimra::app {

//! The marker of a running copy of the program, and its door for files: a lock file named
//! after the program's own GUID in the user's runtime folder, and a local socket of the same
//! name beside it. The copy that creates the marker holds it until it ends and listens on the
//! socket; a copy that finds the marker held by a live process is a second copy, which hands
//! the file it was asked to open to the running one. A marker left by a copy that died is taken
//! over. The socket is a plain local stream socket, so the program starts without a network
//! library. User interface thread.
class SingleInstance
{
public:
    //! The program's own GUID; the same in every build that must exclude the others.
    static const char* const kGuid;
    //! The longest message the running copy reads: a path, in UTF-8, and its length.
    static constexpr int kMaxMessageBytes = 64 * 1024;
    //! How long the running copy waits for a connected copy's message, and a second copy for
    //! the running one to take it, in ms.
    static constexpr int kTimeoutMs = 5000;

    //! The user's runtime folder, where the marker lies.
    static QString defaultFolder();
    //! The full name of the socket in folder.
    static QString serverName(const QString& folder);
    //! The message that hands path over: its length in UTF-8 bytes (4 bytes, most significant
    //! first), then the bytes.
    static QByteArray message(const QString& path);

    //! Creates the marker in folder, or finds it held.
    explicit SingleInstance(const QString& folder);
    //! Releases the marker if this copy holds it, and stops listening.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    //! Another copy holds the marker. A marker that could not be made at all (no runtime
    //! folder) does not stop the program.
    bool alreadyExisted() const { return m_alreadyExisted; }

    //! The running copy: from now on, every absolute path that a later copy hands over goes to
    //! receiver, from the event loop. A later copy that comes before this waits for it. What
    //! comes in is only ever a path: a message that is too long, not UTF-8, not an absolute path
    //! or holds a NUL is dropped. Only this user can connect (the socket lies in the user's own
    //! runtime folder and is the user's only).
    //! False, with nothing else done, where this copy does not hold the marker or cannot listen.
    bool listen(std::function<void(const QString&)> receiver);

    //! A second copy: hands path (absolute) to the running copy and waits until that copy has
    //! it, at most timeoutMs in all. A running copy that does not listen yet (it listens once
    //! its window is up) is waited for. False when no running copy took it.
    bool handOver(const QString& path, int timeoutMs = kTimeoutMs) const;

private:
    class Listener;

    QString m_folder;
    int m_fd = -1; // the open marker while this copy holds it
    bool m_alreadyExisted = false;
    std::unique_ptr<Listener> m_listener;
};

} // namespace glimra::app
