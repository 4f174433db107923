#include "app/SettingsFile.h"

#include "app/IniFile.h"
#include "util/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace veltra {

QString SettingsFileName(const QString& exePath)
{
    const QString name = QFileInfo(exePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".INI");
}

bool IsWritableFolder(const QString& folder)
{
    // access(2) asks the system itself, which knows read-only mounts and root's rights;
    // the permission bits QFileInfo reports do not.
    return QFileInfo(folder).isDir() &&
           ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString ChooseSettingsPath(const QString& exePath, const QString& userConfigFolder,
                           const std::function<bool(const QString&)>& isWritable)
{
    const QString besideExecutable = QFileInfo(exePath).absolutePath();
    const QString folder = isWritable(besideExecutable) ? besideExecutable : userConfigFolder;
    return QDir(folder).filePath(SettingsFileName(exePath));
}

QString LoadSettingsFile(IniFile& ini, const QString& path)
{
    QString reason;
    if (ini.load(path, &reason) || !QFileInfo::exists(path))
        return {};
    return QStringLiteral("*** Cannot read the settings file \"%1\": %2; the defaults apply")
        .arg(path, reason);
}

QString SaveSettingsFile(const IniFile& ini, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString reason;
    if (!QDir().mkpath(folder))
        reason = QStringLiteral("cannot create the folder \"%1\"").arg(folder);
    else
        ini.save(path, &reason);
    return reason.isEmpty()
               ? QString()
               : QStringLiteral("*** Settings not kept: ") + WriteFailureMessage(path, reason);
}

} // namespace veltra
