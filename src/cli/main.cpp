// veltra-cli: the viewer's outputs for scripts and other programs.
#include "cli/CliApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <clocale>
#include <csignal>
#include <memory>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (veltra::CliApp::NeedsGuiApplication(arguments)) {
        // PDF pages are drawn with the Gui module's fonts; no window is shown, so the
        // offscreen platform serves on any machine, with or without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The folder Qt falls back to anyway when the session names none, named here so
        // that a command run outside a desktop session prints no warning about it.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            qputenv("XDG_RUNTIME_DIR",
                    QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid()));
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Numbers the C library formats or reads (in the libraries below) follow the C locale;
    // the program's own numbers take the user's decimal separator from QLocale.
    std::setlocale(LC_NUMERIC, "C");
    // A reader that goes away ends the program quietly, as it ends other filters, even
    // when the parent had the signal ignored.
    std::signal(SIGPIPE, SIG_DFL);
    int status = 0;
    {
        veltra::CliApp cli;
        status = cli.run(QCoreApplication::arguments());
    }
    return veltra::CloseStandardOutput(status);
}
