// Which database the viewer opens at start: the folder named on the command line, the
// current folder when it holds a database, or else the sample database installed with
// the program, copied into the user's data folder so that the search index and saved
// changes can be written beside it. A stamp beside the copy (the package version and a
// checksum of every copied file) tells a copy the user left alone, which a newer
// package's sample replaces, from one the user changed, which is kept.
#pragma once

#include <QString>
#include <QStringList>

namespace veltra {

/// True when the folder holds the three hierarchy files of a database.
bool IsDatabaseFolder(const QString& folder);

/// The installed sample database beside an installed executable:
/// <prefix>/share/veltra/sample for <prefix>/bin/veltra. Empty when there is none.
QString InstalledSampleFolder(const QString& executableDir);

/// The line the protocol gets whenever the viewer opens the bundled sample.
extern const QString FictionalSampleLine;

struct StartFolder
{
    /// The folder to open (it becomes the current folder and the data file folder);
    /// empty: the current folder, as it is.
    QString folder;
    /// Lines for the protocol log saying what was opened and why, and what became of the
    /// user's copy of the sample; empty when nothing needs saying.
    QStringList protocolLines;
};

/// The start folder for a viewer started with `argument` (empty: none) in
/// `currentFolder`. Without an argument and without a database in the current folder,
/// the installed sample (when there is one) is opened in its copy in
/// `userDataFolder`/sample:
/// - no copy yet: the installed files are copied (files already in the folder are kept)
///   and the stamp `userDataFolder`/sample.stamp records `version` and their checksums;
/// - a copy whose stamp names other files or checksums than the installed sample: when
///   the copy's files still have the stamp's checksums, the installed sample replaces
///   them (a newer package) and the protocol says so; otherwise the user changed the
///   copy, it is kept and the protocol says that;
/// - a copy without a stamp (made before stamps were kept) gets one when it equals the
///   installed sample, and is kept with a protocol line otherwise.
/// Files the viewer or the user added to the copy (the search index) are left alone.
/// Throws VeltraError naming the file or folder when a copy or the stamp fails.
StartFolder ChooseStartFolder(const QString& argument, const QString& currentFolder,
                              const QString& installedSample, const QString& userDataFolder,
                              const QString& version);

} // namespace veltra
