// The yardsticks for the application's start-up and idle memory, each doing the job of one of
// tovrin's first screens in the plainest way, on the Qt Quick renderer tovrin picks on the same
// machine, and timed by the same first-frame watch:
//   startup_reference tray         QApplication (Qt Widgets loaded), the Basic style, a window of
//                                  one Text; after its first frame a tray icon with a menu of three
//                                  actions (the signed-out start's job);
//   startup_reference list FILE    the same plus Qt Quick Controls (an ApplicationWindow) and a
//                                  ListView of the sessions in FILE, a saved session list (a bare
//                                  array, or an object holding it under "sessions"), parsed at
//                                  start and kept in memory as a QAbstractListModel's rows, a
//                                  Rectangle and a Text a row (the signed-in start's job).
#include "app/FirstFrame.h"
#include "platform/SceneGraph.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSystemTrayIcon>

#include <cstdio>
#include <memory>

namespace {

class SessionRows : public QAbstractListModel
{
public:
    explicit SessionRows(QJsonArray sessions) : m_sessions(std::move(sessions)) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_sessions.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return m_sessions.at(index.row()).toObject().value(QLatin1String("title")).toString();
    }

    QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "title"}}; }

private:
    QJsonArray m_sessions;
};

QJsonArray readSessions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isArray() ? doc.array() : doc.object().value(QLatin1String("sessions")).toArray();
}

constexpr const char *kTrayWindow = R"(
import QtQuick
Window {
    width: 1320
    height: 880
    visible: true
    Text { text: "Tovrin" }
}
)";

constexpr const char *kListWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1320
    height: 880
    visible: true
    Text { id: heading; text: "Tovrin" }
    ListView {
        anchors.fill: parent
        anchors.topMargin: heading.height
        model: sessionRows
        delegate: Rectangle {
            required property int index
            required property string title
            width: ListView.view.width
            height: 32
            color: index % 2 ? "#f2f2f2" : "#ffffff"
            Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: parent.title }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool list = mode == "list";
    if ((!list && mode != "tray") || (list && argc < 3)) {
        std::fprintf(stderr, "usage: startup_reference tray | list FILE\n");
        return 2;
    }
    if (SceneGraph::choose(SceneGraph::systemProbe()) == SceneGraph::Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    std::unique_ptr<SessionRows> rows;
    QQmlApplicationEngine engine;
    if (list) {
        rows = std::make_unique<SessionRows>(readSessions(QString::fromLocal8Bit(argv[2])));
        if (rows->rowCount() == 0) {
            std::fprintf(stderr, "no sessions in %s\n", argv[2]);
            return 1;
        }
        engine.rootContext()->setContextProperty(QStringLiteral("sessionRows"), rows.get());
    }
    FirstFrame::watch(engine);
    engine.loadData(list ? kListWindow : kTrayWindow);
    if (engine.rootObjects().isEmpty())
        return 1;

    // Made after the first frame, as tovrin makes its own.
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> tray;
    FirstFrame::after(&app, [&tray, &menu] {
        menu = std::make_unique<QMenu>();
        for (const char *label : {"Open Tovrin", "Start Recording", "Quit"})
            menu->addAction(QString::fromLatin1(label));
        QPixmap mark(22, 22);
        mark.fill(Qt::darkGray);
        tray = std::make_unique<QSystemTrayIcon>(QIcon(mark));
        tray->setContextMenu(menu.get());
        tray->show();
    });
    return app.exec();
}
