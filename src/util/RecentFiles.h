// The short list of files a user opened last, newest first, as an open command offers them.
#pragma once

#include <QStringList>

namespace veltra {

/// How many files a recent-files list keeps.
inline constexpr int MaxRecentFiles = 8;

/// The list with path put first: an earlier entry of the same file (after cleaning the
/// path) goes, empty entries go, and the list ends after MaxRecentFiles entries.
QStringList WithRecentFile(const QStringList& recent, const QString& path);

} // namespace veltra
