#include "app/silentcommand.h"
#include "app/silentprocess.h"
#include "app/vaultwiseapplication.h"
#include "platform/platform.h"
#include "settings/vsettings.h"
#include "ui/placeholderwindow.h"

#include <QTranslator>
int main(int argc, char *argv[])
{
    Platform::instance();

    QString silentName;
    const bool silent = argc > 1 && silentProjectName(argv[1], &silentName);
    // A scheduled run often has no display: start without a connection.
    if (silent && !hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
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
    }

    QString projectFile;
    if (argc > 1) {
        int exitCode = 0;
        if (argv[1][0] == '-' && runSilentCommand(argc, argv, application.settings(), &exitCode))
            return exitCode;
        if (argv[1][0] != '-')
            projectFile = QString::fromLocal8Bit(argv[1]);
    }

    PlaceholderWindow window(projectFile);
    application.setMainWindow(&window);
    window.show();
    return application.exec();
}
