// The scenario report written as RTF and PDF and read back by independent readers
// (unrtf, pdftotext, pdfinfo): the scenario's settings, its inputs with their sources, the
// correlations, and every number of the text output's result lines, on either paper; an
// interval bound the iterations leave open, in words.
#include "scenario/ScenarioReport.h"
#include "scenario/SimulationOutput.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace veltra;

namespace {

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Blanks and line breaks collapsed, so a wrapped line reads as one.
QString Collapsed(const QString& text)
{
    return text.simplified();
}

} // namespace

class ScenarioReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readersFindTheScenarioAndItsResults_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("paper");
        QTest::newRow("rtf a4") << QStringLiteral("report.rtf") << QStringLiteral("a4");
        QTest::newRow("pdf a4") << QStringLiteral("report.pdf") << QStringLiteral("a4");
        QTest::newRow("pdf letter") << QStringLiteral("report.PDF") << QStringLiteral("letter");
    }

    void readersFindTheScenarioAndItsResults()
    {
        QFETCH(QString, file);
        QFETCH(QString, paper);
        const bool pdf = file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
        const QString reader = pdf ? QStringLiteral("pdftotext") : QStringLiteral("unrtf");
        if (QStandardPaths::findExecutable(reader).isEmpty())
            QSKIP(qPrintable(reader + QStringLiteral(" is not installed")));

        // Group 1 has no intake group for its age (the intake data start at 18): its run
        // is reported with the reason.
        const Scenario scenario = ReadScenario(R"j({"schema": 1, "name": "Intake per weight",
            "formula": "IR * C / BW", "output": {"name": "dose", "unit": "mg/(kg d)"},
            "iterations": 3000, "seed": 5, "ages": [1, 13, 15], "inputs": [
            {"name": "BW", "parameter": 1001, "fit": "GeneralF"},
            {"name": "IR", "parameter": 1004, "fit": "empirical"},
            {"name": "C", "distribution": "lognormal", "gm": 30, "gsd": 2, "truncate": [5, 200]}],
            "correlations": [{"a": "BW", "b": "IR", "rank": 0.4}]})j",
                                               QStringLiteral("test"));
        RunOptions options;
        options.databaseDir = QStringLiteral(VELTRA_SAMPLE_DIR);
        const SimulationResult result = RunScenario(scenario, options);
        QCOMPARE(result.runs.size(), 3);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(file);
        WriteScenarioReport(result, path, paper == u"a4" ? PaperSize::A4 : PaperSize::Letter);
        const QString text =
            Collapsed(pdf ? Run(reader, {QStringLiteral("-layout"), path, QStringLiteral("-")})
                          : Run(reader, {QStringLiteral("--text"), path}));

        QStringList expected{
            QStringLiteral("Exposure Scenario : Intake per weight"),
            QStringLiteral("dose = IR * C / BW"),
            QStringLiteral("mg/(kg d)"),
            QStringLiteral("Iterations : 3000"),
            QStringLiteral("Seed : 5"),
            QStringLiteral("Latin hypercube"),
            QStringLiteral("parameter ID 1001 (BW_kg)"),
            QStringLiteral("fit GeneralF"),
            QStringLiteral("parameter ID 1004"),
            QStringLiteral("fit empirical"),
            QStringLiteral("Data file ef0001.xml"),
            QStringLiteral("Data file ef0004.xml"),
            QStringLiteral("Body weight (kg) of males and females aged 0 to 80 years"),
            QStringLiteral("lognormal(gm = 30, gsd = 2) truncated to [5, 200]"),
            QStringLiteral("BW IR 0.4"),
            QStringLiteral("IR: ID 1004 has no age group for age 0.5")};
        // Every number of the text output's result lines: N, mean, SD, the percentiles,
        // the intervals' bounds and the sensitivities.
        static const QRegularExpression number(QStringLiteral("= (-?[0-9.e+-]+)"));
        static const QRegularExpression interval(QStringLiteral("(\\S+) to (\\S+) \\(order"));
        for (const QString& line : SimulationLines(result)) {
            if (line.startsWith(QStringLiteral("  input ")))
                continue;
            for (const auto& match : number.globalMatch(line))
                expected << match.captured(1);
            for (const auto& match : interval.globalMatch(line))
                expected << match.captured(1) + QStringLiteral(" - ") + match.captured(2);
        }
        for (const QString& piece : expected)
            QVERIFY2(text.contains(piece), qPrintable(QStringLiteral("not found: ") + piece));

        if (pdf) {
            const QString info = Run(QStringLiteral("pdfinfo"), {path});
            QVERIFY2(
                info.contains(paper == u"a4" ? QStringLiteral("(A4)") : QStringLiteral("(letter)")),
                qPrintable(info));
        } else {
            QVERIFY(text.contains(QStringLiteral("RESULTS")));
        }
    }

    // At 50 iterations no order statistic closes the intervals of P95 and P99 from above:
    // the result table gives the lower bound in words, and the note below it says why.
    void openIntervalBoundsAreSaid()
    {
        const Scenario scenario =
            ReadScenario(R"j({"schema": 1, "name": "Few", "formula": "A * B", "iterations": 50,
            "seed": 3, "sampling": "random", "inputs": [
            {"name": "A", "distribution": "lognormal", "gm": 30, "gsd": 2.5},
            {"name": "B", "distribution": "uniform", "min": 1, "max": 2}]})j",
                         QStringLiteral("test"));
        const SimulationResult result = RunScenario(scenario, RunOptions{});
        const RunResult& run = result.runs.at(0);
        QCOMPARE(run.intervals.size(), 2);
        const QString text = Collapsed(BuildScenarioReport(result)->toPlainText());
        for (const OrderInterval& interval : run.intervals) {
            QVERIFY(interval.highOpen() && !interval.lowOpen());
            const QString cell = QStringLiteral("above ") + QString::number(interval.low, 'g', 6);
            QVERIFY2(text.contains(cell), qPrintable(QStringLiteral("not found: ") + cell));
        }
        for (const QString& piece :
             {QStringLiteral("\"above x\" or \"below x\" marks a bound that is open: too few "
                             "iterations for a closed interval"),
              QStringLiteral("under Latin hypercube sampling they are conservative")})
            QVERIFY2(text.contains(piece), qPrintable(QStringLiteral("not found: ") + piece));
    }
};

QTEST_MAIN(ScenarioReportTest)
#include "ScenarioReport_test.moc"
