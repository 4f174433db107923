#include "cli/CliApp.h"

#include "cli/CliCommand.h"
#include "util/NumberFormat.h"
#include "util/VeltraError.h"

#include "app/DatabaseFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

namespace veltra {

// ReportCommands.cpp
void RunReport(CliContext& context, QStringList args);

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The commands in the order --help lists them. In the examples, {db} stands for the
// sample database and {examples} for the example scenarios that come with the program.
const CliCommand Commands[] = {
    {"dump",
     "dump FILE [--filter EXPR] [--ignore-case] [--index NAMES]\n"
     "     [--save-as OUT [--form utf8|plain]]",
     "the packet's fields and the rows the table shows", RunDump,
     "--filter EXPR      show only the rows the filter expression takes\n"
     "--ignore-case      compare texts in the filter ignoring case\n"
     "--index NAMES      order the rows by these fields (separated by \";\")\n"
     "--save-as OUT      save the table to OUT as well\n"
     "--form utf8|plain  the packet form of the saved file (default utf8)",
     "veltra-cli --db {db} dump daten1a.xml --filter \"Variable = 'BW_kg'\" --index DataSource"},
    {"convert", "convert [FILE]", "the converted table of the GF lines in FILE (or stdin)",
     RunConvert, "", "veltra-cli --db {db} functions 1001 2 | veltra-cli convert"},
    {"functions", "functions ID [GROUP]",
     "the Selected Functions view of row ID at age group GROUP", RunFunctions, "",
     "veltra-cli --db {db} functions 1001 2"},
    {"restrictions", "restrictions ID", "the restriction display of the parameter row ID",
     RunRestrictions, "", "veltra-cli --db {db} restrictions 1001"},
    {"update-status", "update-status ID", "the update status lines of the parameter row ID",
     RunUpdateStatus, "", "veltra-cli --db {db} update-status 1001"},
    {"table",
     "table fixed|csv|tab DATAFILE [--digits N] [--decimals N]\n"
     "      [--columns NAME,...] [--separator SEP] [-o FILE]\n"
     "table xlsx DATAFILE -o FILE.xlsx [--digits N] [--decimals N]\n"
     "      [--columns NAME,...]",
     "the formatted, CSV or tab-delimited result table of DATAFILE, or its Excel workbook",
     RunTable,
     "--digits N         width of the number cells, 6 to 14 (default 9)\n"
     "--decimals N       decimal places, 0 to 7 (default 2)\n"
     "--columns NAME,... the checked fields (default: every field)\n"
     "--separator SEP    the CSV separator: \";\" (default), \",\" or tab\n"
     "--decimal-separator SEP\n"
     "                   \".\" or \",\" in numbers (default: the user's locale)\n"
     "-o FILE            write to FILE instead of standard output (\"-\": standard output)",
     "veltra-cli --db {db} table csv ef0001.xml --columns AGEGRP,NOBS,MEAN,P50"},
    {"formtab", "formtab FORMATFILE DATAFILE",
     "the table that the format lines of FORMATFILE make of DATAFILE", RunFormTab, "",
     "veltra-cli --db {db} formtab {format} ef0001.xml"},
    {"command-table", "command-table ID [--top N] [--exclude-gf]",
     "the command/parameter table of the parameter row ID", RunCommandTable,
     "--top N            the ranks 1 to N of each age group, 1 to 5 (default 2)\n"
     "--exclude-gf       leave out the GF lines",
     "veltra-cli --db {db} command-table 1001 --top 3"},
    {"report", "report ID [-o FILE] [--paper a4|letter]",
     "the documentation report of the parameter row ID (-o: RTF or PDF)", RunReport,
     "-o FILE            write the report to FILE: PDF when it ends in .pdf, else RTF\n"
     "                   (\"-\": RTF on standard output)\n"
     "--paper a4|letter  the paper of the file (default: the locale's)",
     "veltra-cli --db {db} report 1001 -o report.pdf"},
    {"index", "index", "writes the search index veltraIndex.xml; prints its protocol", RunIndex, "",
     "mkdir mydb && cp {db}/*.xml mydb && veltra-cli --db mydb index"},
    {"search",
     "search [TERM1 [TERM2 [TERM3]]] [--op1 AND|OR] [--op2 AND|OR]\n"
     "       [--exclude TERM4] [--language german|english|none] [--show-filter]",
     "ID, PS, Variable, Sex and DataSource of each parameter row found", RunSearch,
     "--op1 AND|OR       how TERM2 joins TERM1 (default AND)\n"
     "--op2 AND|OR       how TERM3 joins the others (default AND)\n"
     "--exclude TERM4    leave out the rows holding TERM4\n"
     "--language NAME    german drops the last two characters of each term\n"
     "--show-filter      print the filter expression first",
     "veltra-cli --db {db} search weight --op1 OR height"},
    {"keywords", "keywords german|english",
     "the German or English keyword list of an index generation", RunKeywords, "",
     "veltra-cli --db {db} keywords english"},
    {"list",
     "list headlines|topics|parameters\n"
     "     [--order varnames|restriction|a+b|datasource]",
     "a check list of the headline, topic or parameter table", RunList,
     "--order NAME       the order of the parameter rows (default a+b)",
     "veltra-cli --db {db} list parameters --order datasource"},
    {"fits", "fits ID [--group N] [--format text|json|csv|xlsx] [-o FILE]",
     "the fitted distributions of age group N of the parameter row ID", RunFits,
     "--group N          the age group, the data file's row number (default 1)\n"
     "--format NAME      text (default), json, csv or xlsx (xlsx needs -o)\n"
     "--separator SEP    the CSV separator: \";\" (default), \",\" or tab\n"
     "--decimal-separator SEP\n"
     "                   \".\" or \",\" in numbers (default: the user's locale)\n"
     "-o FILE            write to FILE instead of standard output (\"-\": standard output)",
     "veltra-cli --db {db} fits 1001 --group 3 --format json"},
    {"simulate",
     "simulate SCENARIO [--iterations N] [--seed S] [--threads T]\n"
     "         [--format text|json|csv|xlsx] [-o FILE] | simulate --check SCENARIO\n"
     "         | simulate SCENARIO [--iterations N] [--seed S] --script r|python [-o FILE]\n"
     "         | simulate SCENARIO [...] --report FILE.rtf|FILE.pdf [--paper a4|letter]",
     "the Monte Carlo result of an exposure scenario, one row an age group", RunSimulate,
     "--check            only read and check the scenario; print what it would run\n"
     "--iterations N     the iterations of each age run (default: the scenario's)\n"
     "--seed S           the seed, 0 to 2^53 (default: the scenario's)\n"
     "--threads T        worker threads, 1 to 64; the result does not depend on them\n"
     "--format NAME      text (default), json, csv or xlsx (xlsx needs -o)\n"
     "--separator SEP    the CSV separator: \";\" (default), \",\" or tab\n"
     "--decimal-separator SEP\n"
     "                   \".\" or \",\" in numbers (default: the user's locale)\n"
     "--script r|python  write the scenario as an R or Python script instead\n"
     "--report FILE      write the report: PDF when FILE ends in .pdf, else RTF\n"
     "--paper a4|letter  the paper of the report (default: the locale's)\n"
     "-o FILE            write to FILE instead of standard output (\"-\": standard output)",
     "veltra-cli --db {db} simulate {examples}/soil.vscenario.json --iterations 10000"},
};

const char* const UsageHead =
    "Usage: veltra-cli [--db DIR] [--decimal-separator SEP] COMMAND [ARGS...]\n"
    "       veltra-cli --help | --version\n"
    "\n"
    "Global options:\n"
    "  --db DIR                 the database directory (topics.xml, para1.xml,\n"
    "                           daten1a.xml, the data files); default: the current\n"
    "                           directory. Table files given to commands are resolved\n"
    "                           against it.\n"
    "  --decimal-separator SEP  \".\" or \",\" for numbers written; default: the user's locale\n"
    "\n"
    "Commands:\n";

const char* const UsageTail = "\n"
                              "Exit status: 0 success, 1 the operation failed, 2 usage error.\n";

/// The column the summaries of the commands and the global options start in.
constexpr qsizetype SummaryColumn = 27;

QString UsageText()
{
    QString text = QLatin1String(UsageHead);
    for (const CliCommand& command : Commands) {
        const QStringList usage = QString::fromLatin1(command.usage).split(QLatin1Char('\n'));
        const QString first = QStringLiteral("  ") + usage.first();
        // A short one-line usage has its summary beside it, a longer one below it.
        if (usage.size() == 1 && first.size() + 2 <= SummaryColumn) {
            text += first.leftJustified(SummaryColumn) + QLatin1String(command.summary) +
                    QLatin1Char('\n');
            continue;
        }
        for (const QString& line : usage)
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
        text += QString(SummaryColumn, QLatin1Char(' ')) + QLatin1String(command.summary) +
                QLatin1Char('\n');
    }
    return text + QLatin1String(UsageTail);
}

// The folders the examples of the help texts name: the sample database and the example
// scenarios installed with the program, or the copies beside the executable in a build.
QString ExampleText(const QString& example)
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    QString database = InstalledSampleFolder(executableDir);
    QString examples = QDir::cleanPath(database + QStringLiteral("/../examples"));
    if (database.isEmpty()) {
        database = executableDir;
        examples = QDir(executableDir).filePath(QStringLiteral("examples"));
    }
    QString text = example;
    text.replace(QStringLiteral("{db}"), database);
    text.replace(QStringLiteral("{examples}"), examples);
    text.replace(QStringLiteral("{format}"),
                 QDir(executableDir).filePath(QStringLiteral("veltra.txt")));
    return text;
}

// The help of one command: its usage, what it prints, its options and one example.
QString CommandHelp(const CliCommand& command)
{
    QString text = QStringLiteral("Usage: veltra-cli [--db DIR] [--decimal-separator SEP] ");
    const QStringList usage = QString::fromLatin1(command.usage).split(QLatin1Char('\n'));
    text += usage.first() + QLatin1Char('\n');
    for (qsizetype i = 1; i < usage.size(); ++i)
        text += QString(7, QLatin1Char(' ')) + usage[i] + QLatin1Char('\n');
    text += QLatin1Char('\n') + QLatin1String(command.summary) + QStringLiteral(".\n");
    if (*command.options != '\0') {
        text += QStringLiteral("\nOptions:\n");
        for (const QString& line : QString::fromLatin1(command.options).split(QLatin1Char('\n')))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    text += QStringLiteral("  -h, --help         this help\n");
    text += QStringLiteral("\nExample:\n  ") + ExampleText(QLatin1String(command.example)) +
            QLatin1Char('\n');
    return text + QLatin1String(UsageTail);
}

// True when the arguments of a command ask for its help: -h or --help before any "--".
bool AsksForHelp(const QStringList& args)
{
    for (const QString& arg : args) {
        if (arg == QLatin1String("--"))
            return false;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help"))
            return true;
    }
    return false;
}

const CliCommand* FindCommand(const QString& name)
{
    for (const CliCommand& command : Commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace

CliApp::CliApp() : m_out(stdout), m_err(stderr)
{
    m_out.setEncoding(QStringConverter::Utf8);
    m_err.setEncoding(QStringConverter::Utf8);
}

bool CliApp::NeedsGuiApplication(const QStringList& arguments)
{
    auto pdfAfter = [&arguments](const QString& option) {
        const qsizetype at = arguments.indexOf(option);
        return at > 0 &&
               arguments.value(at + 1).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    };
    return (arguments.contains(QStringLiteral("report")) && pdfAfter(QStringLiteral("-o"))) ||
           (arguments.contains(QStringLiteral("simulate")) && pdfAfter(QStringLiteral("--report")));
}

int CliApp::usageError(const QString& message)
{
    m_out.flush();
    m_err << "veltra-cli: " << message << "\n\n" << UsageText();
    m_err.flush();
    return ExitUsage;
}

int CliApp::run(const QStringList& arguments)
{
    QStringList args = arguments.mid(1);
    QString dbDir = QDir::currentPath();
    bool haveDb = false, haveSeparator = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("-")) &&
           args.first() != QLatin1String("-")) {
        QString option = args.takeFirst();
        if (option == QLatin1String("--"))
            break;
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            m_out << UsageText();
            return finish(ExitOk);
        }
        if (option == QLatin1String("--version")) {
            m_out << "veltra-cli " VELTRA_VERSION "\n";
            return finish(ExitOk);
        }
        // "--db=DIR" is "--db DIR" in one argument.
        std::optional<QString> value;
        if (const qsizetype equals = option.indexOf(u'='); equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        }
        auto takeValue = [&]() -> std::optional<QString> {
            if (value)
                return value;
            if (args.isEmpty())
                return std::nullopt;
            return args.takeFirst();
        };
        if (option == QLatin1String("--db")) {
            if (haveDb)
                return usageError(QStringLiteral("option \"--db\" given more than once"));
            haveDb = true;
            const std::optional<QString> dir = takeValue();
            if (!dir || dir->isEmpty())
                return usageError(QStringLiteral("--db needs a directory"));
            dbDir = *dir;
            if (!QFileInfo(dbDir).isDir())
                return usageError(QStringLiteral("--db: \"%1\" is not a directory").arg(dbDir));
        } else if (option == QLatin1String("--decimal-separator")) {
            if (haveSeparator)
                return usageError(
                    QStringLiteral("option \"--decimal-separator\" given more than once"));
            haveSeparator = true;
            const std::optional<QString> sep = takeValue();
            if (!sep)
                return usageError(QStringLiteral("--decimal-separator needs \".\" or \",\""));
            if (*sep != QLatin1String(".") && *sep != QLatin1String(","))
                return usageError(
                    QStringLiteral("--decimal-separator must be \".\" or \",\", not \"%1\"")
                        .arg(*sep));
            SetDecimalSeparator(sep->at(0));
        } else {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(option));
        }
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("no command given"));

    const QString name = args.takeFirst();
    const CliCommand* command = FindCommand(name);
    if (!command)
        return usageError(QStringLiteral("unknown command \"%1\"").arg(name));
    if (AsksForHelp(args)) {
        m_out << CommandHelp(*command);
        return finish(ExitOk);
    }

    // The one place where a command's failure becomes a message and an exit status.
    CliContext context{m_out, m_err, dbDir};
    int status = ExitOk;
    try {
        command->run(context, args);
    } catch (const CliUsageError& e) {
        status = usageError(e.message());
    } catch (const VeltraError& e) {
        m_out.flush();
        m_err << "veltra-cli: " << e.message() << '\n';
        status = ExitFailed;
    } catch (const std::bad_alloc&) {
        m_out.flush();
        m_err << "veltra-cli: not enough memory for " << name << '\n';
        status = ExitFailed;
    } catch (const std::exception& e) {
        m_out.flush();
        m_err << "veltra-cli: " << QString::fromLocal8Bit(e.what()) << '\n';
        status = ExitFailed;
    }
    return finish(status);
}

int CliApp::finish(int status)
{
    // Output that did not reach its file or pipe is a failure, not a success: a full
    // disk, an I/O error. A reader that has gone (EPIPE, after "| head") ends the
    // program quietly, as other filters do.
    errno = 0;
    m_out.flush();
    int error = m_out.status() == QTextStream::Ok ? 0 : errno;
    bool failed = m_out.status() != QTextStream::Ok;
    if (std::fflush(stdout) != 0) {
        failed = true;
        error = errno;
    }
    failed = failed || std::ferror(stdout) != 0;
    if (failed && error != EPIPE) {
        m_err << "veltra-cli: cannot write standard output: "
              << QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)) << '\n';
        status = ExitFailed;
    } else if (failed && status == ExitOk) {
        status = ExitFailed;
    }
    m_err.flush();
    return status;
}

int CloseStandardOutput(int status)
{
    // Closing reports what a file system keeps until then (a network file system's
    // deferred write error).
    errno = 0;
    if (std::fclose(stdout) == 0 || errno == EPIPE)
        return status;
    std::fprintf(stderr, "veltra-cli: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace veltra
