#include "app/historycommand.h"
#include "app/programarguments.h"
#include "app/restorecommand.h"
#include "app/silentcommand.h"
#include "app/silentprocess.h"
#include "app/vaultwiseapplication.h"
#include "history/backuphistory.h"
#include "platform/platform.h"
#include "settings/vsettings.h"
#include "ui/prompter.h"
#include "ui/startupsplash.h"
#include "ui/vaultwise.h"

#include <QSplashScreen>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// "--help" and "--version" print and end the program before anything starts.
bool answeredInformationArgument(int argc, char *argv[])
{
    if (argc < 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("Vaultwise %s\n", VW_VERSION_TEXT);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usageText(), stdout);
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    if (answeredInformationArgument(argc, argv))
        return 0;
    // A mistyped option ends here, before any window could open: under a
    // scheduler such a window would wait for ever.
    if (argc > 1 && isUnknownOption(argv[1])) {
        std::fprintf(stderr, "vaultwise: unknown option %s\n\n%s", argv[1], usageText());
        return kUsageErrorExitCode;
    }

    // Past a file-size limit (ulimit -f) the write fails and is reported;
    // the default action of SIGXFSZ would end the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);

    HistoryCommand history;
    const bool historyAsked = argc > 1 && HistoryCommand::isHistoryOption(argv[1]);
    if (historyAsked) {
        QString error;
        if (!history.parse(argc, argv, &error)) {
            std::fprintf(stderr, "vaultwise: %s\n\n%s", qPrintable(error), usageText());
            return kUsageErrorExitCode;
        }
    }

    RestoreCommand restore;
    const bool restoreAsked = argc > 1 && RestoreCommand::isRestoreOption(argv[1]);
    if (restoreAsked) {
        QString error;
        if (!restore.parse(argc, argv, &error)) {
            std::fprintf(stderr, "vaultwise: %s\n\n%s", qPrintable(error), usageText());
            return kUsageErrorExitCode;
        }
    }

    Platform::instance();

    QString silentName;
    const bool silent = argc > 1 && silentProjectName(argv[1], &silentName);
    // A scheduled run or a script often has no display: start without a
    // connection.
    if ((silent || historyAsked || restoreAsked) && !hasDisplay() &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    VaultwiseApplication application(argc, argv);

    QTranslator qtTranslator;
    QTranslator appTranslator;
    if (application.settings()->data().language == 0) {
        // Looked up in the working directory, which is the program folder.
        const QString none = QStringLiteral("");
        if (qtTranslator.load(QStringLiteral("qt_ja.pm"), none, none, none))
            QCoreApplication::installTranslator(&qtTranslator);
        if (appTranslator.load(QStringLiteral("vaultwise_ja.pm"), none, none, none))
            QCoreApplication::installTranslator(&appTranslator);
        VaultwiseApplication::setHelpLanguage(QStringLiteral("ja"));
    }

    if (historyAsked) {
        return history.run(application.settings()->data().defaultProjectsFolder,
                           BackupHistory(BackupHistory::defaultDatabaseFile()));
    }

    if (restoreAsked)
        return restore.run(stdin);

    QString projectFile;
    if (argc > 1) {
        int exitCode = 0;
        if (argv[1][0] == '-' && runSilentCommand(argc, argv, application.settings(), &exitCode))
            return exitCode;
        if (argv[1][0] != '-')
            projectFile = QString::fromLocal8Bit(argv[1]);
    }

    std::unique_ptr<QSplashScreen> splash(showStartupSplash());

    WidgetPrompter prompter;
    Vaultwise mainWindow(projectFile, application.settings(), &prompter);
    mainWindow.registerWith(&application);
    mainWindow.show();
    splash->finish(&mainWindow);
    splash.reset();

    return application.exec();
}
