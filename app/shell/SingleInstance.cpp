#include "shell/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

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
    : m_lock(std::make_unique<QLockFile>(
          QDir(folder).filePath(QString::fromLatin1(kGuid) + QStringLiteral(".lock"))))
{
    // A running copy holds its marker however long it runs: only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return;
    m_alreadyExisted = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
}

SingleInstance::~SingleInstance() = default;

} // namespace glimra::app
