// The main window's start, settings, closing, screen sizes and the commands on all tables.
#include "app/ui/fMain.h"

#include "app/IniFile.h"
#include "app/SettingsFile.h"
#include "app/ui/BrowserPanel.h"
#include "app/ui/DatabaseTab.h"
#include "app/ui/InformationTab.h"
#include "app/ui/ProtocolTab.h"
#include "convert/ui/fDistributions.h"
#include "data/DataSource.h"
#include "reports/ui/uInfo.h"
#include "scenario/ui/fScenario.h"
#include "tables/ResultTable.h"
#include "util/LocaleText.h"
#include "util/RecentFiles.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>

namespace veltra {

const QString TForm1::VersionText =
    QStringLiteral("Beta Test Version: 28.Febr.2007 / V8.12 XML / Pandor Version");
const QString TForm1::EditModeText = QStringLiteral("Edit Mode: Read/Write");

TForm1::~TForm1()
{
    // The handlers of the table links call this window and its parts: they go before the
    // window does.
    ReferenceDatabase& db = m_state.db;
    for (DataSource* source :
         {&db.headlineLink(), &db.topicLink(), &db.parameterLink(), &db.dataFileLink()})
        source->setHandler({});
}

void TForm1::FormCreate()
{
    AddProtocolLine(QStringLiteral("Veltra : ") + VersionText);
    const QDateTime now = QDateTime::currentDateTime();
    AddProtocolLine(QStringLiteral("Date ") + ShortDateText(now.date()));
    AddProtocolLine(QStringLiteral("Time ") + LongTimeText(now.time()));
    AddProtocolLine(QString());

    // A hierarchy table that cannot be loaded ends the start here; the window opens with
    // what was loaded.
    if (!m_state.guard.run([this] { LoadHierarchyTables(); }))
        return;

    AddProtocolLine(QStringLiteral("EXE dir.: ") + m_state.exePath);
    AddProtocolLine(QStringLiteral("Run dir.: ") + m_state.db.runDir());
    m_state.sectionFieldNames = DefaultSectionFieldNames();
    // The window opens in its standard size unless the settings hold its size and place
    // of the last run.
    if (!ReadSettings())
        Standard();
}

void TForm1::SetSecondaryWindows(std::function<SecondaryWindows()> make)
{
    m_state.makeWindows = std::move(make);
}

namespace {

const QString WindowSection = QStringLiteral("Window");
const QString DistributionsSection = QStringLiteral("Distributions");
const QString ScenarioSection = QStringLiteral("Scenario");

QByteArray ReadBase64(const IniFile& ini, const QString& section, const QString& key)
{
    return QByteArray::fromBase64(ini.readString(section, key, {}).toLatin1());
}

void WriteBase64(IniFile& ini, const QString& section, const QString& key, const QByteArray& bytes)
{
    ini.writeString(section, key, QString::fromLatin1(bytes.toBase64()));
}

DistributionsOptions ReadDistributionsOptions(const IniFile& ini)
{
    const QString& section = DistributionsSection;
    DistributionsOptions options;
    options.logX = ini.readBool(section, QStringLiteral("LogX"), options.logX);
    options.rankByDeviation =
        ini.readBool(section, QStringLiteral("RankByDeviation"), options.rankByDeviation);
    options.excelEnglish =
        ini.readBool(section, QStringLiteral("ExcelEnglish"), options.excelEnglish);
    options.view = ini.readInteger(section, QStringLiteral("View"), options.view);
    options.splitter = ReadBase64(ini, section, QStringLiteral("Splitter"));
    options.geometry = ReadBase64(ini, section, QStringLiteral("Geometry"));
    return options;
}

void WriteDistributionsOptions(IniFile& ini, const DistributionsOptions& options)
{
    const QString& section = DistributionsSection;
    ini.writeBool(section, QStringLiteral("LogX"), options.logX);
    ini.writeBool(section, QStringLiteral("RankByDeviation"), options.rankByDeviation);
    ini.writeBool(section, QStringLiteral("ExcelEnglish"), options.excelEnglish);
    ini.writeInteger(section, QStringLiteral("View"), options.view);
    WriteBase64(ini, section, QStringLiteral("Splitter"), options.splitter);
    WriteBase64(ini, section, QStringLiteral("Geometry"), options.geometry);
}

QString RecentKey(int i)
{
    return QStringLiteral("Recent%1").arg(i + 1);
}

} // namespace

bool TForm1::ReadSettings()
{
    // A missing file gives every default; a file that exists but cannot be read leaves
    // the window's initial states and is not written over.
    m_state.reportPaper = LocalePaperSize(QLocale());
    IniFile ini;
    const QString problem = LoadSettingsFile(ini, SettingsPath());
    if (!problem.isEmpty()) {
        AddProtocolLine(problem);
        return false;
    }
    m_state.settingsRead = true;
    m_state.settings = ini;
    m_state.reportPaper =
        ParsePaperSize(ini.readString(QStringLiteral("Report"), QStringLiteral("Paper"),
                                      PaperSizeName(m_state.reportPaper)))
            .value_or(m_state.reportPaper);
    if (ini.readBool(QStringLiteral("Screen"), QStringLiteral("Maximized"), false))
        setWindowState(Qt::WindowMaximized);
    m_state.restrictOrder = ini.readString(QStringLiteral("Order"), QStringLiteral("Restrict"),
                                           QStringLiteral("0.15 0.05 0.20 0.20 0.20 0.10 0.10"));
    m_protocol->ReadSettings(ini);
    m_database->ReadSettings(ini);
    // The sex selection and the order first: they decide which rows the walk can reach.
    m_browser->ReadSettings(ini);
    const QString section = QStringLiteral("Browser");
    bool idRead = false;
    const qint64 id = ini.readString(section, QStringLiteral("ID"), {}).toLongLong(&idRead);
    if (idRead)
        m_state.guard.run([&] {
            GoToRememberedRow(ini.readString(section, QStringLiteral("Headline"), {}),
                              ini.readString(section, QStringLiteral("Topic"), {}), id);
        });
    return restoreGeometry(ReadBase64(ini, WindowSection, QStringLiteral("Geometry")));
}

void TForm1::WriteSettings()
{
    if (!m_state.settingsRead) {
        AddProtocolLine(QStringLiteral("*** Settings not kept: the settings file \"") +
                        SettingsPath() + QStringLiteral("\" was not read at start"));
        return;
    }
    // The file as it is now, so that keys this window does not know are kept; when it is
    // gone or cannot be read, the content of the last read or write.
    IniFile ini;
    if (!QFileInfo::exists(SettingsPath()) || !ini.load(SettingsPath()))
        ini = m_state.settings;
    ini.writeBool(QStringLiteral("Screen"), QStringLiteral("Maximized"), isMaximized());
    ini.writeString(QStringLiteral("Order"), QStringLiteral("Restrict"),
                    QStringLiteral("15 5 20 20 20 10 10"));
    m_protocol->WriteSettings(ini);
    WriteBase64(ini, WindowSection, QStringLiteral("Geometry"), saveGeometry());
    m_database->WriteSettings(ini);
    m_browser->WriteSettings(ini);
    // The windows not opened in this run keep what the file holds for them.
    if (fDistributions)
        WriteDistributionsOptions(ini, fDistributions->Options());
    if (fScenario) {
        ini.writeString(ScenarioSection, QStringLiteral("Folder"), fScenario->ScenarioFolder());
        const QStringList& recent = fScenario->RecentFiles();
        for (int i = 0; i < MaxRecentFiles; ++i)
            ini.writeString(ScenarioSection, RecentKey(i), recent.value(i));
    }
    m_state.settings = ini;
    const QString problem = SaveSettingsFile(ini, SettingsPath());
    if (!problem.isEmpty())
        AddProtocolLine(problem);
}

void TForm1::ApplyDistributionsSettings()
{
    fDistributions->SetOptions(ReadDistributionsOptions(m_state.settings));
}

void TForm1::ApplyScenarioSettings()
{
    fScenario->SetScenarioFolder(
        m_state.settings.readString(ScenarioSection, QStringLiteral("Folder"), {}));
    QStringList recent;
    for (int i = 0; i < MaxRecentFiles; ++i)
        recent << m_state.settings.readString(ScenarioSection, RecentKey(i), {});
    fScenario->SetRecentFiles(recent);
}

void TForm1::LoadHierarchyTables()
{
    m_state.db.LoadHierarchyTables(m_state.log);
}

void TForm1::CloseTablesAndSaveSettings()
{
    // The settings first, while the tables still show the row they remember.
    WriteSettings();
    m_state.db.CloseTables();
}

void TForm1::ReopenTables()
{
    CloseTablesAndSaveSettings();
    LoadHierarchyTables();
}

void TForm1::OpenAllTables()
{
    t->setCurrentIndex(0);
    AddProtocolLine(QStringLiteral("Open all tables"));
    LoadHierarchyTables();
    AddProtocolLine(QStringLiteral("Done."));
}

void TForm1::CloseAllTables()
{
    AddProtocolLine(QStringLiteral("Closing all tables"));
    CloseTablesAndSaveSettings();
    AddProtocolLine(QStringLiteral("Done."));
}

void TForm1::Quit()
{
    CloseTablesAndSaveSettings();
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    m_state.guard.run([this] { CloseTablesAndSaveSettings(); });
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_information)
        m_information->PlaceCloseButton();
}

void TForm1::Standard()
{
    setWindowState(Qt::WindowNoState);
    resize(StandardWidth, StandardHeight);
    update();
}

void TForm1::ShowAboutBox()
{
    // The program's start gives the window the about box; without one (a window made
    // on its own) the window makes its own, so the command always works.
    TAboutBox* box = m_state.Windows().aboutBox;
    if (!box) {
        box = new TAboutBox(this);
        m_state.windows.aboutBox = box;
    }
    box->Version->setText(VersionText);
    box->ModeLabel->setText(EditModeText);
    box->exec();
}

} // namespace veltra
