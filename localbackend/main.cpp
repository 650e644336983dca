/*
 * Reads a port and a state folder from the command line, builds one LocalBackend on that folder
 * and hands control to the Qt event loop. What a caller needs to connect is printed to stdout
 * before the loop starts, and errors go to stderr. An unusable port or folder value ends the
 * program with code 2, a failed listen with code 1.
 */
#include "LocalBackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovrin-localbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A local stand-in for Tovrin's hosted services."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("Folder that keeps the state."),
                                         QStringLiteral("folder"));
    const QCommandLineOption seedOption(QStringLiteral("seed-demo"),
                                        QStringLiteral("Create the demo account and its data when missing."));
    parser.addOptions({portOption, stateOption, seedOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range check has to come before the cast to quint16 below, where 65536 would wrap to 0
    // and silently ask for a free port.
    if (!portOk || port > 65535 || parser.value(stateOption).isEmpty()) {
        std::fprintf(stderr, "usage: tovrin-localbackend --port <n> --state <folder> [--seed-demo]\n");
        return 2;
    }

    LocalBackend backend(parser.value(stateOption));
    if (!backend.listen(quint16(port))) {
        std::fprintf(stderr, "tovrin-localbackend: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (parser.isSet(seedOption)) {
        const QJsonObject demo = backend.seedDemo();
        std::printf("demo e-mail: %s\n", qPrintable(demo.value(QStringLiteral("email")).toString()));
        std::printf("demo password: %s\n", qPrintable(demo.value(QStringLiteral("password")).toString()));
    }
    std::printf("anon key: %s\n", qPrintable(backend.anonKey()));
    std::printf("listening on %s\n", qPrintable(backend.baseUrl().toString()));
    // stdout is buffered when it goes to a pipe, so without this flush a program waiting for the
    // address could see nothing while exec runs.
    std::fflush(stdout);
    return app.exec();
}
