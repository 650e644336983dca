// The first opening of each part the signed-in home screen makes only when it is first asked
// for: from the click (a hover for a tip, a link's notice for the link opener) to the first frame
// the window shows with it, drawn offscreen with the software renderer. Each part is opened once
// in a fresh process, so its types load as they do in the application: the bench runs itself
// once a part and a round.
//
//   bench_firstopen [--runs N]    N rounds (5), each part in its own process; median and worst
//   bench_firstopen --part NAME   one first opening, printed as "opened NAME <ms>"
//   bench_firstopen --smoke       each part once, checked that it shows (ctest runs this; no
//                                 timing check)
//
// A hover tip shows after its own delay (600 ms): its figure is its making (as the pointer comes)
// and the time from its showing to the frame with it, without the delay. The settings panel
// fades in: its figure is the click on "Account and settings" to the first frame that shows the
// panel with its first page, not the end of the fade.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "ShellScreensFixture.h"

#include "account/AccountStore.h"
#include "app/AppServices.h"
#include "app/TovrinLink.h"
#include "platform/BundleInfo.h"
#include "platform/SecretStore.h"
#include "services/MacSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QStringList kParts = {QStringLiteral("tip"), QStringLiteral("bell"), QStringLiteral("language"),
                            QStringLiteral("rowMenu"), QStringLiteral("delete"), QStringLiteral("link"),
                            QStringLiteral("settings")};

// The settings panel's layer as the window's root view holds it: made when settings first open,
// by address, and handed the settings' services.
const char kSettingsLayer[] = R"(
import QtQuick
import Tovrin.App
import Tovrin.Services
Loader {
    id: layer
    property bool made: false
    active: MacSettings.isOpen || made
    onLoaded: made = true
    Component.onCompleted: setSource("qrc:/Tovrin/Settings/MacSettingsOverlay.qml",
                                     { services: AppServices.settingsServices })
    Binding { target: layer.item; property: "signedIn"; value: true }
}
)";

// Does `act` (a click, say), then spins the event loop until `done` holds after a swapped frame;
// the milliseconds from `since` to that frame, or -1 when none came within the guard. The watch is
// armed before `act`: a click delivered by QTest can draw the window before it returns, and that
// frame is the one the user sees.
double untilShownInFrame(QQuickWindow *window, const QElapsedTimer &since, const std::function<bool()> &done,
                         const std::function<void()> &act = {})
{
    QEventLoop loop;
    double at = -1;
    const auto link = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (at < 0 && done()) {
            at = double(since.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    if (act)
        act();
    if (at < 0) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(link);
    return at;
}

bool visible(QObject *object)
{
    return object && object->property("visible").toBool();
}

// The visible menu entry with that text.
QQuickItem *menuEntry(QQuickItem *under, const QString &text)
{
    if (under->inherits("QQuickMenuItem") && under->isVisible() && under->property("text").toString() == text)
        return under;
    for (QQuickItem *child : under->childItems())
        if (QQuickItem *found = menuEntry(child, text))
            return found;
    return nullptr;
}

void hover(ScreenHarness &screens, QQuickItem *item)
{
    QTest::mouseMove(screens.window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// Shows the home screen and opens one part: the milliseconds to its frame, or -1.
double openOnce(const QString &part)
{
    // The account store the language button reads, with no service behind it.
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    MemorySecretStore secrets;
    ManualClock clock;
    BundleInfo bundle(dir.filePath(QStringLiteral("none.ini")), QProcessEnvironment());
    AccountStoreDependencies deps;
    deps.bundle = &bundle;
    deps.secrets = &secrets;
    deps.clock = &clock;
    deps.defaults = &defaults;
    AccountStore store(deps);
    AppServices::shared().setAccountStore(&store);
    TovrinLinkInbox links(nullptr);
    AppServices::shared().setLinkInbox(&links);

    double ms = -1;
    {
        ShellScreensFixture shell;
        // Signed in as the account store's own session says: the language button shows.
        shell.account.signIn(shell.account.id, shell.account.accessToken, shell.account.email);
        ScreenHarness screens(QStringLiteral("bench"));
        if (!shell.show(screens)) {
            std::fprintf(stderr, "the home screen did not load\n");
            return -1;
        }
        QQuickWindow *window = screens.window();
        // The screen settled: its first frames drawn, nothing pending.
        screens.grab();
        QTest::qWait(200);
        QElapsedTimer since;
        if (part == QLatin1String("tip")) {
            // The tip is made as the pointer comes (its types load then) and shows once its delay
            // has passed: the figure is its making plus the time from its showing to its frame.
            QQuickItem *button = screens.find(QStringLiteral("accountButton"));
            since.start();
            hover(screens, button);
            QQuickItem *tip = nullptr;
            while (!(tip = screens.find(QStringLiteral("hoverTip"))) && since.elapsed() < 5000)
                QCoreApplication::processEvents();
            const double made = double(since.nsecsElapsed()) / 1e6;
            if (!tip)
                return -1;
            QElapsedTimer shownAt;
            QObject::connect(tip, &QQuickItem::visibleChanged, tip, [&] {
                if (tip->isVisible() && !shownAt.isValid())
                    shownAt.start();
            });
            if (tip->isVisible())
                shownAt.start();
            const double shown = untilShownInFrame(window, since, [&] { return shownAt.isValid() && tip->isVisible(); });
            ms = shown < 0 ? -1 : made + double(shownAt.nsecsElapsed()) / 1e6;
        } else if (part == QLatin1String("bell") || part == QLatin1String("language")) {
            QQuickItem *button = screens.find(part == QLatin1String("bell") ? QStringLiteral("bellButton")
                                                                             : QStringLiteral("languageButton"));
            if (!button || !QTest::qWaitFor([&] { return button->isVisible(); }, 2000)) {
                std::fprintf(stderr, "no %s button\n", qPrintable(part));
                return -1;
            }
            const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            // The bell's popover counts once its list is in it.
            const QString shown = part == QLatin1String("bell") ? QStringLiteral("notificationList")
                                                                : QStringLiteral("contentLanguageMenu");
            since.start();
            ms = untilShownInFrame(window, since, [&] { return screens.isShown(shown); },
                                   [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); });
        } else if (part == QLatin1String("rowMenu") || part == QLatin1String("delete")) {
            QQuickItem *row = screens.find(QStringLiteral("sessionRow:s1"));
            hover(screens, row);
            QQuickItem *more = screens.find(QStringLiteral("rowMoreMenu"), row);
            if (!more || !QTest::qWaitFor([&] { return more->isVisible(); }, 2000))
                return -1;
            screens.grab();
            const QPoint centre = more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint();
            const auto menuOpen = [&] {
                auto *menu = more->property("menu").value<QObject *>();
                return menu && menu->property("opened").toBool();
            };
            since.start();
            ms = untilShownInFrame(window, since, [&] { return visible(more->property("menu").value<QObject *>()); },
                                   [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); });
            if (part == QLatin1String("delete")) {
                if (!QTest::qWaitFor(menuOpen, 2000))
                    return -1;
                screens.grab();
                QQuickItem *entry = menuEntry(window->contentItem(), QStringLiteral("Delete"));
                if (!entry)
                    return -1;
                const QPoint at = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint();
                since.start();
                ms = untilShownInFrame(window, since, [&] { return screens.isShown(QStringLiteral("sidebar-delete-confirm")); },
                                       [&] { QTest::mouseClick(window, Qt::LeftButton, {}, at); });
            }
        } else if (part == QLatin1String("settings")) {
            QQmlComponent layerType(screens.engine());
            layerType.setData(kSettingsLayer, QUrl(QStringLiteral("qrc:/bench/SettingsLayer.qml")));
            std::unique_ptr<QQuickItem> layer(qobject_cast<QQuickItem *>(layerType.create()));
            if (!layer) {
                std::fprintf(stderr, "%s\n", qPrintable(layerType.errorString()));
                return -1;
            }
            layer->setParentItem(window->contentItem());
            layer->setSize(window->contentItem()->size());
            layer->setZ(1);
            QQuickItem *button = screens.find(QStringLiteral("accountButton"));
            const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            const auto shown = [&] {
                auto *overlay = layer->property("item").value<QQuickItem *>();
                return overlay && overlay->isVisible() && overlay->opacity() > 0
                       && screens.isShown(QStringLiteral("settingsAccountPane"));
            };
            since.start();
            ms = untilShownInFrame(window, since, shown, [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); });
            // Closed again, its fade out ended, before the layer goes.
            MacSettings::shared().setOpen(false);
            if (auto *overlay = layer->property("item").value<QQuickItem *>())
                (void)QTest::qWaitFor([&] { return !overlay->isVisible(); }, 2000);
        } else if (part == QLatin1String("link")) {
            since.start();
            ms = untilShownInFrame(window, since, [&] { return screens.isShown(QStringLiteral("linkNoticeText")); }, [&] {
                links.setNotice(QStringLiteral("This was deleted, or it's no longer shared with you."));
            });
        }
        if (!screens.noWarnings())
            ms = -1;
        // Printed before the screen and its fixture go: only the opening is measured.
        if (ms >= 0)
            std::printf("opened %s %.1f\n", qPrintable(part), ms);
        std::fflush(stdout);
        screens.reset();
    }
    AppServices::shared().setLinkInbox(nullptr);
    AppServices::shared().setAccountStore(nullptr);
    return ms;
}

// One first opening in a fresh process: its milliseconds, or -1.
double openInChild(const QString &part)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--part"), part});
    // The line counts however the process ends after it.
    if (!child.waitForFinished(60000))
        return -1;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    return words.size() == 3 && words[0] == "opened" ? words[2].toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    settleSceneGraphBackend();
    const QStringList args = app.arguments();

    if (const qsizetype at = args.indexOf(QStringLiteral("--part")); at >= 0 && at + 1 < args.size()) {
        return openOnce(args[at + 1]) < 0 ? 1 : 0;
    }

    if (args.contains(QStringLiteral("--smoke"))) {
        int failed = 0;
        for (const QString &part : kParts) {
            const bool shown = openInChild(part) >= 0;
            std::printf("%-10s %s\n", qPrintable(part), shown ? "shown" : "NOT SHOWN");
            failed += shown ? 0 : 1;
        }
        return failed == 0 ? 0 : 1;
    }

    int runs = 5;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());
    std::printf("first opening, click to its first frame (ms), %d rounds\n", runs);
    std::printf("%-10s %8s %8s %8s\n", "part", "median", "worst", "failed");
    QHash<QString, QList<double>> times;
    for (int round = 0; round < runs; ++round)
        for (const QString &part : kParts)
            times[part].append(openInChild(part));
    int failed = 0;
    // A round whose process ended before it printed its line counts as failed, not as a time.
    for (const QString &part : kParts) {
        QList<double> list = times[part];
        list.removeIf([](double ms) { return ms < 0; });
        std::sort(list.begin(), list.end());
        if (list.isEmpty()) {
            std::printf("%-10s %8s\n", qPrintable(part), "failed");
            ++failed;
            continue;
        }
        std::printf("%-10s %8.1f %8.1f %8d\n", qPrintable(part), list[list.size() / 2], list.last(),
                    int(runs - list.size()));
    }
    return failed == 0 ? 0 : 1;
}
