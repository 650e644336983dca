// Shown and disappeared as the navigator and the window move: a push covers the page below, a
// pop uncovers it, a hidden window hides its top page, a tab's content follows its tab, content
// made after its page or inside a page pushed below the top, and an item inside no page.

#include "navigation/Navigator.h"
#include "navigation/PageLifecycle.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// What the pages heard, in order.
class Log : public QObject
{
    Q_OBJECT
public:
    QStringList lines;
    Q_INVOKABLE void add(const QString &line) { lines.append(line); }
    QStringList take() { return std::exchange(lines, {}); }
};

// A page of the stack with content inside it, as the window's pages are made: the page names its
// navigator and key, its content only listens. The content of "tabs" is gated by its tab.
const QByteArray pageQml = R"(
import QtQuick
import Tovrin.Navigation
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    required property string name
    required property QtObject log
    property bool tabSelected: true
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    PageLifecycle.onShown: page.log.add(page.name + " shown")
    PageLifecycle.onDisappeared: page.log.add(page.name + " gone")
    Item {
        Item {
            objectName: "content"
            PageLifecycle.active: page.tabSelected
            PageLifecycle.onShown: page.log.add(page.name + "/content shown")
            PageLifecycle.onDisappeared: page.log.add(page.name + "/content gone")
        }
    }
    function addContent() {
        later.createObject(page)
    }
    Component {
        id: later
        Item {
            PageLifecycle.onShown: page.log.add(page.name + "/later shown")
        }
    }
}
)";

} // namespace

class TestPageLifecycle : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;
    Navigator navigator;
    Log log;
    std::map<int, std::unique_ptr<QQuickItem>> pages;

    // Makes the page for a key as the window's stack view does: made whole, then placed.
    QQuickItem *make(int key, const QString &name)
    {
        QQmlComponent component(&engine);
        component.setData(pageQml, QUrl(QStringLiteral("qrc:/test/Page.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"navigator", QVariant::fromValue<QObject *>(&navigator)},
             {"pageKey", key},
             {"name", name},
             {"log", QVariant::fromValue<QObject *>(&log)}}));
        if (!item) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        item->setParentItem(window.contentItem());
        pages[key].reset(item);
        return item;
    }
    // The host's stack written to the navigator; new pages are made after it, as in the window.
    void setStack(const QList<std::pair<int, QString>> &stack)
    {
        QList<Navigator::Entry> entries;
        for (const auto &[key, name] : stack)
            entries.append({key, Destination()});
        navigator.setStack(entries);
        for (const auto &[key, name] : stack)
            if (!pages.count(key))
                make(key, name);
        for (auto it = pages.begin(); it != pages.end();) {
            const bool kept = std::any_of(stack.begin(), stack.end(), [&](const auto &e) { return e.first == it->first; });
            it = kept ? std::next(it) : pages.erase(it);
        }
    }

private slots:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(400, 300);
    }

    void followsTheStackAndTheWindow()
    {
        navigator.setStack({{0, Destination()}});
        QVERIFY(make(0, "home"));
        // Nothing is shown before the window is.
        QCOMPARE(log.take(), QStringList());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMs));
        QCOMPARE(log.take(), (QStringList{"home shown", "home/content shown"}));

        // A push: the page below disappears (inner first) before the new page is shown.
        setStack({{0, "home"}, {1, "A"}});
        QCOMPARE(log.take(), (QStringList{"home/content gone", "home gone", "A shown", "A/content shown"}));
        setStack({{0, "home"}, {1, "A"}, {2, "B"}});
        QCOMPARE(log.take(), (QStringList{"A/content gone", "A gone", "B shown", "B/content shown"}));

        // A pop: the top goes before the page it uncovers is shown again; its removal says nothing more.
        setStack({{0, "home"}, {1, "A"}});
        QCOMPARE(log.take(), (QStringList{"B/content gone", "B gone", "A shown", "A/content shown"}));

        // The same top with a new destination (a reopening) is no new showing.
        navigator.setStack({{0, Destination()}, {1, Destination::session("s1")}});
        QCOMPARE(log.take(), QStringList());

        // The window hidden and shown again.
        window.hide();
        QCOMPARE(log.take(), (QStringList{"A/content gone", "A gone"}));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMs));
        QCOMPARE(log.take(), (QStringList{"A shown", "A/content shown"}));

        // A tab's content follows its tab while its page stays on show.
        pages[1]->setProperty("tabSelected", false);
        QCOMPARE(log.take(), QStringList{"A/content gone"});
        pages[1]->setProperty("tabSelected", true);
        QCOMPARE(log.take(), QStringList{"A/content shown"});
        // Content made later inside the page on show is shown once made; inside a covered page it
        // is not, until that page is uncovered.
        QMetaObject::invokeMethod(pages[1].get(), "addContent");
        QCOMPARE(log.take(), QStringList{"A/later shown"});
        QMetaObject::invokeMethod(pages[0].get(), "addContent");
        QCOMPARE(log.take(), QStringList());

        // A rebuild (every key new): only the new top is shown; the page made below it never is.
        setStack({{10, "home2"}, {11, "C"}, {12, "D"}});
        QCOMPARE(log.take(), (QStringList{"A/content gone", "A gone", "D shown", "D/content shown"}));
        setStack({{10, "home2"}, {11, "C"}});
        QCOMPARE(log.take(), (QStringList{"D/content gone", "D gone", "C shown", "C/content shown"}));
        pages.clear();
        log.take();
    }

    // A sheet over the window or a view shown alone belongs to no page: shown while its window is.
    void outsideAPageFollowsTheWindow()
    {
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import Tovrin.Navigation
Item {
    required property QtObject log
    PageLifecycle.onShown: log.add("sheet shown")
    PageLifecycle.onDisappeared: log.add("sheet gone")
}
)", QUrl(QStringLiteral("qrc:/test/Sheet.qml")));
        std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{"log", QVariant::fromValue<QObject *>(&log)}})));
        QVERIFY2(sheet, qPrintable(component.errorString()));
        QCOMPARE(log.take(), QStringList());
        sheet->setParentItem(window.contentItem());
        QCOMPARE(log.take(), QStringList{"sheet shown"});
        QVERIFY(PageLifecycleAttached::of(sheet.get())->isShown());
        window.hide();
        QCOMPARE(log.take(), QStringList{"sheet gone"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, hangGuardMs));
        QCOMPARE(log.take(), QStringList{"sheet shown"});
        // Taken out of the window: no longer shown.
        sheet->setParentItem(nullptr);
        QCOMPARE(log.take(), QStringList{"sheet gone"});
    }
};

QTEST_MAIN(TestPageLifecycle)
#include "tst_pagelifecycle.moc"
