// The shared controls on screen, through the screen harness: a gallery rendered offscreen to a
// PNG without QML warnings, and the behaviour of sheets, buttons, fields, rows, avatars and the
// menu trigger.

#include "ScreenHarness.h"
#include "design/ChatRendererPage.h"
#include "design/TovrinColor.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <cmath>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QScopeGuard>
#include <QtTest>

namespace {

QQuickItem *find(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

class TestDesignGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rendersWithoutWarnings();
    void sheet();
    void buttons();
    void offSwitchStandsOut_data();
    void offSwitchStandsOut();
    void searchField();
    void pasteIsCutToTheLimit_data();
    void pasteIsCutToTheLimit();
    void otherRoadsAreCutBeforeLanding_data();
    void otherRoadsAreCutBeforeLanding();
    void typedPastTheLimitKeepsWholeCharacters_data();
    void typedPastTheLimitKeepsWholeCharacters();
    void rows();
    void initials();
    void card();
    void menuTrigger();
    void chatTextPaths();
    void escapeClosesASheet();
    void marks();
    void verticalWheelGoesToThePage();

private:
    ScreenHarness m_gallery{QStringLiteral("design")};
    QQuickWindow *m_view = nullptr;
    QQuickItem *m_root = nullptr;
};

void TestDesignGallery::initTestCase()
{
    QVERIFY(m_gallery.loadUrl(QUrl::fromLocalFile(TOVRIN_SOURCE_DIR "/tests/design/qml/Gallery.qml")));
    m_view = m_gallery.window();
    m_root = m_gallery.root();
    QVERIFY(m_root);
}

void TestDesignGallery::cleanupTestCase()
{
    QVERIFY2(m_gallery.reset(), "warnings from the gallery (listed above)");
}

void TestDesignGallery::rendersWithoutWarnings()
{
    QTest::qWait(200);
    const QImage shot = m_gallery.grab();
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), QSize(1000, 760) * m_view->devicePixelRatio());
    QVERIFY(m_gallery.screenshot(QStringLiteral("gallery")));
    // Something was drawn besides the page colour.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    QVERIFY(colours.size() > 20);

    // The same page in the dark palette: the page turns black.
    TovrinColor::shared().setDark(true);
    QTest::qWait(100);
    const QImage dark = m_gallery.grab();
    QVERIFY(m_gallery.screenshot(QStringLiteral("gallery-dark")));
    TovrinColor::shared().setDark(false);
    QCOMPARE(QColor(dark.pixel(dark.width() - 5, dark.height() - 5)), QColor(0, 0, 0));
}

void TestDesignGallery::sheet()
{
    QQuickItem *sheet = find(m_root, "sheet");
    QQuickItem *bare = find(m_root, "footerlessSheet");
    QVERIFY(sheet && bare);
    QCOMPARE(sheet->height(), 250.0);
    QQuickItem *footer = find(sheet, "sheetFooter");
    QVERIFY(footer->isVisible());
    QCOMPARE(footer->height(), 56.0);
    QVERIFY(!find(bare, "sheetFooter")->isVisible());
    QVERIFY(!bare->property("hasFooter").toBool());

    // The close button and Escape both call close, once each.
    m_root->setProperty("closeCount", 0);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centreOf(find(sheet, "sheetCloseButton")));
    QCOMPARE(m_root->property("closeCount").toInt(), 1);

    QQuickItem *round = find(m_root, "closeButton");
    QCOMPARE(round->width(), 28.0);
    QSignalSpy clicked(round, SIGNAL(clicked()));
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centreOf(round));
    QCOMPARE(clicked.count(), 1);
}

void TestDesignGallery::buttons()
{
    QQuickItem *disabled = find(m_root, "disabledButton");
    QCOMPARE(disabled->opacity(), 0.45);
    QCOMPARE(find(m_root, "disabledCapsule")->opacity(), 0.42);

    QQuickItem *primary = find(m_root, "primaryButton");
    QCOMPARE(primary->height(), 30.0);
    auto *background = primary->property("background").value<QQuickItem *>();
    auto *label = primary->property("contentItem").value<QQuickItem *>();
    const QPoint at = centreOf(primary);
    QTest::mousePress(m_view, Qt::LeftButton, {}, at);
    QCOMPARE(background->opacity(), 0.8);
    QCOMPARE(label->opacity(), 1.0);
    QCOMPARE(primary->opacity(), 1.0);
    QTest::mouseRelease(m_view, Qt::LeftButton, {}, at);
    QCOMPARE(background->opacity(), 1.0);
}

void TestDesignGallery::offSwitchStandsOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// An off switch must read as a control: the strongest edge of its track, beside the knob,
// stands out from the page by at least the 3:1 contrast asked of a control's boundary.
void TestDesignGallery::offSwitchStandsOut()
{
    QFETCH(bool, dark);
    TovrinColor::shared().setDark(dark);
    const auto restore = qScopeGuard([] { TovrinColor::shared().setDark(false); });
    QQuickItem *off = find(m_root, "switchOff");
    QVERIFY(off);
    const qreal ratio = m_view->devicePixelRatio();
    const QImage shot = m_gallery.grab();
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // The page just left of the switch.
    const QPointF beside = off->mapToScene(QPointF(-4, off->height() / 2)) * ratio;
    const double page = luminance(QColor(shot.pixel(beside.toPoint())));
    // The track to the right of the knob, where only the track and its edge are drawn.
    const QRectF box = off->mapRectToScene(QRectF(off->height(), 0, off->width() - off->height(), off->height()));
    double best = 1;
    for (int y = int(box.top() * ratio); y < int(box.bottom() * ratio); ++y)
        for (int x = int(box.left() * ratio); x < int(box.right() * ratio); ++x) {
            const double l = luminance(QColor(shot.pixel(x, y)));
            best = std::max(best, (std::max(l, page) + 0.05) / (std::min(l, page) + 0.05));
        }
    QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
    if (dark)
        QVERIFY(m_gallery.screenshot(QStringLiteral("gallery-dark")));
}

void TestDesignGallery::searchField()
{
    QQuickItem *search = find(m_root, "search");
    QQuickItem *clear = find(search, "clearButton");
    QCOMPARE(search->height(), 30.0);
    QVERIFY(clear->isVisible());
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centreOf(clear));
    QCOMPARE(search->property("text").toString(), QString());
    QVERIFY(!clear->isVisible());
    search->setProperty("text", "again");
    QVERIFY(clear->isVisible());
}

void TestDesignGallery::pasteIsCutToTheLimit_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::newRow("search") << "search" << 200;
    QTest::newRow("one line") << "titleField" << 1000;
    QTest::newRow("several lines") << "notesField" << 10000;
}

// 10 MB pasted is cut to what the field takes before it reaches the field, the note says so
// at once, and it goes when the text is shorter again.
void TestDesignGallery::pasteIsCutToTheLimit()
{
    QFETCH(QString, field);
    QFETCH(int, limit);
    QQuickItem *box = m_root->findChild<QQuickItem *>(field);
    QVERIFY(box);
    QCOMPARE(box->property("maximumLength").toInt(), limit);
    QQuickItem *editor = field == u"search" ? box->property("field").value<QQuickItem *>()
                                            : box->property("editor").value<QQuickItem *>();
    QQuickItem *note = box->findChild<QQuickItem *>(QStringLiteral("limitNote"));
    QVERIFY(editor && note);
    box->setProperty("text", QStringLiteral("ab"));
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 1);
    QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, QLatin1Char('x')));
    QTest::keySequence(m_view, QKeySequence::Paste);
    const QString text = box->property("text").toString();
    QCOMPARE(text.size(), limit);
    QVERIFY(text.startsWith(QLatin1Char('a')) && text.endsWith(QLatin1Char('b'))); // pasted at the caret
    QVERIFY(note->isVisible());
    QCOMPARE(note->property("text").toString(),
             QStringLiteral("Only the first %1 characters fit here.").arg(QLocale(QLocale::English).toString(limit)));
    QTest::keyClick(m_view, Qt::Key_Backspace);
    QVERIFY(!note->isVisible());
    // A paste that fits goes in whole, without the note.
    box->setProperty("text", QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("short"));
    QTest::keySequence(m_view, QKeySequence::Paste);
    QCOMPARE(box->property("text").toString(), QStringLiteral("short"));
    QVERIFY(!note->isVisible());
    // Text given to the field another way reaches it cut.
    box->setProperty("text", QString(limit + 5, QLatin1Char('y')));
    QCOMPARE(editor->property("text").toString().size(), limit);
    QVERIFY(note->isVisible());
    box->setProperty("text", QString());
    QVERIFY(!note->isVisible());
    m_root->forceActiveFocus();
    m_gallery.grab(); // lays the gallery out again before the next test clicks in it
}

void TestDesignGallery::otherRoadsAreCutBeforeLanding_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("limit");
    QTest::newRow("one line, bound") << "titleField" << "bound" << 1000;
    QTest::newRow("several lines, bound") << "notesField" << "bound" << 10000;
    QTest::newRow("several lines, dropped") << "notesField" << "dropped" << 10000;
}

// 10 MB bound to a field or dropped on it reaches it already cut, so the window answers at
// once (the field laying out all of it first took seconds), and the note says so.
void TestDesignGallery::otherRoadsAreCutBeforeLanding()
{
    QFETCH(QString, field);
    QFETCH(QString, road);
    QFETCH(int, limit);
    QQuickItem *box = m_root->findChild<QQuickItem *>(field);
    QVERIFY(box);
    QQuickItem *editor = box->property("editor").value<QQuickItem *>();
    QQuickItem *note = box->findChild<QQuickItem *>(QStringLiteral("limitNote"));
    QVERIFY(editor && note);
    const auto restore = qScopeGuard([&] {
        box->setProperty("text", QString());
        m_root->forceActiveFocus();
        m_gallery.grab();
    });
    box->setProperty("text", QStringLiteral("ab"));
    m_gallery.grab();
    const QString huge(10 * 1024 * 1024, QLatin1Char('x'));
    QElapsedTimer took;
    took.start();
    if (road == u"bound") {
        box->setProperty("text", huge);
    } else {
        // Dropped on the field through the window, as from another application.
        QMimeData data;
        data.setText(huge);
        const QPoint at = editor->mapToScene(QPointF(editor->width() - 2, editor->height() - 2)).toPoint();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_view, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_view, &drop);
    }
    // Already cut when the call returns: nothing is left for a later pass.
    const QString text = editor->property("text").toString();
    const qint64 ms = took.elapsed();
    if (road == u"bound") {
        QCOMPARE(text.size(), limit);
        QVERIFY(note->isVisible());
    } else {
        // The field keeps what it held and takes at most what fits (Qt's text fields here take
        // no drop at all; one that does gets the drop cut, with the note).
        QVERIFY(text.startsWith(QStringLiteral("ab")) && text.size() <= limit);
        QCOMPARE(note->isVisible(), text.size() > 2);
        QCOMPARE(box->property("text").toString(), text);
    }
    // Milliseconds alone; the bound is loose so a loaded machine passes, and laying out the
    // whole text first takes seconds.
    qInfo("10 MB %s in %lld ms", qPrintable(road), ms);
    QVERIFY2(ms < 1500, qPrintable(QString::number(ms)));
}

void TestDesignGallery::typedPastTheLimitKeepsWholeCharacters_data()
{
    QTest::addColumn<int>("caret");
    QTest::newRow("at the end") << 999;
    QTest::newRow("inside") << 3;
}

// A character of two UTF-16 units typed where one is left does not go in by half (the one-line
// field's own maximum keeps the first half), and the note says it did not fit.
void TestDesignGallery::typedPastTheLimitKeepsWholeCharacters()
{
    QFETCH(int, caret);
    QQuickItem *box = find(m_root, "titleField");
    QQuickItem *editor = box->property("editor").value<QQuickItem *>();
    QQuickItem *note = box->findChild<QQuickItem *>(QStringLiteral("limitNote"));
    QVERIFY(editor && note);
    const auto restore = qScopeGuard([&] {
        box->setProperty("text", QString());
        m_root->forceActiveFocus();
        m_gallery.grab();
    });
    const QString before(999, QLatin1Char('x'));
    box->setProperty("text", before);
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", caret);
    QTest::sendKeyEvent(QTest::Click, m_view, Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x98\x80"), {});
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(editor->property("text").toString(), before);
    QCOMPARE(box->property("text").toString(), before);
}

void TestDesignGallery::rows()
{
    QQuickItem *emptyDetail = find(m_root, "emptyDetailRow");
    QQuickItem *plain = find(m_root, "plainRow");
    QVERIFY(emptyDetail->height() >= 40);
    QVERIFY(plain->height() >= 32 && plain->height() < 40);
    // Only the title shows when the detail is empty.
    int visibleTexts = 0;
    for (QQuickItem *child : emptyDetail->findChildren<QQuickItem *>()) {
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickText") && child->isVisible())
            ++visibleTexts;
    }
    QCOMPARE(visibleTexts, 1);
    QVERIFY(find(m_root, "selectedRow")->property("isSelected").toBool());
}

void TestDesignGallery::initials()
{
    QQuickItem *initial = find(m_root, "initial");
    QQuickItem *letter = initial->childItems().value(0);
    QVERIFY(letter);
    QCOMPARE(letter->property("text").toString(), QString("A"));
    const QFont font = letter->property("font").value<QFont>();
    QVERIFY(qAbs(QFontInfo(font).pixelSize() - 18.4) <= 0.6);
}

void TestDesignGallery::card()
{
    QCOMPARE(find(m_root, "card")->property("radius").toReal(), 20.0);
}

void TestDesignGallery::menuTrigger()
{
    QQuickItem *trigger = find(m_root, "menuTrigger");
    QVariant built;
    const QVariantList entries = {
        QVariantMap{{"title", "One"}, {"systemImage", "pencil"}},
        QVariant(),
        QVariantMap{{"title", "Sub"}, {"systemImage", "no.such.symbol"}, {"children", QVariantList{}}},
    };
    QVERIFY(QMetaObject::invokeMethod(trigger, "buildMenu", Q_RETURN_ARG(QVariant, built),
                                      Q_ARG(QVariant, entries), Q_ARG(QVariant, QVariant::fromValue<QObject *>(trigger))));
    QObject *menu = built.value<QObject *>();
    QVERIFY(menu);
    QCOMPARE(menu->property("count").toInt(), 3);
    auto itemAt = [](QObject *m, int i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(m, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        return item;
    };
    QQuickItem *first = itemAt(menu, 0);
    QQuickItem *separator = itemAt(menu, 1);
    QQuickItem *subEntry = itemAt(menu, 2);
    QVERIFY(first && separator && subEntry);
    QCOMPARE(first->property("text").toString(), QString("One"));
    QVERIFY(QByteArray(separator->metaObject()->className()).contains("MenuSeparator"));
    QObject *sub = subEntry->property("subMenu").value<QObject *>();
    QVERIFY(sub);
    QCOMPARE(sub->property("title").toString(), QString("Sub"));
    QCOMPARE(sub->property("count").toInt(), 0);
    // A symbol we have no icon for shows the entry without one.
    QCOMPARE(subEntry->property("text").toString(), QString("Sub"));
    delete menu;

    // Opening by a press and choosing an entry runs its action once.
    m_root->setProperty("menuChoice", 0);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, centreOf(trigger));
    QObject *open = trigger->property("menu").value<QObject *>();
    QVERIFY(open);
    QTRY_VERIFY(open->property("opened").toBool());
    QQuickItem *rename = itemAt(open, 0);
    QVERIFY(rename);
    QCOMPARE(rename->property("text").toString(), QString("Rename"));
    QCOMPARE(rename->property("iconName").toString(), QString("pencil"));
    QQuickItem *missing = itemAt(open, 3);
    QVERIFY(missing);
    QCOMPARE(missing->property("text").toString(), QString("Delete"));
    auto iconSource = [](QQuickItem *entry) {
        QQmlExpression expression(qmlContext(entry), entry, "icon.source.toString()");
        return expression.evaluate().toString();
    };
    QCOMPARE(iconSource(missing), QString());
    QVERIFY(iconSource(rename).endsWith("/icons/pencil.svg"));
    // A menu is open before its entries are placed: they take their places when the window
    // polishes, which the harness's click waits for (a click at an entry's place before that
    // lands on nothing).
    QVERIFY(m_gallery.click(rename));
    QCOMPARE(m_root->property("menuChoice").toInt(), 1);
    QTRY_VERIFY(!trigger->property("menu").value<QObject *>());
}

void TestDesignGallery::chatTextPaths()
{
    // A plain answer never makes a web view; without the page even mark-up stays plain.
    QQuickItem *sheet = find(m_root, "footerlessSheet");
    QQuickItem *answer = nullptr;
    for (QQuickItem *child : sheet->findChildren<QQuickItem *>()) {
        if (child->property("rendererView").isValid() && child->property("markdown").isValid())
            answer = child;
    }
    QVERIFY(answer);
    QVERIFY(!answer->property("rendered").toBool());
    QVERIFY(!answer->property("rendererView").value<QQuickItem *>());
    QVERIFY(answer->height() > 15);

    ChatRendererPage::overridePageUrlForTesting(std::optional<QUrl>());
    answer->setProperty("markdown", "A **bold** word");
    QVERIFY(!answer->property("rendered").toBool());
    ChatRendererPage::overridePageUrlForTesting(std::nullopt);
}

namespace {

// A small scene of its own, shown in a window, for behaviour that needs a clean window.
struct Scene
{
    explicit Scene(const QByteArray &qml)
    {
        if (screens.loadQml(qml)) {
            view = screens.window();
            root = screens.root();
        }
    }
    ~Scene() { QVERIFY2(screens.reset(), "warnings from the scene (listed above)"); }
    ScreenHarness screens{QStringLiteral("design")};
    QQuickWindow *view = nullptr;
    QQuickItem *root = nullptr;
};

} // namespace

void TestDesignGallery::escapeClosesASheet()
{
    Scene scene("import QtQuick\nimport Tovrin.Design\n"
                "MacSheet { width: 300; height: 200; title: 'T'; property int closes: 0; onClose: closes++ }");
    QVERIFY(scene.root);
    QTest::keyClick(scene.view, Qt::Key_Escape);
    QCOMPARE(scene.root->property("closes").toInt(), 1);
}

void TestDesignGallery::marks()
{
    Scene scene("import QtQuick\nimport Tovrin.Design\n"
                "Item { width: 200; height: 60\n"
                "  property alias logo: logo; property alias entering: entering; property alias working: working\n"
                "  TovrinLogoMark { id: logo; animated: false; width: 48; height: 54 }\n"
                "  TovrinLogoMark { id: entering; x: 60; width: 48; height: 54; reduceMotion: true }\n"
                "  TovrinWorkingMark { id: working; x: 120; paused: true; width: 48; height: 54 } }");
    QVERIFY(scene.root);
    auto placedAll = [](QObject *logo) {
        for (const char *p : {"p0", "p1", "p2", "p3", "p4"})
            if (logo->property(p).toReal() != 1.0)
                return false;
        return true;
    };
    // Not animated, or animated with reduced motion: complete at once.
    QVERIFY(placedAll(scene.root->property("logo").value<QObject *>()));
    QVERIFY(placedAll(scene.root->property("entering").value<QObject *>()));
    // A paused working mark rests at 0.45 opacity, and a new bloom key leaves it unscaled
    // when motion is reduced.
    QObject *working = scene.root->property("working").value<QObject *>();
    QVERIFY(working->property("still").toBool());
    working->setProperty("reduceMotion", true);
    working->setProperty("bloomKey", 7);
    QVERIFY(!working->property("bloom").toBool());
    QTRY_COMPARE(working->findChild<QQuickItem *>()->opacity(), 0.45);
}

void TestDesignGallery::verticalWheelGoesToThePage()
{
    Scene scene("import QtQuick\nimport Tovrin.Design\n"
                "Flickable { width: 300; height: 200; contentHeight: 1000\n"
                "  MouseArea { y: 50; width: 300; height: 100\n"
                "    property int sideways: 0\n"
                "    onWheel: (e) => sideways++\n"
                "    InlineWheelRouter { anchors.fill: parent } } }");
    QVERIFY(scene.root);
    auto wheel = [&](QPoint angle) {
        const QPointF at(150, 100);
        QWheelEvent event(at, scene.view->mapToGlobal(at.toPoint()), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(scene.view, &event);
    };
    QQuickItem *embedded = scene.root->findChild<QQuickItem *>(QString(), Qt::FindChildrenRecursively);
    QVERIFY(embedded);
    for (QQuickItem *item : scene.root->findChildren<QQuickItem *>())
        if (item->property("sideways").isValid())
            embedded = item;
    // A vertical wheel moves the page and never reaches the embedded view.
    wheel(QPoint(0, -120));
    QTRY_VERIFY(scene.root->property("contentY").toReal() > 0);
    QCOMPARE(embedded->property("sideways").toInt(), 0);
    // A sideways wheel stays with the embedded view.
    const qreal y = scene.root->property("contentY").toReal();
    wheel(QPoint(-120, 0));
    QCOMPARE(embedded->property("sideways").toInt(), 1);
    QCOMPARE(scene.root->property("contentY").toReal(), y);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Basic");
    TestDesignGallery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designgallery.moc"
