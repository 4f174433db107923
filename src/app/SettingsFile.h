// Where the viewer keeps its settings file, and reading and writing it with the protocol
// line that a failure deserves: a portable copy keeps the file beside its executable; an
// installed viewer, whose folder the user cannot write, keeps it in the user's
// configuration folder.
#pragma once

#include <QString>
#include <functional>

namespace veltra {

class IniFile;

/// The settings file's name for an executable: its file name with the extension ".INI"
/// in place of its own ("veltra" -> "veltra.INI", "veltra.exe" -> "veltra.INI").
QString SettingsFileName(const QString& exePath);

/// True when the folder exists and the system lets this process create files in it
/// (access(2)): a read-only file system or a path that is a file counts as not writable;
/// for root, permission bits alone do not.
bool IsWritableFolder(const QString& folder);

/// The settings file of the executable at exePath: beside it when isWritable says its
/// folder can be written, else SettingsFileName in userConfigFolder (the application's
/// configuration folder, ~/.config/Veltra).
QString
ChooseSettingsPath(const QString& exePath, const QString& userConfigFolder,
                   const std::function<bool(const QString&)>& isWritable = IsWritableFolder);

/// Reads the settings file into ini. A missing file gives an empty ini and no message;
/// a file that exists and cannot be read gives the protocol line naming it and the
/// reason (ini then stays empty).
QString LoadSettingsFile(IniFile& ini, const QString& path);

/// Writes ini to path, making its folder first when it is missing. Empty on success,
/// else the protocol line naming the file and the reason.
QString SaveSettingsFile(const IniFile& ini, const QString& path);

} // namespace veltra
