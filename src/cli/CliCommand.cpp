#include "cli/CliCommand.h"

#include "data/ReferenceDatabase.h"
#include "util/GeneratorResult.h"
#include "util/NumberFormat.h"
#include "util/ProtocolLog.h"
#include "util/SafeFile.h"
#include "util/VeltraError.h"

#include <QDir>
#include <QFileInfo>

namespace veltra {

void CliContext::printLines(const QStringList& lines)
{
    for (const QString& line : lines)
        printLine(line);
}

void CliContext::writeOutput(const QString& path, const QByteArray& bytes)
{
    if (!IsStandardOutput(path)) {
        WriteFileOrThrow(path, bytes);
        return;
    }
    // The bytes go out as they are, after whatever the text stream holds.
    out.flush();
    QIODevice* device = out.device();
    if (device == nullptr || device->write(bytes) != bytes.size())
        throw VeltraError(QStringLiteral("cannot write standard output: %1")
                              .arg(device ? device->errorString() : QStringLiteral("no device")));
}

QString CliContext::databasePath(const QString& name) const
{
    return QFileInfo(name).isAbsolute() ? name : QDir(dbDir).filePath(name);
}

namespace {

/// "-3" and "-2147483648" are numbers, not options.
bool LooksLikeOption(const QString& arg)
{
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-')))
        return false;
    bool number = false;
    (void)arg.toDouble(&number);
    return !number;
}

} // namespace

CliArguments::CliArguments(const QString& command, QStringList args,
                           const QList<CliOption>& options, qsizetype maxPositional)
    : m_command(command)
{
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (optionsEnded || !LooksLikeOption(arg)) {
            if (m_positional.size() == maxPositional)
                throw CliUsageError(
                    QStringLiteral("%1: unexpected argument \"%2\"").arg(command, arg));
            m_positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name=value" is "--name value" in one argument.
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf(u'=') : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        const CliOption* option = nullptr;
        for (const CliOption& known : options) {
            if (name == QLatin1String(known.name))
                option = &known;
        }
        if (!option)
            throw CliUsageError(QStringLiteral("%1: unknown option \"%2\"").arg(command, name));
        if (m_values.contains(name))
            throw CliUsageError(
                QStringLiteral("%1: option \"%2\" given more than once").arg(command, name));
        QString value;
        if (!option->value) {
            if (equals >= 0)
                throw CliUsageError(QStringLiteral("%1: %2 takes no value").arg(command, name));
        } else if (equals >= 0) {
            value = arg.mid(equals + 1);
            if (value.isEmpty() && !option->allowEmpty)
                throw CliUsageError(QStringLiteral("%1: %2 needs %3")
                                        .arg(command, name, QLatin1String(option->value)));
        } else {
            if (i + 1 == args.size() || (args.at(i + 1).isEmpty() && !option->allowEmpty))
                throw CliUsageError(QStringLiteral("%1: %2 needs %3")
                                        .arg(command, name, QLatin1String(option->value)));
            value = args.at(++i);
        }
        m_values.insert(name, value);
    }
}

int CliArguments::boundedValue(const char* name, int min, int max, int fallback) const
{
    return int(boundedValue64(name, min, max, fallback));
}

qint64 CliArguments::boundedValue64(const char* name, qint64 min, qint64 max, qint64 fallback) const
{
    if (!has(name))
        return fallback;
    bool ok = false;
    const qint64 number = value(name).toLongLong(&ok);
    if (!ok || number < min || number > max)
        throw CliUsageError(QStringLiteral("%1: %2 needs a whole number from %3 to %4")
                                .arg(m_command, QLatin1String(name))
                                .arg(min)
                                .arg(max));
    return number;
}

QString CliArguments::choice(const char* name, const QStringList& choices,
                             const QString& fallback) const
{
    if (!has(name))
        return fallback;
    const QString chosen = value(name);
    if (!choices.contains(chosen)) {
        QString list = choices.first();
        for (qsizetype i = 1; i < choices.size(); ++i)
            list += (i + 1 == choices.size() ? QStringLiteral(" or ") : QStringLiteral(", ")) +
                    choices[i];
        throw CliUsageError(QStringLiteral("%1: %2 needs %3, not \"%4\"")
                                .arg(m_command, QLatin1String(name), list, chosen));
    }
    return chosen;
}

QList<CliOption> CsvOptions()
{
    return {{"--separator", "\";\", \",\" or tab"}, {"--decimal-separator", "\".\" or \",\""}};
}

CsvDialect CsvDialectOption(const CliArguments& arguments, const QString& command)
{
    if (arguments.has("--decimal-separator")) {
        const QString chosen =
            arguments.choice("--decimal-separator", {QStringLiteral("."), QStringLiteral(",")}, {});
        SetDecimalSeparator(chosen.at(0));
    }
    CsvDialect dialect = DefaultCsvDialect();
    const QString separator = arguments.choice(
        "--separator", {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("tab")},
        QStringLiteral(";"));
    dialect.separator = separator == u"tab" ? QChar(u'\t') : separator.at(0);
    if (dialect.separator == dialect.decimalSeparator)
        throw CliUsageError(QStringLiteral("%1: the separator and the decimal separator are "
                                           "both \"%2\"; choose two different ones")
                                .arg(command, dialect.separator));
    return dialect;
}

qint64 IdArgument(CliContext& context, const QString& command, const QString& text,
                  const QString& usageMessage)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok) {
        context.err << "veltra-cli: " << command << ": ID must be a whole number\n";
        throw CliUsageError(usageMessage);
    }
    return id;
}

std::unique_ptr<ReferenceDatabase> OpenParameterRow(const CliContext& context, qint64 id)
{
    // The run directory is joined with the data file name by a slash, so it loses a
    // trailing one, as the viewer's does.
    auto database =
        std::make_unique<ReferenceDatabase>(QDir::cleanPath(context.dbDir), context.dbDir);
    database->LoadParameterTable();
    database->LocateParameter(id);
    return database;
}

std::unique_ptr<ReferenceDatabase> OpenParameterDataFile(const CliContext& context, qint64 id)
{
    std::unique_ptr<ReferenceDatabase> database = OpenParameterRow(context, id);
    ConnectCurrentDataFile(*database, id);
    return database;
}

void PrintResult(CliContext& context, const GeneratorResult& result)
{
    context.printLines(result.lines);
    result.throwIfStopped();
}

} // namespace veltra
