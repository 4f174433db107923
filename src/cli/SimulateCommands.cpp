// simulate: runs an exposure scenario (or only checks it) and prints or saves its result
// table as text, JSON or CSV, writes it as a report (RTF or PDF), or writes the scenario
// as an R or Python script.
#include "cli/CliCommand.h"

#include "scenario/Scenario.h"
#include "scenario/ScenarioReport.h"
#include "scenario/ScenarioScript.h"
#include "scenario/Simulation.h"
#include "scenario/SimulationOutput.h"
#include "util/FileChecks.h"
#include "util/PageSetup.h"
#include "util/RtfWriter.h"
#include "util/SafeFile.h"
#include "util/VeltraError.h"
#include "util/Workbook.h"

#include <QLocale>
#include <QTextDocument>

namespace veltra {

namespace {

QByteArray ResultBytes(const SimulationResult& result, const QString& format,
                       const CsvDialect& dialect)
{
    if (format == u"json")
        return SimulationJson(result);
    if (format == u"csv")
        return SimulationCsv(result, dialect);
    return (SimulationLines(result).join(u'\n') + u'\n').toUtf8();
}

} // namespace

void RunSimulate(CliContext& context, QStringList args)
{
    const QString usage = QStringLiteral(
        "simulate needs a scenario file, and takes --check, --iterations N, --seed S, "
        "--threads T, --format text|json|csv|xlsx, --script r|python, --report FILE, "
        "--paper a4|letter and -o FILE");
    const CliArguments arguments(QStringLiteral("simulate"), std::move(args),
                                 QList<CliOption>{{"--check"},
                                                  {"--iterations", "a whole number"},
                                                  {"--seed", "a whole number"},
                                                  {"--threads", "a whole number"},
                                                  {"--format", "text, json, csv or xlsx"},
                                                  {"--script", "r or python"},
                                                  {"--report", "a file name"},
                                                  {"--paper", "a4 or letter"},
                                                  {"-o", "a file name"}} +
                                     CsvOptions(),
                                 1);
    const QString path = arguments.at(0);
    const CsvDialect dialect = CsvDialectOption(arguments, QStringLiteral("simulate"));
    if (path.isNull())
        throw CliUsageError(usage);
    const bool check = arguments.has("--check");
    RunOptions options;
    options.databaseDir = context.dbDir;
    if (arguments.has("--iterations"))
        options.iterations =
            arguments.boundedValue64("--iterations", 1, Scenario::MaxIterations, 0);
    // Seeds are whole numbers a JSON number holds exactly, as in the scenario file.
    if (arguments.has("--seed"))
        options.seed = quint64(arguments.boundedValue64("--seed", 0, qint64(1) << 53, 0));
    if (arguments.has("--threads"))
        options.threads = arguments.boundedValue("--threads", 1, 64, 1);
    const QString format = arguments.choice("--format",
                                            {QStringLiteral("text"), QStringLiteral("json"),
                                             QStringLiteral("csv"), QStringLiteral("xlsx")},
                                            QStringLiteral("text"));
    const QString script =
        arguments.choice("--script", {QStringLiteral("r"), QStringLiteral("python")}, {});
    const QString outputPath = arguments.value("-o");
    const QString reportPath = arguments.value("--report");
    std::optional<PaperSize> paper;
    if (arguments.has("--paper") && !(paper = ParsePaperSize(arguments.value("--paper"))))
        throw CliUsageError(QStringLiteral("simulate: --paper needs a4 or letter"));

    if (format == u"xlsx" && outputPath.isEmpty())
        throw CliUsageError(QStringLiteral("simulate: --format xlsx needs -o FILE"));
    if (arguments.has("--script") &&
        (check || arguments.has("--format") || arguments.has("--report")))
        throw CliUsageError(
            QStringLiteral("simulate: --script takes no --check, --format or --report"));
    if (arguments.has("--report") && (check || arguments.has("--format") || arguments.has("-o")))
        throw CliUsageError(QStringLiteral("simulate: --report takes no --check, --format or -o"));
    if (check && (arguments.has("--format") || arguments.has("-o")))
        throw CliUsageError(QStringLiteral("simulate: --check takes no --format or -o"));
    if (paper && reportPath.isEmpty())
        throw CliUsageError(QStringLiteral("simulate: --paper goes with --report"));

    // The scenario file is never replaced by what the command writes, whatever name or
    // link leads to it.
    for (const char* option : {"-o", "--report"})
        RefuseOutputOverInput(QLatin1String(option), arguments.value(option),
                              QStringLiteral("the scenario file"), path);
    Scenario scenario = ReadScenarioFile(path);
    if (check) {
        context.printLines(CheckScenario(scenario, options));
        return;
    }
    if (!script.isEmpty()) {
        // The script runs the scenario as this command would, with its overrides.
        if (options.iterations)
            scenario.iterations = *options.iterations;
        if (options.seed)
            scenario.seed = *options.seed;
        const QByteArray bytes =
            ScenarioScript(scenario, context.dbDir, ParseScriptLanguage(script)).toUtf8();
        if (outputPath.isEmpty())
            context.out << QString::fromUtf8(bytes);
        else
            context.writeOutput(outputPath, bytes);
        return;
    }
    const SimulationResult result = RunScenario(scenario, options);
    if (!reportPath.isEmpty()) {
        const PaperSize paperSize = paper.value_or(LocalePaperSize(QLocale()));
        if (IsStandardOutput(reportPath))
            context.writeOutput(reportPath, DocumentToRtf(*BuildScenarioReport(result), paperSize));
        else
            WriteScenarioReport(result, reportPath, paperSize);
    } else if (format == u"xlsx") {
        context.writeOutput(outputPath, BuildWorkbook(SimulationWorkbook(result)));
    } else if (outputPath.isEmpty()) {
        context.out << QString::fromUtf8(ResultBytes(result, format, dialect));
    } else {
        context.writeOutput(outputPath, ResultBytes(result, format, dialect));
    }
    // A result whose every run failed is still written, with each run's error; then the
    // command fails.
    if (const QString reason = NoResultReason(result); !reason.isEmpty())
        throw VeltraError(reason);
}

} // namespace veltra
