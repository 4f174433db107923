// Where the settings file lies (beside the executable or in the user's configuration
// folder) and the protocol lines of a file that cannot be read or written.
#include "app/IniFile.h"
#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace veltra;

namespace {

void Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

} // namespace

class SettingsFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosesTheFolder_data()
    {
        QTest::addColumn<QString>("exe");          // relative to the temporary folder
        QTest::addColumn<bool>("writableByCheck"); // what an injected check answers
        QTest::addColumn<bool>("injected");
        QTest::addColumn<QString>("expected"); // "beside:NAME" or "config:NAME"

        QTest::newRow("writable folder: a portable copy")
            << "bin/veltra" << false << false << "beside:veltra.INI";
        QTest::newRow("extension replaced")
            << "bin/veltra.exe" << false << false << "beside:veltra.INI";
        // Tests run as root, where permission bits stop nothing: a folder that is a file
        // truly cannot be written.
        QTest::newRow("folder is a file")
            << "afile/veltra" << false << false << "config:veltra.INI";
        QTest::newRow("folder missing") << "gone/veltra" << false << false << "config:veltra.INI";
        QTest::newRow("check says not writable")
            << "bin/veltra" << false << true << "config:veltra.INI";
        QTest::newRow("check says writable")
            << "afile/veltra" << true << true << "beside:veltra.INI";
        QTest::newRow("renamed copy keeps its own file")
            << "afile/veltra-test" << false << false << "config:veltra-test.INI";
    }
    void choosesTheFolder()
    {
        QFETCH(QString, exe);
        QFETCH(bool, writableByCheck);
        QFETCH(bool, injected);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        Write(root.filePath(QStringLiteral("afile")), "not a folder");
        const QString exePath = root.filePath(exe);
        const QString config = root.filePath(QStringLiteral("config/Veltra"));

        const QString chosen =
            injected ? ChooseSettingsPath(exePath, config,
                                          [&](const QString& folder) {
                                              // The check is asked about the executable's folder.
                                              return folder == QFileInfo(exePath).absolutePath() &&
                                                     writableByCheck;
                                          })
                     : ChooseSettingsPath(exePath, config);
        const QString name = expected.section(u':', 1);
        QCOMPARE(chosen, expected.startsWith(QLatin1String("beside"))
                             ? QFileInfo(exePath).absolutePath() + u'/' + name
                             : config + u'/' + name);
    }

    void writableFolder()
    {
        QTemporaryDir root;
        Write(root.filePath(QStringLiteral("afile")), "x");
        QVERIFY(IsWritableFolder(root.path()));
        QVERIFY(!IsWritableFolder(root.filePath(QStringLiteral("afile"))));
        QVERIFY(!IsWritableFolder(root.filePath(QStringLiteral("missing"))));
    }

    void loadAndSaveSayWhatFailed()
    {
        QTemporaryDir root;
        IniFile ini;
        // A missing file: the defaults, nothing to say.
        QVERIFY(LoadSettingsFile(ini, root.filePath(QStringLiteral("none.INI"))).isEmpty());

        // A file that exists but cannot be read (a folder in its place).
        const QString folder = root.filePath(QStringLiteral("folder.INI"));
        QVERIFY(QDir().mkpath(folder));
        const QString unread = LoadSettingsFile(ini, folder);
        QVERIFY2(unread.startsWith("*** Cannot read the settings file \"" + folder + "\": "),
                 qPrintable(unread));
        QVERIFY(unread.endsWith(QLatin1String("; the defaults apply")));

        // The configuration folder is made on the first save.
        ini.writeBool(QStringLiteral("Screen"), QStringLiteral("Maximized"), true);
        const QString fresh = root.filePath(QStringLiteral("config/Veltra/veltra.INI"));
        QCOMPARE(SaveSettingsFile(ini, fresh), QString());
        IniFile back;
        QVERIFY(back.load(fresh));
        QVERIFY(back.readBool(QStringLiteral("Screen"), QStringLiteral("Maximized"), false));

        // A folder in the file's place, and a file in its folder's place.
        const QString intoFolder = SaveSettingsFile(ini, folder);
        QVERIFY2(intoFolder.startsWith("*** Settings not kept: cannot write \"" + folder + "\": "),
                 qPrintable(intoFolder));
        Write(root.filePath(QStringLiteral("afile")), "x");
        const QString underFile = root.filePath(QStringLiteral("afile/veltra.INI"));
        QCOMPARE(SaveSettingsFile(ini, underFile),
                 "*** Settings not kept: cannot write \"" + underFile +
                     "\": cannot create the folder \"" + root.filePath(QStringLiteral("afile")) +
                     "\"");
    }
};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "SettingsFile_test.moc"
