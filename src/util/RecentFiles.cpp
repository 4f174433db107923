#include "util/RecentFiles.h"

#include <QDir>

namespace veltra {

QStringList WithRecentFile(const QStringList& recent, const QString& path)
{
    QStringList list;
    const auto add = [&list](const QString& entry) {
        const QString clean = QDir::cleanPath(entry);
        if (!entry.isEmpty() && !list.contains(clean) && list.size() < MaxRecentFiles)
            list << clean;
    };
    add(path);
    for (const QString& entry : recent)
        add(entry);
    return list;
}

} // namespace veltra
