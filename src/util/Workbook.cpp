#include "util/Workbook.h"

#include "util/SafeFile.h"
#include "util/VeltraError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace veltra {

namespace {

// Excel's limits of one sheet and one cell.
constexpr qsizetype kMaxRows = LXW_ROW_MAX;
constexpr qsizetype kMaxColumns = LXW_COL_MAX;
constexpr qsizetype kMaxCellText = 32767;
constexpr qsizetype kMaxSheetName = 31;
constexpr int kMaxDecimals = 30;
// Fitted widths in characters: never narrower than a short number, never so wide that
// one long text line pushes every other column off the screen.
constexpr double kMinWidth = 4.0;
constexpr double kMaxWidth = 80.0;

// The workbook library reports its failures as "[ERROR]..." lines of its own on the
// standard error, beside the error code it returns. While it works, the standard error
// goes into a file in memory (a full disk is one of the failures it reports), so those
// lines become part of the one message of the failure instead of reaching the terminal;
// after a success whatever was written there goes on to the real standard error.
class LibraryMessages
{
public:
    LibraryMessages()
    {
        std::fflush(stderr);
        m_file = memfd_create("veltra-workbook-messages", MFD_CLOEXEC);
        m_saved = m_file < 0 ? -1 : dup(STDERR_FILENO);
        if (m_saved < 0 || dup2(m_file, STDERR_FILENO) < 0)
            release();
    }
    ~LibraryMessages() { restore(true); }
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

    /// Puts the standard error back and returns what the library wrote (at most 64 KiB).
    QByteArray take() { return restore(false); }
    /// Puts the standard error back and writes there what the library wrote.
    void end() { restore(true); }

private:
    QByteArray restore(bool passOn)
    {
        if (m_saved < 0)
            return {};
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        QByteArray text(64 * 1024, '\0');
        const ssize_t got = pread(m_file, text.data(), size_t(text.size()), 0);
        text.resize(got > 0 ? got : 0);
        if (passOn && !text.isEmpty())
            (void)!write(STDERR_FILENO, text.constData(), size_t(text.size()));
        release();
        return text;
    }

    void release()
    {
        if (m_saved >= 0)
            close(m_saved);
        if (m_file >= 0)
            close(m_file);
        m_saved = m_file = -1;
    }

    int m_file = -1;
    int m_saved = -1;
};

// The reason in the library's lines: its "System error = ..." text where it gives one,
// otherwise its lines without their "[ERROR][file:line]:" marks.
QString LibraryReason(const QByteArray& messages)
{
    const QString text = QString::fromLocal8Bit(messages);
    static const QRegularExpression system(QStringLiteral("System error = ([^\n]+)"));
    if (const QRegularExpressionMatch match = system.match(text); match.hasMatch())
        return match.captured(1).trimmed();
    static const QRegularExpression mark(QStringLiteral("^\\[[A-Z]+\\](\\[[^\\]]*\\])?:?\\s*"));
    QStringList lines;
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts))
        lines << line.remove(mark).trimmed();
    return lines.join(QStringLiteral("; "));
}

// The column letters and row number of a cell as the spreadsheet shows them ("B12").
QString CellName(qsizetype row, qsizetype column)
{
    QString letters;
    for (qsizetype c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + static_cast<char16_t>((c - 1) % 26)));
    return letters + QString::number(row + 1);
}

[[noreturn]] void ThrowSheetError(const QString& sheet, const QString& what)
{
    throw VeltraError(
        QStringLiteral("Cannot build the workbook: sheet \"%1\": %2").arg(sheet, what));
}

void CheckSheetName(const QString& name, const QList<QString>& earlier)
{
    if (name.isEmpty())
        throw VeltraError(QStringLiteral("Cannot build the workbook: a sheet has no name"));
    if (name.size() > kMaxSheetName)
        ThrowSheetError(
            name, QStringLiteral("a sheet name has at most %1 characters").arg(kMaxSheetName));
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            ThrowSheetError(name, QStringLiteral("a sheet name cannot hold \"%1\"").arg(c));
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        ThrowSheetError(name,
                        QStringLiteral("a sheet name cannot begin or end with an apostrophe"));
    for (const QString& other : earlier) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            ThrowSheetError(name, QStringLiteral("two sheets have this name"));
    }
}

// The text a cell shows for a value that has no number: Excel has no infinity or NaN.
QString NonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("undefined");
    return value > 0 ? QStringLiteral("infinite") : QStringLiteral("-infinite");
}

bool IsNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The characters a numeric cell shows, for the fitted width.
qsizetype ShownLength(double value, int decimals)
{
    if (decimals >= 0)
        return QString::number(value, 'f', decimals).size();
    // General shows about ten significant digits.
    return QString::number(value, 'g', 10).size();
}

qsizetype LongestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

QString DecimalsFormat(int decimals)
{
    if (decimals == 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, u'0');
}

// While it lives, the C library formats and reads numbers on this thread as in the C
// locale, whatever the process locale is. The writer formats its attributes with printf;
// under a locale with a decimal comma it would write "65,5", which no reader takes.
class CNumbersOnThisThread
{
public:
    CNumbersOnThisThread() : m_c(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (m_c == static_cast<locale_t>(nullptr))
            throw VeltraError(QStringLiteral("Cannot build the workbook: no C locale for numbers"));
        m_previous = uselocale(m_c);
    }
    ~CNumbersOnThisThread()
    {
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

// The shortest text that reads back as exactly this finite double ("65.579", "1E-300",
// "-1.7976931348623157E+308"): std::to_chars is locale-free and round-trips.
QByteArray ExactNumberText(double value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, result.ptr - buffer);
    text.replace('e', 'E');
    return text;
}

// The exact text of every numeric cell of one sheet, by the cell's name ("B12"). The
// writer keeps only 16 significant digits of a number; its sheet is mended with these.
using NumberTexts = QHash<QByteArray, QByteArray>;

// The sheet XML with the value of every cell named in numbers replaced by its exact
// text. A numeric cell is written as <c r="B12"[ s="N"]><v>TEXT</v></c>; a cell of
// numbers that does not have that shape, or one that is missing, means the writer wrote
// something unforeseen, and the workbook is refused rather than written with rounded
// values.
QByteArray WithExactNumbers(const QByteArray& xml, const NumberTexts& numbers, const QString& sheet)
{
    QByteArray mended;
    mended.reserve(xml.size() + xml.size() / 8);
    qsizetype done = 0;
    qsizetype replaced = 0;
    for (qsizetype at = xml.indexOf("<c r=\""); at >= 0; at = xml.indexOf("<c r=\"", at)) {
        const qsizetype nameStart = at + 6;
        const qsizetype nameEnd = xml.indexOf('"', nameStart);
        const qsizetype tagEnd = nameEnd < 0 ? -1 : xml.indexOf('>', nameEnd);
        if (tagEnd < 0)
            break;
        const QByteArray name = xml.mid(nameStart, nameEnd - nameStart);
        at = tagEnd + 1;
        const auto number = numbers.constFind(name);
        if (number == numbers.constEnd())
            continue;
        const QByteArrayView tag(xml.constData() + nameEnd, tagEnd - nameEnd);
        const qsizetype valueStart = tagEnd + 1 + 3;
        const qsizetype valueEnd = xml.indexOf("</v>", valueStart);
        if (tag.contains(" t=\"") || tag.endsWith('/') || xml.mid(tagEnd + 1, 3) != "<v>" ||
            valueEnd < 0)
            ThrowSheetError(sheet,
                            QStringLiteral("cell %1: the writer did not write it as a number")
                                .arg(QString::fromLatin1(name)));
        mended.append(xml.constData() + done, valueStart - done);
        mended.append(*number);
        done = valueEnd;
        at = valueEnd;
        ++replaced;
    }
    if (replaced != numbers.size())
        ThrowSheetError(sheet, QStringLiteral("%1 of its %2 numbers were not found in the "
                                              "writer's sheet")
                                   .arg(numbers.size() - replaced)
                                   .arg(numbers.size()));
    mended.append(xml.constData() + done, xml.size() - done);
    return mended;
}

struct UnzipCloser
{
    void operator()(void* archive) const { unzClose(archive); }
};
struct ZipCloser
{
    void operator()(void* archive) const { zipClose(archive, nullptr); }
};

[[noreturn]] void ThrowArchiveError(const QString& what)
{
    throw VeltraError(QStringLiteral("Cannot build the workbook: %1").arg(what));
}

// Copies the archive at from to to, every member as it is but the sheets
// ("xl/worksheets/sheetN.xml", N counting the sheets from 1), whose numbers are written
// with their exact texts.
void CopyWithExactNumbers(const QString& from, const QString& to,
                          const QList<WorkbookSheet>& sheets, const QList<NumberTexts>& numbers)
{
    // A member larger than this is no sheet the writer can have made within Excel's limits.
    constexpr uLong kMaxMemberSize = uLong(1) << 32;
    constexpr qsizetype kChunk = qsizetype(1) << 30;
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    std::unique_ptr<void, UnzipCloser> in(unzOpen(fromName.constData()));
    if (!in)
        ThrowArchiveError(QStringLiteral("the writer's archive cannot be opened"));
    std::unique_ptr<void, ZipCloser> out(zipOpen(toName.constData(), APPEND_STATUS_CREATE));
    if (!out)
        ThrowArchiveError(QStringLiteral("the archive cannot be created"));

    for (int status = unzGoToFirstFile(in.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(in.get())) {
        if (status != UNZ_OK)
            ThrowArchiveError(QStringLiteral("the writer's archive cannot be read"));
        unz_file_info info{};
        char name[256];
        if (unzGetCurrentFileInfo(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.uncompressed_size > kMaxMemberSize)
            ThrowArchiveError(QStringLiteral("a member of the writer's archive cannot be read"));
        QByteArray bytes(qsizetype(info.uncompressed_size), Qt::Uninitialized);
        if (unzOpenCurrentFile(in.get()) != UNZ_OK)
            ThrowArchiveError(QStringLiteral("\"%1\" cannot be opened").arg(QLatin1String(name)));
        qsizetype got = 0;
        while (got < bytes.size()) {
            const unsigned chunk = unsigned(std::min(bytes.size() - got, kChunk));
            const int n = unzReadCurrentFile(in.get(), bytes.data() + got, chunk);
            if (n <= 0)
                break;
            got += n;
        }
        if (unzCloseCurrentFile(in.get()) != UNZ_OK || got != bytes.size())
            ThrowArchiveError(QStringLiteral("\"%1\" cannot be read").arg(QLatin1String(name)));

        const QByteArray member(name);
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            if (member == "xl/worksheets/sheet" + QByteArray::number(s + 1) + ".xml")
                bytes = WithExactNumbers(bytes, numbers[s], sheets[s].name);
        }

        zip_fileinfo zipInfo{};
        zipInfo.tmz_date.tm_sec = info.tmu_date.tm_sec;
        zipInfo.tmz_date.tm_min = info.tmu_date.tm_min;
        zipInfo.tmz_date.tm_hour = info.tmu_date.tm_hour;
        zipInfo.tmz_date.tm_mday = info.tmu_date.tm_mday;
        zipInfo.tmz_date.tm_mon = info.tmu_date.tm_mon;
        zipInfo.tmz_date.tm_year = info.tmu_date.tm_year;
        bool written = zipOpenNewFileInZip(out.get(), name, &zipInfo, nullptr, 0, nullptr, 0,
                                           nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
        for (qsizetype put = 0; written && put < bytes.size(); put += kChunk) {
            const unsigned chunk = unsigned(std::min(bytes.size() - put, kChunk));
            written = zipWriteInFileInZip(out.get(), bytes.constData() + put, chunk) == ZIP_OK;
        }
        if (!written || zipCloseFileInZip(out.get()) != ZIP_OK)
            ThrowArchiveError(QStringLiteral("\"%1\" cannot be written").arg(QLatin1String(name)));
    }
    if (zipClose(out.release(), nullptr) != ZIP_OK)
        ThrowArchiveError(QStringLiteral("the archive cannot be closed"));
}

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// Collects the first failure of the writer's calls with the cell it concerns.
class SheetWriter
{
public:
    SheetWriter(lxw_worksheet* worksheet, const QString& name) : m_sheet(worksheet), m_name(name) {}

    void Check(lxw_error error, qsizetype row, qsizetype column) const
    {
        if (error != LXW_NO_ERROR)
            ThrowSheetError(
                m_name, QStringLiteral("cell %1: %2")
                            .arg(CellName(row, column), QString::fromUtf8(lxw_strerror(error))));
    }

    void Text(qsizetype row, qsizetype column, const QString& text, lxw_format* format) const
    {
        if (text.size() > kMaxCellText)
            ThrowSheetError(m_name, QStringLiteral("cell %1: the text has %2 characters, a "
                                                   "cell holds at most %3")
                                        .arg(CellName(row, column))
                                        .arg(text.size())
                                        .arg(kMaxCellText));
        const QByteArray utf8 = text.toUtf8();
        Check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row),
                                     static_cast<lxw_col_t>(column), utf8.constData(), format),
              row, column);
    }

    void Number(qsizetype row, qsizetype column, double value, lxw_format* format) const
    {
        Check(worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row),
                                     static_cast<lxw_col_t>(column), value, format),
              row, column);
    }

    void Logical(qsizetype row, qsizetype column, bool value, lxw_format* format) const
    {
        Check(worksheet_write_boolean(m_sheet, static_cast<lxw_row_t>(row),
                                      static_cast<lxw_col_t>(column), value ? 1 : 0, format),
              row, column);
    }

private:
    lxw_worksheet* m_sheet;
    const QString& m_name;
};

void WriteSheet(lxw_workbook* workbook, lxw_worksheet* worksheet, const WorkbookSheet& sheet,
                NumberTexts& numbers)
{
    lxw_format* header = workbook_add_format(workbook);
    lxw_format* number = nullptr;
    if (header == nullptr)
        ThrowSheetError(sheet.name, QStringLiteral("no memory for a cell format"));
    format_set_bold(header);
    if (sheet.decimals >= 0) {
        number = workbook_add_format(workbook);
        if (number == nullptr)
            ThrowSheetError(sheet.name, QStringLiteral("no memory for a cell format"));
        format_set_num_format(number, DecimalsFormat(sheet.decimals).toLatin1().constData());
    }

    const SheetWriter writer(worksheet, sheet.name);
    QList<qsizetype> widths;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QList<QVariant>& row = sheet.rows[r];
        if (row.size() > kMaxColumns)
            ThrowSheetError(sheet.name, QStringLiteral("row %1 has %2 cells, a sheet holds at "
                                                       "most %3 columns")
                                            .arg(r + 1)
                                            .arg(row.size())
                                            .arg(kMaxColumns));
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        const bool isHeader = r < sheet.headerRows;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QVariant& value = row[c];
            qsizetype shown = 0;
            if (!value.isValid() || value.isNull()) {
                if (isHeader)
                    writer.Check(worksheet_write_blank(worksheet, static_cast<lxw_row_t>(r),
                                                       static_cast<lxw_col_t>(c), header),
                                 r, c);
            } else if (IsNumeric(value)) {
                const double x = value.toDouble();
                if (std::isfinite(x)) {
                    writer.Number(r, c, x, isHeader ? header : number);
                    numbers.insert(CellName(r, c).toLatin1(), ExactNumberText(x));
                    shown = ShownLength(x, sheet.decimals);
                } else {
                    const QString text = NonFiniteText(x);
                    writer.Text(r, c, text, isHeader ? header : nullptr);
                    shown = text.size();
                }
            } else if (value.typeId() == QMetaType::Bool) {
                writer.Logical(r, c, value.toBool(), isHeader ? header : nullptr);
                shown = 5;
            } else {
                const QString text = value.toString();
                writer.Text(r, c, text, isHeader ? header : nullptr);
                shown = LongestLine(text);
            }
            widths[c] = std::max(widths[c], shown);
        }
    }

    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (widths[c] == 0)
            continue;
        // Two characters of room beside the content, as a spreadsheet's own fit leaves.
        const double width = std::clamp(static_cast<double>(widths[c]) + 2.0, kMinWidth, kMaxWidth);
        writer.Check(worksheet_set_column(worksheet, static_cast<lxw_col_t>(c),
                                          static_cast<lxw_col_t>(c), width, nullptr),
                     0, c);
    }
    if (sheet.headerRows > 0 && !sheet.rows.isEmpty())
        worksheet_freeze_panes(worksheet, static_cast<lxw_row_t>(sheet.headerRows), 0);
}

} // namespace

QByteArray BuildWorkbook(const QList<WorkbookSheet>& sheets)
{
    if (sheets.isEmpty())
        throw VeltraError(QStringLiteral("Cannot build the workbook: it has no sheet"));
    QList<QString> names;
    for (const WorkbookSheet& sheet : sheets) {
        CheckSheetName(sheet.name, names);
        names << sheet.name;
        if (sheet.rows.size() > kMaxRows)
            ThrowSheetError(sheet.name, QStringLiteral("%1 rows, a sheet holds at most %2")
                                            .arg(sheet.rows.size())
                                            .arg(kMaxRows));
        if (sheet.headerRows < 0 || sheet.headerRows > kMaxRows)
            ThrowSheetError(
                sheet.name,
                QStringLiteral("%1 header rows is not a count of rows").arg(sheet.headerRows));
        if (sheet.decimals < -1 || sheet.decimals > kMaxDecimals)
            ThrowSheetError(sheet.name, QStringLiteral("%1 decimal places (allowed: -1 for "
                                                       "General, 0 to %2)")
                                            .arg(sheet.decimals)
                                            .arg(kMaxDecimals));
    }

    // The writer puts the workbook into a named file, and its working files beside it,
    // both in a private folder that disappears with this call. Its numbers are formatted
    // in the C locale, then written again with every digit they need.
    const CNumbersOnThisThread cNumbers;
    QTemporaryDir folder;
    if (!folder.isValid())
        throw VeltraError(QStringLiteral("Cannot build the workbook: no temporary folder: %1")
                              .arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray pathBytes = QFile::encodeName(path);
    QByteArray tmpdir = QFile::encodeName(folder.path());
    QList<NumberTexts> numbers(sheets.size());
    LibraryMessages messages;
    try {
        lxw_workbook_options options{};
        options.tmpdir = tmpdir.data();
        std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
            workbook_new_opt(pathBytes.constData(), &options));
        if (!workbook)
            throw VeltraError(
                QStringLiteral("Cannot build the workbook: the writer did not start"));
        for (qsizetype s = 0; s < sheets.size(); ++s) {
            const QByteArray name = sheets[s].name.toUtf8();
            lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), name.constData());
            if (worksheet == nullptr)
                ThrowSheetError(sheets[s].name, QStringLiteral("the writer refused the sheet"));
            WriteSheet(workbook.get(), worksheet, sheets[s], numbers[s]);
        }
        // workbook_close frees the workbook whatever its result.
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            // "File too large (Zip generic error ...)": the system's reason first.
            QString library = QString::fromUtf8(lxw_strerror(closed));
            if (library.endsWith(u'.'))
                library.chop(1);
            const QString reason = LibraryReason(messages.take());
            throw VeltraError(
                QStringLiteral("Cannot build the workbook in the temporary folder \"%1\": %2")
                    .arg(QDir::tempPath(), reason.isEmpty()
                                               ? library
                                               : reason + QStringLiteral(" (") + library + u')'));
        }
    } catch (const VeltraError& error) {
        // The library's own account of the failure joins the message.
        const QString reason = LibraryReason(messages.take());
        if (reason.isEmpty())
            throw;
        throw VeltraError(error.message() + QStringLiteral(" (") + reason + u')');
    }
    messages.end();
    const QString exactPath = folder.filePath(QStringLiteral("exact.xlsx"));
    CopyWithExactNumbers(path, exactPath, sheets, numbers);
    QFile file(exactPath);
    if (!file.open(QIODevice::ReadOnly))
        throw VeltraError(QStringLiteral("Cannot build the workbook: %1").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw VeltraError(QStringLiteral("Cannot build the workbook: the writer left an empty "
                                         "file"));
    return bytes;
}

void WriteWorkbookFile(const QString& path, const QList<WorkbookSheet>& sheets)
{
    WriteFileOrThrow(path, BuildWorkbook(sheets));
}

} // namespace veltra
