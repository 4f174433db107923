// The scenario file: every fault named by its key or position, a written scenario read
// back unchanged; the formula's language, precedence, compile and fault messages.
#include "scenario/Formula.h"
#include "scenario/Scenario.h"
#include "util/VeltraError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <csignal>
#include <thread>
#include <unistd.h>

using namespace veltra;

namespace {

// A valid scenario with one piece replaced: `part` is spliced in place of "@".
QByteArray Spliced(const char* part)
{
    QByteArray json = R"({"schema": 1, "formula": "A * B", "inputs": [
        {"name": "A", "distribution": "lognormal", "gm": 2, "gsd": 1.5},
        {"name": "B", "parameter": 1001}] @})";
    return json.replace("@", part);
}

} // namespace

class ScenarioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A pipe whose reader stops at the limit fails the writer's write, not the test.
        std::signal(SIGPIPE, SIG_IGN);
    }

    void faultsNameTheKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{\"schema\": 1,") << "s: not JSON at position";
        QTest::newRow("unknown top key")
            << Spliced(R"(, "colour": "red")") << "s: colour: unknown key";
        QTest::newRow("unknown input key")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "constant": 1, "unit": "kg"}]})")
            << "s: inputs[0].unit: unknown key";
        QTest::newRow("key of another lognormal form")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "lognormal", "gm": 1, "gsd": 2, "sdlog": 1}]})")
            << "s: inputs[0].sdlog: unknown key";
        QTest::newRow("missing parameter")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "triangular", "min": 1, "max": 2}]})")
            << "s: inputs[0].mode: missing";
        QTest::newRow("mode outside") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "pert", "min": 1, "mode": 3, "max": 2}]})")
                                      << "s: inputs[0].mode: must lie from min to max";
        QTest::newRow("gsd at 1") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "lognormal", "gm": 1, "gsd": 1}]})")
                                  << "s: inputs[0].gsd: must be > 1";
        QTest::newRow("text for a number")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "gamma", "shape": "2", "scale": 1}]})")
            << "s: inputs[0].shape: must be a number";
        QTest::newRow("unknown distribution")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "cauchy"}]})")
            << "s: inputs[0].distribution: must be one of";
        QTest::newRow("unknown fit") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "parameter": 1001, "fit": "Pareto"}]})")
                                     << "s: inputs[0].fit: must be one of";
        QTest::newRow("group zero") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "parameter": 1001, "group": 0}]})")
                                    << "s: inputs[0].group: must be a whole number from 1";
        QTest::newRow("bad name") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "2A", "constant": 1}]})")
                                  << "s: inputs[0].name: must be a letter";
        QTest::newRow("name twice") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "constant": 1}, {"name": "A", "constant": 2}]})")
                                    << "s: inputs[1].name: \"A\" is used twice";
        QTest::newRow("truncation reversed")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A", "distribution": "normal", "mean": 0, "sd": 1, "truncate": [2, 1]}]})")
            << "s: inputs[0].truncate: lo must be less than hi";
        QTest::newRow("correlation with unknown input")
            << Spliced(R"(, "correlations": [{"a": "A", "b": "Z", "rank": 0.5}])")
            << "s: correlations[0].b: names no input";
        QTest::newRow("correlation of 1")
            << Spliced(R"(, "correlations": [{"a": "A", "b": "B", "rank": 1}])")
            << "s: correlations[0].rank: must lie between -1 and 1";
        QTest::newRow("pair twice")
            << Spliced(R"(, "correlations": [{"a": "A", "b": "B", "rank": 0.1},
                                              {"a": "B", "b": "A", "rank": 0.2}])")
            << "s: correlations[1]: the pair is given twice";
        QTest::newRow("matrix not positive definite")
            << QByteArray(R"({"schema": 1, "formula": "A + B + C", "inputs": [
                {"name": "A", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "B", "distribution": "uniform", "min": 0, "max": 1},
                {"name": "C", "distribution": "uniform", "min": 0, "max": 1}],
                "correlations": [{"a": "A", "b": "B", "rank": 0.9},
                                 {"a": "A", "b": "C", "rank": 0.9},
                                 {"a": "B", "b": "C", "rank": -0.9}]})")
            << "s: correlations: the pair B, C makes the correlation matrix not positive definite";
        QTest::newRow("sampling") << Spliced(R"(, "sampling": "sobol")")
                                  << "s: sampling: must be \"lhs\" or \"random\"";
        QTest::newRow("ages") << Spliced(R"(, "ages": [1, 2.5])")
                              << "s: ages[1]: must be a group number from 1";
        QTest::newRow("iterations")
            << Spliced(R"(, "iterations": 0)") << "s: iterations: must be a whole number from 1";
        QTest::newRow("schema") << QByteArray(R"({"schema": 2, "formula": "A", "inputs": []})")
                                << "s: schema: must be 1";
        QTest::newRow("no inputs") << QByteArray(R"({"schema": 1, "formula": "A", "inputs": []})")
                                   << "s: inputs: must be a list of inputs";
        // A group listed again would run the same numbers again (10,000 times at most).
        QTest::newRow("age group twice") << Spliced(R"(, "ages": [3, 1, 3])")
                                         << "s: ages[2]: group 3 is listed twice (also ages[0])";
        // Texts printed on one line: bounded, and free of what a terminal obeys.
        QTest::newRow("name too long") << Spliced(", \"name\": \"" + QByteArray(201, 'x') + '"')
                                       << "s: name: 201 characters; at most 200";
        QTest::newRow("unit too long")
            << Spliced(", \"output\": {\"unit\": \"" + QByteArray(5000, 'g') + "\"}")
            << "s: output.unit: 5000 characters; at most 200";
        QTest::newRow("terminal title and clear in the name")
            << Spliced(", \"name\": \"\\u001b]0;TITLE\\u0007\\u001b[2J\"")
            << "s: name: control character U+001B at position 1";
        QTest::newRow("line break in the output name")
            << Spliced(R"(, "output": {"name": "dose\nx"})")
            << "s: output.name: control character U+000A at position 5";
        QTest::newRow("DEL in the unit")
            << Spliced(R"(, "output": {"unit": "mg\u007f"})")
            << "s: output.unit: control character U+007F at position 3";
        QTest::newRow("C1 in the unit") << Spliced(R"(, "output": {"unit": "mg\u009b2J"})")
                                        << "s: output.unit: control character U+009B at position 3";
        QTest::newRow("line separator in the name")
            << Spliced(R"(, "name": "a\u2028b")")
            << "s: name: control character U+2028 at position 2";
        QTest::newRow("position counts characters beyond the BMP")
            << Spliced(R"(, "name": "\ud83d\ude00\ud83d\ude00\t")")
            << "s: name: control character U+0009 at position 3";
        QTest::newRow("control character in an input name")
            << QByteArray(R"({"schema": 1, "formula": "A", "inputs": [
                {"name": "A\u0007", "constant": 1}]})")
            << "s: inputs[0].name: control character U+0007 at position 2";
    }
    void faultsNameTheKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            ReadScenario(json, QStringLiteral("s"));
            QFAIL("no error");
        } catch (const VeltraError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    void writtenScenarioReadsBack()
    {
        const QByteArray json = R"j({"schema": 1, "name": "Soil", "formula": "C * IR / BW",
            "output": {"name": "dose", "unit": "mg/(kg d)"}, "iterations": 5000,
            "seed": 9007199254740992, "sampling": "random", "ages": [2, 4],
            "inputs": [
              {"name": "BW", "parameter": 1001, "fit": "empirical"},
              {"name": "IR", "parameter": 1090, "group": 2, "fit": "GeneralF"},
              {"name": "C", "distribution": "normal", "mean": 3, "sd": 0.25,
               "truncate": [0, 10]},
              {"name": "K", "constant": -0.125}],
            "correlations": [{"a": "BW", "b": "IR", "rank": -0.4}]
})j";
        const Scenario first = ReadScenario(json, QStringLiteral("s"));
        QCOMPARE(first.seed, quint64(1) << 53);
        QCOMPARE(first.ages, (QList<int>{2, 4}));
        QCOMPARE(first.inputs.at(1).group, std::optional<int>(2));
        QCOMPARE(first.inputs.at(2).truncate->second, 10.0);
        QCOMPARE(first.correlations.at(0).rank, -0.4);
        const QByteArray written = ScenarioJson(first);
        const Scenario second = ReadScenario(written, QStringLiteral("s"));
        QCOMPARE(ScenarioJson(second), written);
        QCOMPARE(second.sampling, Sampling::Random);
        QCOMPARE(second.outputUnit, QStringLiteral("mg/(kg d)"));
        QCOMPARE(second.inputs.at(0).fit, QStringLiteral("empirical"));
        QCOMPARE(second.inputs.at(3).constant, -0.125);
    }

    // The longest texts are read: 200 characters, counted as characters, not UTF-16 units.
    void longestTextsAreRead()
    {
        QString emoji;
        for (int i = 0; i < Scenario::MaxTextLength; ++i)
            emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        const QByteArray longest = QString(Scenario::MaxTextLength, u'n').toUtf8();
        const Scenario scenario = ReadScenario(Spliced(", \"name\": \"" + emoji.toUtf8() +
                                                       "\", \"output\": {\"name\": \"" + longest +
                                                       "\", \"unit\": \"" + longest + "\"}"),
                                               QStringLiteral("s"));
        QCOMPARE(scenario.name, emoji);
        QCOMPARE(scenario.outputUnit.size(), Scenario::MaxTextLength);
    }

    // Every kind of file is read up to the limit and no further: a device without an end,
    // a pipe that holds more, and a pipe of exactly the limit (a scenario and blanks).
    void scenarioFileReadUpToTheLimit_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString tooLarge = QStringLiteral(
            ": larger than the limit of 16777216 bytes (16 MiB) for a scenario file");
        QTest::newRow("endless device") << "/dev/zero" << QByteArray() << tooLarge;
        QTest::newRow("pipe beyond the limit")
            << "" << QByteArray(Scenario::MaxFileBytes + 1, ' ') << tooLarge;
        QByteArray exact = Spliced("");
        exact += QByteArray(Scenario::MaxFileBytes - exact.size(), ' ');
        QTest::newRow("pipe of the limit") << "" << exact << "";
    }
    void scenarioFileReadUpToTheLimit()
    {
        QFETCH(QString, device);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        int ends[2] = {-1, -1};
        std::thread writer;
        if (device.isEmpty()) {
            // The pipe is read through its /dev/fd name, as /dev/stdin is; the writer
            // stops when the test closes the read end.
            QCOMPARE(::pipe(ends), 0);
            device = QStringLiteral("/dev/fd/%1").arg(ends[0]);
            writer = std::thread([&content, fd = ends[1]] {
                for (qsizetype done = 0; done < content.size();) {
                    const ssize_t n =
                        ::write(fd, content.constData() + done, size_t(content.size() - done));
                    if (n <= 0)
                        break;
                    done += n;
                }
                ::close(fd);
            });
        }
        QString actual;
        try {
            QCOMPARE(ReadScenarioFile(device).inputs.size(), 2);
        } catch (const VeltraError& error) {
            actual = error.message();
        }
        if (writer.joinable()) {
            ::close(ends[0]);
            writer.join();
        }
        QCOMPARE(actual, message.isEmpty() ? QString() : device + message);
    }

    // Family names are read in any case and kept in their one spelling, which the file
    // written again holds.
    void familyNamesInAnyCase_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("fit GeneralF")
            << QByteArray(R"("parameter": 1001, "fit": "GeneralF")") << "GeneralF";
        QTest::newRow("fit generalf")
            << QByteArray(R"("parameter": 1001, "fit": "generalf")") << "GeneralF";
        QTest::newRow("fit GENERALF")
            << QByteArray(R"("parameter": 1001, "fit": "GENERALF")") << "GeneralF";
        QTest::newRow("fit loglogistic")
            << QByteArray(R"("parameter": 1001, "fit": "loglogistic")") << "LogLogistic";
        QTest::newRow("fit Best") << QByteArray(R"("parameter": 1001, "fit": "Best")") << "best";
        QTest::newRow("fit EMPIRICAL")
            << QByteArray(R"("parameter": 1001, "fit": "EMPIRICAL")") << "empirical";
        QTest::newRow("distribution GeneralF")
            << QByteArray(R"("distribution": "GeneralF", "q": 0, "m1": 2, "m2": 3, "lambda": 1,
                             "p": 1)")
            << "generalf";
        QTest::newRow("distribution lognormal")
            << QByteArray(R"("distribution": "lognormal", "gm": 2, "gsd": 2)") << "lognormal";
        QTest::newRow("distribution LogNormal")
            << QByteArray(R"("distribution": "LogNormal", "gm": 2, "gsd": 2)") << "lognormal";
        QTest::newRow("distribution PERT")
            << QByteArray(R"("distribution": "PERT", "min": 0, "mode": 1, "max": 2)") << "pert";
    }
    void familyNamesInAnyCase()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, canonical);
        const Scenario scenario = ReadScenario(
            R"({"schema": 1, "formula": "A", "inputs": [{"name": "A", )" + input + "}]}",
            QStringLiteral("s"));
        const ScenarioInput& read = scenario.inputs.at(0);
        QCOMPARE(read.kind == ScenarioInput::Kind::Database ? read.fit : read.distribution,
                 canonical);
        const QByteArray written = ScenarioJson(scenario);
        QVERIFY2(written.contains("\"" + canonical.toUtf8() + "\""), written.constData());
    }

    void formulaMessagesNameThePosition_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("message");
        const QList<double> ones{1, 1, 1};
        QTest::newRow("fine") << "A * B / C" << ones << "";
        QTest::newRow("functions") << "exp(log(A)) + max(B, C) ^ 2 - sqrt(abs(-C))" << ones << "";
        QTest::newRow("unknown name")
            << "A * Q" << ones << "formula, position 5: unknown name \"Q\"";
        QTest::newRow("open parenthesis") << "A * (B + C" << ones << "formula, position 11:";
        QTest::newRow("two operators") << "A * / B" << ones << "formula, position 5:";
        QTest::newRow("empty") << "" << ones << "formula: empty";
        QTest::newRow("division by a zero name")
            << "A / C" << QList<double>{1, 1, 0} << "formula, position 3: division by zero";
        QTest::newRow("division by a zero group")
            << "A + B / (C - 1)" << ones << "formula, position 7: division by zero";
        QTest::newRow("second division")
            << "A / B + C / (A - B)" << ones << "formula, position 11: division by zero";
        QTest::newRow("power binds first") << "A / B ^ 2 / C ^ 0.5" << QList<double>{1, 2, 0}
                                           << "formula, position 11: division by zero";
        QTest::newRow("division by zero of numbers inside min")
            << "min(A, 1/0)" << ones << "formula, position 9: division by zero";
        QTest::newRow("overflow of numbers")
            << "A + exp(1000)" << ones << "formula, position 5: \"exp\" gives no finite value";
        QTest::newRow("division inside a comparison") << "A * (B > 1/C)" << QList<double>{1, 1, 0}
                                                      << "formula, position 11: division by zero";
        QTest::newRow("log of 0 times 0")
            << "log(A - 1) * 0" << ones << "formula, position 1: \"log\" gives no finite value";
        QTest::newRow("root of a negative")
            << "sqrt(A - 2) > 0" << ones << "formula, position 1: \"sqrt\" gives no finite value";
        QTest::newRow("branch not taken") << "A > 0 ? A : 1 / C" << QList<double>{1, 1, 0} << "";
        QTest::newRow("conditional without else")
            << "A ? 1" << ones
            << "formula, position 6: the conditional at position 3 lacks its \":\"";
        QTest::newRow("arguments")
            << "exp(A, B)" << ones << "formula, position 1: exp takes one argument";
        QTest::newRow("no arguments")
            << "min()" << ones << "formula, position 1: min takes at least one argument";
        QTest::newRow("input called")
            << "A(2)" << ones << "formula, position 1: unknown function \"A\"";
        QTest::newRow("constant of the evaluator")
            << "_pi * A" << ones << "formula, position 1: unknown name \"_pi\"";
        QTest::newRow("number glued to a name")
            << "2A" << ones << "formula, position 1: \"2A\" is not a number";
        QTest::newRow("two values") << "A 2" << ones << "formula, position 3: unexpected \"2\"";
    }
    void formulaMessagesNameThePosition()
    {
        QFETCH(QString, formula);
        QFETCH(QList<double>, values);
        QFETCH(QString, message);
        const QString actual = CheckFormula(formula, {"A", "B", "C"}, values);
        if (message.isEmpty())
            QCOMPARE(actual, QString());
        else
            QVERIFY2(actual.startsWith(message), qPrintable(actual));
    }

    // The formula's operators bind as muparser's: muparser evaluates the program's own
    // writing of the parsed formula, so a parenthesis lost on the way would show here.
    void formulaFollowsThePrecedence_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<double>("value");
        // A = 2, B = 0, C = 1
        QTest::newRow("sign below power") << "-A^2" << -4.0;
        QTest::newRow("signed exponent") << "2^-A^2" << 0.0625;
        QTest::newRow("power to the right") << "2^3^2" << 512.0;
        QTest::newRow("power of a group") << "(-A)^2" << 4.0;
        QTest::newRow("sign after an operator") << "2/-4*A" << -1.0;
        QTest::newRow("signed power divisor") << "4 / -A ^ 2" << -1.0;
        QTest::newRow("minus to the left") << "1 - 2 - 3" << -4.0;
        QTest::newRow("division to the left") << "8 / A / 2" << 2.0;
        QTest::newRow("two signs") << "A - -A + --A" << 6.0;
        QTest::newRow("comparisons to the left") << "3 > A > C" << 0.0;
        QTest::newRow("equality of comparisons") << "C < A == 1" << 1.0;
        QTest::newRow("nested conditional") << "C ? B ? 7 : 8 : 9" << 8.0;
        QTest::newRow("conditional binds loosest") << "1 + A * 3 < 7 ? 10 : 20" << 20.0;
        QTest::newRow("comparison in the else") << "B ? 1 : A > 1" << 1.0;
        QTest::newRow("negated comparison") << "-(A > 1) + (A != 2) + (A >= 2)" << 0.0;
        QTest::newRow("functions") << "min(A, B, C) + max(A) + log10(100) + log(exp(C))" << 5.0;
        QTest::newRow("conditional argument") << "max(B ? 1 : 3, A)" << 3.0;
    }
    void formulaFollowsThePrecedence()
    {
        QFETCH(QString, formula);
        QFETCH(double, value);
        Formula compiled(formula, {"A", "B", "C"});
        compiled.values()[0] = 2;
        compiled.values()[1] = 0;
        compiled.values()[2] = 1;
        QCOMPARE(compiled.evaluate(), value);
    }

    // Refused when the scenario is read, whatever its inputs and even while the formula is
    // still being typed (the scenario window stores it so): what the language lacks, and a
    // formula too deep or too long for the scripts to parse.
    void formulaLanguageIsCheckedWhenRead_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("assignment") << "A = 1"
                                    << "s: formula, position 3: \"=\" assigns a value";
        QTest::newRow("compound assignment") << "A *= 2"
                                             << "s: formula, position 3: \"*=\" assigns";
        QTest::newRow("list") << "A, A * 3"
                              << "s: formula, position 2: \",\" outside";
        QTest::newRow("list in a group") << "(A, 2)"
                                         << "s: formula, position 3: \",\" outside";
        QTest::newRow("list in an argument") << "min(A, (A, 2))"
                                             << "s: formula, position 10: \",\"";
        QTest::newRow("NUL") << QStringLiteral("A\u0000*1000")
                             << "s: formula, position 2: control character U+0000";
        QTest::newRow("tab") << "A\t+ 1"
                             << "s: formula, position 2: control character U+0009";
        QTest::newRow("DEL") << "A\x7f"
                             << "s: formula, position 2: control character U+007f";
        QTest::newRow("C1 control")
            << QStringLiteral("A + \u0085B") << "s: formula, position 5: control character U+0085";
        QTest::newRow("logical and") << "A && A"
                                     << "s: formula, position 3: \"&&\" is not an operator";
        QTest::newRow("other function") << "sinh(A)"
                                        << "s: formula, position 1: unknown function \"sinh\"";
        QTest::newRow("other character") << "A # 2"
                                         << "s: formula, position 3: \"#\" is not part";
        QTest::newRow("number out of range")
            << "1e400 * A"
            << "s: formula, position 1: the number 1e400 is out of range";
        QTest::newRow("33 parentheses") << QString(33, u'(') + u'A' + QString(33, u')')
                                        << "s: formula, position 33: nested deeper than 32 levels";
        QTest::newRow("33 calls") << QStringLiteral("abs(").repeated(32) + "(A)" + QString(32, u')')
                                  << "s: formula, position 129: nested deeper than 32 levels";
        QTest::newRow("33 conditionals") << QStringLiteral("A ? 1 : ").repeated(33) + "A"
                                         << "s: formula, position 259: nested deeper than 32";
        QTest::newRow("501 operations") << "A" + QStringLiteral("+A").repeated(501)
                                        << "s: formula, position 1002: more than 500 operations";
        QTest::newRow("32 levels") << QStringLiteral("abs(").repeated(16) + QString(15, u'(') +
                                          "A ? A : A" + QString(31, u')')
                                   << "";
        QTest::newRow("conditionals side by side")
            << QStringLiteral("min(A ? 1 : 2, ").repeated(16) + "A" + QString(16, u')') << "";
        QTest::newRow("500 operations") << "A" + QStringLiteral("+A").repeated(500) << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("incomplete") << "A * ("
                                    << "";
        QTest::newRow("name of an input not yet added") << "A * Q"
                                                        << "";
    }
    void formulaLanguageIsCheckedWhenRead()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        const QJsonObject top{{"schema", 1},
                              {"formula", formula},
                              {"inputs", QJsonArray{QJsonObject{{"name", "A"}, {"constant", 1}}}}};
        try {
            ReadScenario(QJsonDocument(top).toJson(), QStringLiteral("s"));
            QVERIFY2(message.isEmpty(), "not refused");
        } catch (const VeltraError& error) {
            QVERIFY2(!message.isEmpty() && error.message().startsWith(message),
                     qPrintable(error.message()));
        }
    }

    // An input may not take a name of the evaluator's functions or constants.
    void reservedInputNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("constant") << "_pi"
                                  << "s: inputs[0].name: \"_pi\" is a name the formula's "
                                     "evaluator keeps for a function or constant of its own";
        QTest::newRow("function") << "exp"
                                  << "s: inputs[0].name: \"exp\" is a function of the formula";
        QTest::newRow("evaluator's function") << "sin"
                                              << "s: inputs[0].name: \"sin\" is a name";
    }
    void reservedInputNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QJsonObject top{{"schema", 1},
                              {"formula", "1"},
                              {"inputs", QJsonArray{QJsonObject{{"name", name}, {"constant", 1}}}}};
        try {
            ReadScenario(QJsonDocument(top).toJson(), QStringLiteral("s"));
            QFAIL("not refused");
        } catch (const VeltraError& error) {
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
        QCOMPARE(CheckFormula(name, {name}, {}),
                 QStringLiteral("input \"%1\": ").arg(name) + ReservedInputName(name));
    }

    void formulaEvaluatesAtTheValues()
    {
        Formula formula(QStringLiteral("C * IR * EF / BW"), {"BW", "IR", "C", "EF"});
        double* values = formula.values();
        values[0] = 20;
        values[1] = 50;
        values[2] = 30;
        values[3] = 0.8;
        QCOMPARE(formula.evaluate(), 30.0 * 50 * 0.8 / 20);
        QCOMPARE(formula.usedNames(), (QStringList{"BW", "IR", "C", "EF"}));
    }

    // An input typed in the window is checked as a file's input, naming the same keys.
    void userInputFaultsNameTheKey_data()
    {
        QTest::addColumn<QString>("distribution");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("truncate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no separator") << "lognormal"
                                      << "gm = 30 gsd = 2"
                                      << ""
                                      << "inputs[1].gm: must be a number";
        QTest::newRow("unknown key") << "uniform"
                                     << "min = 0, max = 1, colour = 3"
                                     << ""
                                     << "inputs[1].colour: unknown key";
        QTest::newRow("missing key") << "gamma"
                                     << "shape = 2"
                                     << ""
                                     << "inputs[1].scale: missing";
        QTest::newRow("domain") << "triangular"
                                << "min = 0; mode = 5; max = 1"
                                << ""
                                << "inputs[1].mode: must lie from min to max";
        QTest::newRow("not key = value") << "normal"
                                         << "mean 3, sd = 1"
                                         << ""
                                         << "inputs[1]: \"mean 3\" is not key = value";
        QTest::newRow("one bound") << "normal"
                                   << "mean = 3, sd = 1"
                                   << "5"
                                   << "inputs[1].truncate: must be \"lo, hi\"";
        QTest::newRow("constant without value") << "constant"
                                                << "v = 3"
                                                << ""
                                                << "inputs[1]: a constant takes";
        QTest::newRow("name taken") << "constant"
                                    << "value = 3"
                                    << ""
                                    << "inputs[1].name: \"A\" is used twice";
    }

    void userInputFaultsNameTheKey()
    {
        QFETCH(QString, distribution);
        QFETCH(QString, parameters);
        QFETCH(QString, truncate);
        QFETCH(QString, message);
        Scenario scenario;
        scenario.formula = QStringLiteral("A");
        scenario.inputs << ScenarioInput{};
        scenario.inputs[0].name = QStringLiteral("A");
        const QString name = QTest::currentDataTag() == QLatin1String("name taken")
                                 ? QStringLiteral("A")
                                 : QStringLiteral("B");
        try {
            AddUserInput(scenario, name, distribution, parameters, truncate);
            QFAIL("no error");
        } catch (const VeltraError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // Added inputs read back as written; a database input's name stays unique; removing
    // an input removes its correlations.
    void editedScenarioReadsBack()
    {
        Scenario scenario = AddDatabaseInput(Scenario{}, 1001, std::nullopt);
        scenario = AddDatabaseInput(scenario, 1001, 4);
        scenario =
            AddUserInput(scenario, QStringLiteral("C"), QStringLiteral("lognormal"),
                         QStringLiteral("meanlog = 1; sdlog = 0.5"), QStringLiteral("0.5, 40"));
        QCOMPARE(scenario.inputs.size(), 3);
        QCOMPARE(scenario.inputs.at(0).name, QStringLiteral("P1001"));
        QCOMPARE(scenario.inputs.at(0).group, std::optional<int>());
        QCOMPARE(scenario.inputs.at(1).name, QStringLiteral("P1001_2"));
        QCOMPARE(scenario.inputs.at(1).group, std::optional<int>(4));
        QCOMPARE(scenario.inputs.at(2).parameters.value(QStringLiteral("sdlog")), 0.5);
        QCOMPARE(scenario.inputs.at(2).truncate, std::optional(std::make_pair(0.5, 40.0)));
        scenario.correlations << ScenarioCorrelation{QStringLiteral("P1001"), QStringLiteral("C"),
                                                     0.3}
                              << ScenarioCorrelation{QStringLiteral("P1001_2"), QStringLiteral("C"),
                                                     0.2};
        const Scenario removed = RemoveInput(CheckedScenario(scenario), QStringLiteral("P1001"));
        QCOMPARE(removed.inputs.size(), 2);
        QCOMPARE(removed.correlations.size(), 1);
        QCOMPARE(removed.correlations.at(0).a, QStringLiteral("P1001_2"));
    }
};

QTEST_GUILESS_MAIN(ScenarioTest)
#include "Scenario_test.moc"
