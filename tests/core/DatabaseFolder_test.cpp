// The database the viewer opens at start: the argument, the current folder's, or a copy
// of the installed sample, refreshed by a newer package unless the user changed it.
#include "app/DatabaseFolder.h"
#include "util/VeltraError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltra;

namespace {

void Write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void MakeDatabase(const QString& folder)
{
    for (const char* name : {"topics.xml", "para1.xml", "daten1a.xml", "ef0001.xml"})
        Write(folder + u'/' + QLatin1String(name), QByteArray("<DATAPACKET/>") + name);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DatabaseFolderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosesTheStartFolder()
    {
        QTemporaryDir root;
        const QString prefix = root.filePath("usr");
        MakeDatabase(prefix + "/share/veltra/sample");
        const QString sample = InstalledSampleFolder(prefix + "/bin");
        QCOMPARE(sample, prefix + "/share/veltra/sample");
        QVERIFY(InstalledSampleFolder(root.filePath("elsewhere/bin")).isEmpty());

        const QString home = root.filePath("home");
        const QString userData = root.filePath("data/Veltra");
        QDir().mkpath(home);

        // An argument and a database in the current folder are opened as they are.
        QCOMPARE(ChooseStartFolder("db", home, sample, userData, "1.0").folder, home + "/db");
        MakeDatabase(root.filePath("work"));
        const StartFolder inDatabase =
            ChooseStartFolder({}, root.filePath("work"), sample, userData, "1.0");
        QVERIFY(inDatabase.folder.isEmpty() && inDatabase.protocolLines.isEmpty());
        QVERIFY(ChooseStartFolder({}, home, QString(), userData, "1.0").folder.isEmpty());

        // A bare start elsewhere opens a writable copy of the sample and says so, and that
        // its values are fictional.
        const StartFolder bare = ChooseStartFolder({}, home, sample, userData, "1.0");
        QCOMPARE(bare.folder, userData + "/sample");
        QCOMPARE(bare.protocolLines,
                 QStringList({"No database in the current folder " + home +
                                  ": opened the sample database in " + userData + "/sample",
                              FictionalSampleLine}));
        QVERIFY(FictionalSampleLine.contains(QLatin1String("fictional")));
        QVERIFY(IsDatabaseFolder(bare.folder));
        QCOMPARE(Read(bare.folder + "/ef0001.xml"), QByteArray("<DATAPACKET/>ef0001.xml"));
        // The stamp beside the copy: the version and each copied file's checksum.
        const QList<QByteArray> stamp = Read(userData + "/sample.stamp").split('\n');
        QCOMPARE(stamp.first(), QByteArray("version 1.0"));
        QCOMPARE(stamp.size(), 1 + 4 + 1); // version, four files, the final line end
        QVERIFY(stamp.contains(
            "sha256 " +
            QCryptographicHash::hash("<DATAPACKET/>ef0001.xml", QCryptographicHash::Sha256)
                .toHex() +
            " ef0001.xml"));

        // The next start of the same package keeps the user's copy, changes included.
        Write(bare.folder + "/daten1a.xml", "changed");
        const StartFolder again = ChooseStartFolder({}, home, sample, userData, "1.0");
        QCOMPARE(again.folder, bare.folder);
        QCOMPARE(again.protocolLines, bare.protocolLines);
        QCOMPARE(Read(bare.folder + "/daten1a.xml"), QByteArray("changed"));
    }

    // A second start after the package changed (or not) and the user changed the copy
    // (or not).
    void refreshesAnUnchangedCopy_data()
    {
        QTest::addColumn<QString>("userChange"); // "", "table", "added file", "no stamp"
        QTest::addColumn<bool>("newPackage");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<QString>("line"); // the third protocol line's start; "" for none

        QTest::newRow("same package") << "" << false << false << "";
        QTest::newRow("same sample, newer version number") << "" << true << false << "";
        QTest::newRow("newer package, copy unchanged")
            << "" << true << true
            << "Refreshed the sample database in COPY from version 1.0 "
               "to the installed version 1.1";
        QTest::newRow("newer package, search index added to the copy")
            << "added file" << true << true << "Refreshed the sample database";
        QTest::newRow("newer package, a table changed by the user")
            << "table" << true << false
            << "*** The installed sample database (version 1.1) differs from your copy in COPY, "
               "which was changed after it was copied (version 1.0): your copy is kept.";
        QTest::newRow("copy without a stamp, equal to the installed sample")
            << "no stamp" << false << false << "";
        QTest::newRow("copy without a stamp, another sample")
            << "no stamp" << true << false
            << "*** The sample database in COPY differs from the installed sample (version 1.1) "
               "and has no record of its copy";
    }
    void refreshesAnUnchangedCopy()
    {
        QFETCH(QString, userChange);
        QFETCH(bool, newPackage);
        QFETCH(bool, refreshed);
        QFETCH(QString, line);
        QTemporaryDir root;
        const QString sample = root.filePath("share/veltra/sample");
        const QString userData = root.filePath("data/Veltra");
        const QString copy = userData + "/sample";
        MakeDatabase(sample);
        ChooseStartFolder({}, root.path(), sample, userData, "1.0");

        if (userChange == "table")
            Write(copy + "/daten1a.xml", "the user's table");
        if (userChange == "added file")
            Write(copy + "/index.txt", "the search index");
        if (userChange == "no stamp")
            QVERIFY(QFile::remove(userData + "/sample.stamp"));
        QString version = "1.0";
        if (newPackage) {
            version = "1.1";
            // "same sample, newer version number" ships the same files.
            if (QByteArray(QTest::currentDataTag()) != "same sample, newer version number")
                Write(sample + "/ef0001.xml", "the new sample's file");
        }
        const QByteArray installedFile = Read(sample + "/ef0001.xml");

        const StartFolder start = ChooseStartFolder({}, root.path(), sample, userData, version);
        QCOMPARE(start.folder, copy);
        const QStringList said = start.protocolLines.mid(2);
        if (line.isEmpty()) {
            QCOMPARE(said, QStringList());
        } else {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().startsWith(QString(line).replace("COPY", copy)),
                     qPrintable(said.first()));
        }
        const bool copyHoldsTheInstalledFile = Read(copy + "/ef0001.xml") == installedFile;
        QCOMPARE(copyHoldsTheInstalledFile,
                 refreshed || !newPackage ||
                     QByteArray(QTest::currentDataTag()) == "same sample, newer version number");
        if (userChange == "table")
            QCOMPARE(Read(copy + "/daten1a.xml"), QByteArray("the user's table"));
        if (userChange == "added file")
            QCOMPARE(Read(copy + "/index.txt"), QByteArray("the search index"));
        // Whatever was done, the stamp names the version the copy now follows; a kept copy
        // keeps its old stamp (or none).
        const QByteArray stamp = Read(userData + "/sample.stamp");
        if (!line.startsWith("***"))
            QVERIFY2(stamp.startsWith("version " + version.toUtf8() + "\n"), stamp.constData());
        else if (userChange == "no stamp")
            QVERIFY(stamp.isEmpty());
        else
            QVERIFY(stamp.startsWith("version 1.0\n"));

        // A refreshed copy is left alone at the next start.
        if (refreshed) {
            const StartFolder next = ChooseStartFolder({}, root.path(), sample, userData, version);
            QCOMPARE(next.protocolLines.size(), 2);
        }
    }

    void aCopyThatFailsNamesTheFolder()
    {
        QTemporaryDir root;
        MakeDatabase(root.filePath("sample"));
        // A file where the user's data folder should be: the folder cannot be made.
        Write(root.filePath("data"), "a file");
        try {
            ChooseStartFolder({}, root.path(), root.filePath("sample"), root.filePath("data"),
                              "1.0");
            QFAIL("no error");
        } catch (const VeltraError& error) {
            QCOMPARE(error.message(), "Cannot create the folder " + root.filePath("data/sample"));
        }
    }
};

QTEST_MAIN(DatabaseFolderTest)
#include "DatabaseFolder_test.moc"
