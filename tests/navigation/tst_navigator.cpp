// The navigator's stack as data: opening, going back, dismissing a page by its key, the
// destination already shown, one page of each kind of place, the root pages, and what never
// pushes (home, the settings).
#include "navigation/Navigator.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "kind:id#tab@seconds" for each page, bottom first, joined by " > ".
QString describe(const Navigator &navigator)
{
    // The title is not written here, so two pages that differ in title alone read the same; a test
    // that cares about titles looks at the destination itself, as reopenedTellsTheShownPage does.
    QStringList pages;
    for (const Destination &d : navigator.stack()) {
        // The kind is spelled as its enumerator, so the expected texts in the rows must match the
        // enum's names letter for letter.
        QString page = QString::fromLatin1(QMetaEnum::fromType<Destination::Kind>().valueToKey(int(d.kind)));
        if (!d.parentId.isEmpty())
            page += ':' + d.parentId + '/' + d.id;
        else if (!d.id.isEmpty())
            page += ':' + d.id;
        if (!d.tab.isEmpty())
            page += '#' + d.tab;
        // The offset is an optional: a set offset of 0 reads as "@0", while an unset one leaves
        // nothing.
        if (d.timeOffset)
            page += '@' + QString::number(*d.timeOffset);
        pages << page;
    }
    return pages.join(" > ");
}

// Reads one page in the form describe writes, cutting from the right: "Session:s1#Transcript@12"
// first gives up 12, then Transcript, and leaves "Session:s1". Cutting at '#' first would leave
// "Transcript@12" as the tab. Ids therefore cannot contain '@' or '#'.
Destination parse(const QString &text)
{
    // "Session:s1#Transcript@12", "Lecture:c1/l1", "Home"
    QString rest = text;
    Destination d;
    const qsizetype at = rest.indexOf('@');
    if (at >= 0) {
        d.timeOffset = rest.mid(at + 1).toDouble();
        rest = rest.left(at);
    }
    const qsizetype hash = rest.indexOf('#');
    if (hash >= 0) {
        d.tab = rest.mid(hash + 1);
        rest = rest.left(hash);
    }
    const QString kind = rest.section(':', 0, 0);
    // Everything after the first colon; empty for a bare kind such as "Home" or "Calendar", which
    // leaves the id empty too.
    const QString ids = rest.section(':', 1);
    bool ok = false;
    // keyToValue reports a name that is no enumerator through ok, so a misspelled kind in a row
    // stops at the assert.
    d.kind = Destination::Kind(QMetaEnum::fromType<Destination::Kind>().keyToValue(kind.toLatin1(), &ok));
    Q_ASSERT(ok);
    // "Lecture:c1/l1" gives parent c1 and id l1, while "Class:c1" gives id c1 and no parent. The
    // class's id thus sits in a different field for the two kinds that share one page.
    if (ids.contains('/')) {
        d.parentId = ids.section('/', 0, 0);
        d.id = ids.section('/', 1);
    } else {
        d.id = ids;
    }
    return d;
}

} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT
private slots:
    // Each step is "open X", "root X" (openAtRoot), "back" or "dismiss N" (the N-th key given
    // out, 1 first); pushed counts the steps that pushed a page.
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<int>("pushed");

        QTest::newRow("starts at home") << QStringList{} << "Home" << 0;
        QTest::newRow("open pushes") << QStringList{"open Project:p1", "open Session:s1#Transcript"}
                                     << "Home > Project:p1 > Session:s1#Transcript" << 2;
        QTest::newRow("back pops one") << QStringList{"open Project:p1", "open Session:s1", "back"} << "Home > Project:p1" << 2;
        QTest::newRow("back on home does nothing") << QStringList{"back", "back"} << "Home" << 0;
        QTest::newRow("the shown destination pushes nothing")
            << QStringList{"open Session:s1", "open Session:s1"} << "Home > Session:s1" << 1;
        // The second open changes the tab and time of the page on top instead of adding one, so
        // one push is counted for two opens.
        QTest::newRow("shown again on another tab and time")
            << QStringList{"open Session:s1#Overview", "open Session:s1#Transcript@75.5"} << "Home > Session:s1#Transcript@75.5" << 1;
        QTest::newRow("an empty tab keeps the shown one") << QStringList{"open Session:s1#Overview", "open Session:s1"}
                                                         << "Home > Session:s1#Overview" << 1;
        QTest::newRow("same id, other kind pushes") << QStringList{"open Session:x", "open Project:x"}
                                                    << "Home > Session:x > Project:x" << 2;
        // Pushed counts pages made, not pages left: the page of c2 is a new one and counts, though
        // the page of c1 leaves and the depth stays at two.
        QTest::newRow("lecture of another class takes the class's place")
            << QStringList{"open Lecture:c1/l1", "open Lecture:c2/l1"} << "Home > Lecture:c2/l1" << 2;
        // The third step takes s1 from below p1 and pushes it on top, so three pushes leave two
        // pages over home.
        QTest::newRow("a page lower down is pushed again") << QStringList{"open Session:s1", "open Project:p1", "open Session:s1"}
                                                           << "Home > Project:p1 > Session:s1" << 3;
        QTest::newRow("another session takes the session's place")
            << QStringList{"open Session:s1", "open Project:p1", "open Session:s2"} << "Home > Project:p1 > Session:s2" << 3;
        // The two last steps change the class page below the session and push nothing: c1 becomes
        // c1/l2, then c1 with its exams tab, while s1 stays on top.
        QTest::newRow("the class open moves to a lecture in place")
            << QStringList{"open Class:c1", "open Session:s1", "open Lecture:c1/l2", "open Class:c1#exams"}
            << "Home > Class:c1#exams > Session:s1" << 2;
        QTest::newRow("the calendar already open stays where it is")
            << QStringList{"open Calendar", "open Session:s1", "open Calendar"} << "Home > Calendar > Session:s1" << 2;
        // The project keeps its discussion tab under the sessions, and the session's own tab is
        // unaffected by it. The second session replaces the first, hence three pushes and two
        // pages.
        QTest::newRow("a link's discussion reaches what is pushed over it")
            << QStringList{"root Project:p1#discussion", "open Session:s1", "open Session:s2#Transcript"}
            << "Home > Project:p1#discussion > Session:s2#Transcript" << 3;
        // A root page takes home's place at the bottom and is not counted as pushed. The two
        // pushes are the session and the calendar; Sessions and Projects add none.
        QTest::newRow("a root tab leaves nothing over it")
            << QStringList{"open Session:s1", "open Sessions", "open Calendar", "root Projects"} << "Projects" << 2;
        QTest::newRow("home goes back to the bottom") << QStringList{"open Project:p1", "open Session:s1", "open Home"} << "Home" << 2;
        QTest::newRow("settings never push") << QStringList{"open Project:p1", "open SettingsPage:notifications"} << "Home > Project:p1" << 1;
        QTest::newRow("root replaces every page") << QStringList{"open Project:p1", "open Session:s1", "root Session:s2"}
                                                  << "Home > Session:s2" << 3;
        // The second root step drops the Files tab and makes a new page with key 2, so dismissing
        // key 1 finds nothing and the project stays.
        QTest::newRow("root of the only page makes it fresh, a link's tab only when discussion")
            << QStringList{"root Project:p1", "root Project:p1#Files", "dismiss 1"} << "Home > Project:p1" << 2;
        QTest::newRow("root keeps the root tab") << QStringList{"open Sessions", "root Session:s1#discussion"}
                                                 << "Sessions > Session:s1#discussion" << 1;
        // With the class page on top and only home below, all three later steps reuse it. The last
        // one names the class alone with another tab, yet the lecture stays chosen and no tab is
        // recorded.
        QTest::newRow("root of the class shown changes its page in place")
            << QStringList{"root Class:c1", "root Class:c1#exams", "root Lecture:c1/l1", "root Class:c1#recordLecture"}
            << "Home > Lecture:c1/l1" << 1;
        // Here the session covers the class page, so the stack is rebuilt with a third push,
        // unlike the row above.
        QTest::newRow("root of the class under another page opens it fresh")
            << QStringList{"root Class:c1", "open Session:s1", "root Class:c1#exams"} << "Home > Class:c1#exams" << 3;
        // The session is already on top, but the project below it has to go, so this counts as a
        // push.
        QTest::newRow("root of a shown page with others below rebuilds")
            << QStringList{"open Project:p1", "open Session:s1", "root Session:s1"} << "Home > Session:s1" << 3;
        // Home has key 0, so the project has key 1 and the session key 2. Dismissing 1 takes the
        // project out from under the session.
        QTest::newRow("a page dismisses only itself") << QStringList{"open Project:p1", "open Session:s1", "dismiss 1"}
                                                      << "Home > Session:s1" << 2;
        QTest::newRow("dismiss after back does nothing") << QStringList{"open Project:p1", "open Session:s1", "back", "dismiss 2"}
                                                         << "Home > Project:p1" << 2;
        QTest::newRow("dismiss after a rebuild does nothing")
            << QStringList{"open Project:p1", "root Session:s1", "dismiss 1"} << "Home > Session:s1" << 2;
        // The first s1 page had key 1 and the second has key 2. Were keys used again, a late
        // dismissal meant for the old page would close the new one.
        QTest::newRow("a page opened anew has a new key") << QStringList{"open Session:s1", "back", "open Session:s1", "dismiss 1"}
                                                          << "Home > Session:s1" << 2;
        QTest::newRow("home is never dismissed") << QStringList{"dismiss 0"} << "Home" << 0;
    }
    void steps()
    {
        QFETCH(QStringList, steps);
        Navigator navigator;
        QSignalSpy changed(&navigator, &Navigator::stackChanged);
        // open and openAtRoot return whether they pushed a page, which adds 0 or 1 here; back and
        // dismiss are not counted.
        int pushed = 0;
        for (const QString &step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            const QString before = describe(navigator);
            // The keys are compared besides the text because a page can be replaced by one that
            // reads the same: "root Project:p1" followed by "root Project:p1#Files" leaves the
            // text as it was but gives a new key, and that must be told.
            const QVariantList keys = navigator.keysVariant();
            const int told = changed.count();
            if (verb == "open")
                pushed += navigator.open(parse(arg));
            else if (verb == "root")
                pushed += navigator.openAtRoot(parse(arg));
            else if (verb == "back")
                navigator.back();
            else if (verb == "dismiss")
                navigator.dismiss(arg.toInt());
            else
                QFAIL(qPrintable("unknown step " + step));
            // A change (of a page or of a key) is told once; no change is told not at all.
            QCOMPARE(changed.count() - told, describe(navigator) == before && navigator.keysVariant() == keys ? 0 : 1);
        }
        QTEST(describe(navigator), "stack");
        QTEST(pushed, "pushed");
        // The depth includes the bottom page, so it is 1 with home alone.
        QCOMPARE(navigator.stackVariant().size(), navigator.depth());
        // Home keeps its key (and its page) under everything opened over it.
        if (navigator.entries().first().destination.kind == Destination::Kind::Home)
            QCOMPARE(navigator.keysVariant().first().toInt(), 0);
    }

    // The page shown is told when it is opened again, also with nothing new, so a second jump to
    // the same time still reaches it.
    void reopenedTellsTheShownPage()
    {
        Navigator navigator;
        QSignalSpy reopened(&navigator, &Navigator::reopened);
        QSignalSpy changed(&navigator, &Navigator::stackChanged);
        // The jump carries no title, which lets the end of the test show that reopening does not
        // wipe the one the page has.
        Destination jump = Destination::session("s1", "Transcript");
        jump.timeOffset = 30;
        // This open is a push and is not told as reopened; the two that follow are, and the last
        // of them changes nothing on the stack.
        navigator.open(Destination::session("s1", {}, "Kickoff"));
        navigator.open(jump);
        navigator.open(jump);
        QCOMPARE(reopened.count(), 2);
        // The signal carries the page's key first, then the destination as it stands after the
        // reopening.
        QCOMPARE(reopened[1][0].toInt(), navigator.entries().last().key);
        const Destination told = reopened[1][1].value<Destination>();
        QCOMPARE(told.tab, QString("Transcript"));
        QCOMPARE(told.timeOffset, std::optional<double>(30));
        QCOMPARE(told.title, QString("Kickoff")); // the title the page had stays
        QCOMPARE(changed.count(), 2);              // the push and the first reopen
    }

    // Settings go out through the presented signal, with or without an id, and both ways of
    // opening return false and leave home alone on the stack.
    void settingsArePresented()
    {
        Navigator navigator;
        QSignalSpy presented(&navigator, &Navigator::presented);
        QVERIFY(!navigator.open(Destination::of(Destination::Kind::SettingsPage, "notifications")));
        QVERIFY(!navigator.openAtRoot(Destination::of(Destination::Kind::SettingsPage)));
        QCOMPARE(presented.count(), 2);
        QCOMPARE(presented[0][0].value<Destination>().id, QString("notifications"));
        QCOMPARE(navigator.depth(), 1);
    }

    void resetLeavesHome()
    {
        Navigator navigator;
        navigator.open(Destination::project("p1"));
        navigator.open(Destination::session("s1"));
        // Watched from here on so that the two opens are not counted: the first reset tells one
        // change, the second finds home alone and tells none.
        QSignalSpy changed(&navigator, &Navigator::stackChanged);
        navigator.reset();
        navigator.reset();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(describe(navigator), QString("Home"));
    }

    // A page that moves on by itself (a class page choosing another lecture) is recorded where it
    // stands, under the pages pushed over it too, and is not told of its own move.
    void retargetRecordsThePagesOwnMove()
    {
        Navigator navigator;
        navigator.open(parse("Lecture:c1/l1"));
        // The key is taken while the class page is on top, since it is the handle for reaching the
        // page once the session covers it.
        const int classKey = navigator.entries().last().key;
        navigator.open(parse("Session:s1"));
        QSignalSpy reopened(&navigator, &Navigator::reopened);
        QSignalSpy changed(&navigator, &Navigator::stackChanged);

        navigator.retarget(classKey, parse("Lecture:c1/l2"));
        QCOMPARE(describe(navigator), QString("Home > Lecture:c1/l2 > Session:s1"));
        QCOMPARE(navigator.entries()[1].key, classKey); // the same page, not a new one
        navigator.retarget(classKey, parse("Lecture:c1/l2"));
        navigator.retarget(4711, parse("Lecture:c1/l3")); // no page has the key
        navigator.retarget(classKey, Destination());      // home is no page's own place
        navigator.retarget(classKey, Destination::of(Destination::Kind::SettingsPage));
        // Of the five calls only the first changed anything; the same place again, an unknown key,
        // home and the settings are all passed over silently.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(describe(navigator), QString("Home > Lecture:c1/l2 > Session:s1"));
        QCOMPARE(reopened.count(), 0);
    }

    // A deleted item's pages leave; a class page at a deleted lecture shows the class alone and
    // is told so while on top.
    void closeItemTakesTheItemsPages()
    {
        Navigator navigator;
        navigator.open(parse("Lecture:c1/l1"));
        navigator.open(parse("Calendar"));
        navigator.open(parse("Session:s1"));
        // An id that no page shows leaves the stack as it is.
        navigator.closeItem("zz");
        QCOMPARE(describe(navigator), QString("Home > Lecture:c1/l1 > Calendar > Session:s1"));
        navigator.closeItem("s1");
        QCOMPARE(describe(navigator), QString("Home > Lecture:c1/l1 > Calendar"));
        // Taking the calendar off brings the class page to the top, where its change is told.
        navigator.back();
        QSignalSpy reopened(&navigator, &Navigator::reopened);
        const int classKey = navigator.topKey();
        // The page is kept under its key and falls back from c1/l1 to c1, the parent's id becoming
        // its own. Closing c1 afterwards removes the page itself.
        navigator.closeItem("l1");
        QCOMPARE(describe(navigator), QString("Home > Class:c1"));
        QCOMPARE(navigator.topKey(), classKey);
        QCOMPARE(reopened.count(), 1);
        navigator.closeItem("c1");
        QCOMPARE(describe(navigator), QString("Home"));
    }
};

// Supplies main. The moc file is included below because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
