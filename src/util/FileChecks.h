// Checks of the files a command reads and writes: an input read with a bound whatever
// kind of file it is, and an output that would replace one of the inputs.
#pragma once

#include <QByteArray>
#include <QString>

namespace veltra {

/// The bytes of the file at path, read to its end but never more than limit bytes: a
/// regular file, a pipe (/dev/stdin) or a device (/dev/zero) alike, so a file that is
/// larger than it claims, grows meanwhile or has no end costs at most limit + 1 bytes of
/// memory. Throws VeltraError naming the file when it cannot be opened or read, or when
/// it holds more than limit bytes ("PATH: larger than the limit of 16777216 bytes for
/// WHAT", with what naming the kind of file).
QByteArray ReadFileAtMost(const QString& path, qint64 limit, const QString& what);

/// True when both paths exist and name the same file after symbolic links: the same
/// device and inode (so also two hard links, or a link and its target). A path that does
/// not exist yet cannot be the same file as another.
bool IsSameFile(const QString& first, const QString& second);

/// Throws VeltraError when writing `output` (given with `option`, "-o") would replace the
/// input file `input` (described by `role`, "the scenario file"). Standard output ("-")
/// is never a file here.
void RefuseOutputOverInput(const QString& option, const QString& output, const QString& role,
                           const QString& input);

} // namespace veltra
