#include "shell/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace glimra::app {

const char* const DesktopIntegration::kMimeType = "application/x-glimra";
const char* const DesktopIntegration::kDesktopFileName = "io.github.glimra.Glimra.desktop";
const char* const DesktopIntegration::kMimeFileName = "io.github.glimra.Glimra.xml";

namespace {

const char* const kIconPath = "icons/hicolor/48x48/apps/io.github.glimra.Glimra.png";

QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/glimra/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

// The executable in double quotes, as a desktop entry's Exec value holds it: backslash before
// the four characters that are special inside the quotes, percent signs doubled, and then
// every backslash doubled once more for the entry's string value.
QString quotedExec(const QString& executable)
{
    QString inner;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        inner += c;
    }
    inner.replace(QLatin1Char('%'), QStringLiteral("%%"));
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QByteArray DesktopIntegration::desktopEntry(const QString& executable)
{
    QByteArray entry = resource(kDesktopFileName);
    QByteArrayList lines = entry.split('\n');
    for (QByteArray& line : lines)
        if (line.startsWith("Exec="))
            line = "Exec=" + quotedExec(executable).toUtf8() + " %f";
    return lines.join('\n');
}

bool DesktopIntegration::registerDocumentType(const QString& dataHome, const QString& executable)
{
    if (dataHome.isEmpty())
        return false;
    bool wrote = false;
    const QDir home(dataHome);

    if (QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QString::fromLatin1(kDesktopFileName))
            .isEmpty())
        wrote |=
            writeFile(home.filePath(QStringLiteral("applications/") + QString::fromLatin1(kDesktopFileName)),
                      desktopEntry(executable));

    if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(kIconPath)).isEmpty())
        wrote |=
            writeFile(home.filePath(QString::fromLatin1(kIconPath)), resource("io.github.glimra.Glimra.png"));

    const QMimeDatabase mime;
    const bool known = mime.mimeTypeForName(QString::fromLatin1(kMimeType)).isValid();
    // The extension stays with a type that already has it.
    const bool taken = !known && !mime.mimeTypesForFileName(QStringLiteral("program.glm")).isEmpty();
    if (!known && !taken) {
        const QString packages = home.filePath(QStringLiteral("mime/packages/"));
        if (writeFile(packages + QString::fromLatin1(kMimeFileName), resource(kMimeFileName))) {
            wrote = true;
            // The desktop reads the compiled database, not the packages. This happens once, on
            // the first start, and takes a moment for a database of one package.
            const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
            if (!update.isEmpty()) {
                QProcess process;
                process.setStandardOutputFile(QProcess::nullDevice());
                process.setStandardErrorFile(QProcess::nullDevice());
                process.start(update, {home.filePath(QStringLiteral("mime"))});
                if (process.waitForStarted() && !process.waitForFinished(5000))
                    process.kill();
            }
        }
    }
    return wrote;
}

} // namespace glimra::app
