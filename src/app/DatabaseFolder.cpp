#include "app/DatabaseFolder.h"

#include "data/DataTable.h"
#include "data/ReferenceDatabase.h"
#include "util/SafeFile.h"
#include "util/VeltraError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <optional>

namespace veltra {

const QString FictionalSampleLine =
    QStringLiteral("The sample database is fictional: its values are made up for trying the "
                   "program and are no reference values.");

namespace {

/// File name -> SHA-256 in hex.
using Checksums = QMap<QString, QByteArray>;

struct Stamp
{
    QString version;
    Checksums files;
};

QByteArray Checksum(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw VeltraError(QStringLiteral("Cannot read the sample database file ") + path +
                          QStringLiteral(": ") + file.errorString());
    return hash.result().toHex();
}

/// The checksums of the named files in folder; a missing file has none.
Checksums ChecksumsOf(const QString& folder, const QStringList& names)
{
    Checksums sums;
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            sums.insert(name, Checksum(path));
    }
    return sums;
}

QStringList InstalledFiles(const QString& installedSample)
{
    return QDir(installedSample).entryList(QDir::Files, QDir::Name);
}

/// The stamp's lines: "version V", then "sha256 HEX NAME" per file. None when the file
/// is missing or is no stamp (a line of another form, or no version line).
std::optional<Stamp> ReadStamp(const QString& path)
{
    QFile file(path);
    constexpr qint64 MaxSize = 1 << 20;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(MaxSize + 1);
    if (bytes.size() > MaxSize)
        return std::nullopt;
    Stamp stamp;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 2 && parts.at(0) == QLatin1String("version"))
            stamp.version = parts.at(1);
        else if (parts.size() >= 3 && parts.at(0) == QLatin1String("sha256"))
            stamp.files.insert(parts.mid(2).join(u' '), parts.at(1).toLatin1());
        else
            return std::nullopt;
    }
    if (stamp.version.isEmpty())
        return std::nullopt;
    return stamp;
}

void WriteStamp(const QString& path, const QString& version, const Checksums& files)
{
    QByteArray text = "version " + version.toUtf8() + '\n';
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        text += "sha256 " + file.value() + ' ' + file.key().toUtf8() + '\n';
    WriteFileOrThrow(path, text);
}

/// Copies the installed files into copy; with keepExisting, a file already there stays.
void CopyFiles(const QString& installedSample, const QString& copy, bool keepExisting)
{
    const QDir source(installedSample);
    for (const QString& name : InstalledFiles(installedSample)) {
        const QString target = QDir(copy).filePath(name);
        if (keepExisting && QFileInfo::exists(target))
            continue;
        QFile file(source.filePath(name));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kMaxPacketFileSize + 1);
        if (!file.isOpen() || file.error() != QFileDevice::NoError ||
            bytes.size() > kMaxPacketFileSize)
            throw VeltraError(
                QStringLiteral("Cannot copy the sample database file ") + source.filePath(name) +
                QStringLiteral(" to ") + copy + QStringLiteral(": ") +
                (bytes.size() > kMaxPacketFileSize ? QStringLiteral("larger than 1 GiB")
                                                   : file.errorString()));
        WriteFileOrThrow(target, bytes);
    }
}

/// Brings an existing copy up to the installed sample where the user left it alone;
/// returns what the protocol should say.
QStringList RefreshCopy(const QString& installedSample, const QString& copy,
                        const QString& stampPath, const QString& version)
{
    const QStringList names = InstalledFiles(installedSample);
    const Checksums installed = ChecksumsOf(installedSample, names);
    const std::optional<Stamp> stamp = ReadStamp(stampPath);
    if (!stamp) {
        // Copied by a viewer that kept no stamp: only a copy equal to the installed
        // sample is known to be unchanged.
        if (ChecksumsOf(copy, names) == installed) {
            WriteStamp(stampPath, version, installed);
            return {};
        }
        return {QStringLiteral("*** The sample database in ") + copy +
                QStringLiteral(" differs from the installed sample (version ") + version +
                QStringLiteral(") and has no record of its copy, so it may hold your changes: "
                               "it is kept. Remove the folder to get the installed sample.")};
    }
    if (stamp->files == installed) {
        if (stamp->version != version)
            WriteStamp(stampPath, version, installed);
        return {};
    }
    if (ChecksumsOf(copy, stamp->files.keys()) != stamp->files)
        return {QStringLiteral("*** The installed sample database (version ") + version +
                QStringLiteral(") differs from your copy in ") + copy +
                QStringLiteral(", which was changed after it was copied (version ") +
                stamp->version +
                QStringLiteral("): your copy is kept. Remove the folder to get the installed "
                               "sample.")};
    CopyFiles(installedSample, copy, false);
    WriteStamp(stampPath, version, installed);
    return {QStringLiteral("Refreshed the sample database in ") + copy +
            QStringLiteral(" from version ") + stamp->version +
            QStringLiteral(" to the installed version ") + version};
}

} // namespace

bool IsDatabaseFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : {ReferenceDatabase::HeadlineFile, ReferenceDatabase::TopicFile,
                                ReferenceDatabase::ParameterFile})
        if (!QFileInfo(dir.filePath(name)).isFile())
            return false;
    return true;
}

QString InstalledSampleFolder(const QString& executableDir)
{
    const QString folder =
        QDir::cleanPath(executableDir + QStringLiteral("/../share/veltra/sample"));
    return IsDatabaseFolder(folder) ? folder : QString();
}

StartFolder ChooseStartFolder(const QString& argument, const QString& currentFolder,
                              const QString& installedSample, const QString& userDataFolder,
                              const QString& version)
{
    if (!argument.isEmpty())
        return {QDir(currentFolder).absoluteFilePath(argument), {}};
    if (IsDatabaseFolder(currentFolder) || installedSample.isEmpty())
        return {};

    const QString copy = QDir(userDataFolder).filePath(QStringLiteral("sample"));
    // Beside the copy, not in it: the copy is a database folder the user may look into.
    const QString stampPath = QDir(userDataFolder).filePath(QStringLiteral("sample.stamp"));
    StartFolder start{copy,
                      {QStringLiteral("No database in the current folder ") + currentFolder +
                           QStringLiteral(": opened the sample database in ") + copy,
                       FictionalSampleLine}};
    if (IsDatabaseFolder(copy)) {
        start.protocolLines += RefreshCopy(installedSample, copy, stampPath, version);
        return start;
    }
    // A copy the user can write to: the search index and saved changes go beside the
    // tables. Files already in the folder are kept.
    if (!QDir().mkpath(copy))
        throw VeltraError(QStringLiteral("Cannot create the folder ") + copy);
    CopyFiles(installedSample, copy, true);
    // The installed checksums: a file that was already there and differs counts as the
    // user's change when a newer sample comes.
    WriteStamp(stampPath, version, ChecksumsOf(installedSample, InstalledFiles(installedSample)));
    return start;
}

} // namespace veltra
