// The discussion screens drawn offscreen (session thread loading, empty and full with its
// mention picker; project thread with people and meetings and a read-only composer; the
// delete, report and block dialogs), and the screen rules (mention query, Return rule, send
// button) against a thread with scripted replies.
#include "Gate.h"
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "chat/DiscussionScreenModel.h"
#include "projects/ProjectDiscussionViewModel.h"
#include "chat/SessionDiscussionViewModel.h"
#include "design/TovrinColor.h"
#include "platform/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QCoroSignal>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Initials take the first letter of the name and of its second word: "Dana Lee" gives "DL", "Me"
// gives "M". Only one's own messages can be deleted, which the row menu test relies on.
NativeDiscussionMessage msg(const QString &id, const QString &author, const QString &name, const QString &createdAt,
                            const QString &body, bool mine = false)
{
    NativeDiscussionMessage m;
    m.id = id;
    m.authorUserId = author;
    m.authorName = name;
    m.initials = name.left(1).toUpper() + (name.contains(' ') ? name.section(' ', 1).left(1) : QString());
    m.createdAt = createdAt;
    m.body = body;
    m.mine = mine;
    m.canDelete = mine;
    return m;
}

} // namespace

// Qt Test runs every slot on this one object, so the scripted replies, failures and recorded posts
// carry over from test to test. A test that changes them has to put them back or clear them.
class TestDiscussionScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("chat")};
    // "Now" is 2026-03-05 16:00 UTC; the thread runs over yesterday and today.
    ManualClock clock{QDateTime::fromString(QStringLiteral("2026-03-05T16:00:00Z"), Qt::ISODate)};
    // Threads hold a pointer to this and to the clock. Both are declared before threadModel, so
    // they are destroyed after it.
    FakeAccount account;
    // What the next read returns. It must be set before load() is called, because the scripted
    // read copies it at that moment.
    DiscussionThreadModel::Read reply;
    // While set, reads throw it. Tests clear it right after the load they want to fail.
    std::optional<NativeCaptureError> readFailure;
    std::optional<NativeCaptureError> removeFailure;
    // Bodies in the order they were posted, noted before a held post starts waiting. Its size also
    // numbers the ids of saved messages.
    QStringList posted;
    TestGate gate;
    // Makes a post wait at the gate, which keeps a send in flight for as long as a test needs to
    // look at it.
    bool holdPosts = false;
    // The thread outlives its screen: it goes after the screen in cleanup().
    std::unique_ptr<DiscussionThreadModel> threadModel;

    // Hands out a reference to a thread that threadModel owns; it stays valid until cleanup() or
    // the next call, which destroys the thread before it.
    SessionDiscussionViewModel &sessionThread()
    {
        auto *thread = new SessionDiscussionViewModel(deps());
        threadModel.reset(thread);
        thread->setSessionId("s1");
        return *thread;
    }

    // The replies capture this fixture and read its fields when called, so a test can change an
    // answer after the thread was made.
    DiscussionThreadModel::Dependencies deps()
    {
        DiscussionThreadModel::Dependencies d;
        d.account = &account;
        d.clock = &clock;
        // The live loop stays off: the tests read the thread themselves.
        d.applicationActive = [] { return false; };
        // As a coroutine, this stores a thrown error in its task, and the thread meets it when it
        // awaits the read, much like a failed request.
        d.services.read = [this](const DiscussionsClient &, QString, QString, QString) -> QCoro::Task<DiscussionThreadModel::Read> {
            if (readFailure)
                throw *readFailure;
            DiscussionThreadModel::Read r = reply;
            co_return r;
        };
        // A coroutine lambda reaches its captures through the closure, which must still exist when
        // a held post resumes. For that reason a test has to open the gate and wait for the send
        // to end before the thread goes.
        d.services.post = [this](const DiscussionsClient &, QString, QString, QString body) -> QCoro::Task<NativeDiscussionMessage> {
            posted << body;
            if (holdPosts)
                co_await gate.wait();
            co_return msg(QStringLiteral("saved-%1").arg(posted.size()), "me", "Me", "2026-03-05T15:59:00Z", body, true);
        };
        d.services.remove = [this](const DiscussionsClient &, QString, QString, QString) -> QCoro::Task<> {
            if (removeFailure)
                throw *removeFailure;
            // Needed even though nothing is returned: without it the lambda would be no coroutine,
            // and would neither hold the error in a task nor yield a finished one.
            co_return;
        };
        return d;
    }

    // Chosen to cover the row rules: m2 follows m1 by 150 s from the same author, m3 changes the
    // author, m4 opens the second day, and m6 is close to m5 but from someone else. m2 carries
    // markup that must stay text, and m4 a mention in its stored form.
    QList<NativeDiscussionMessage> fullThread() const
    {
        return {
            msg("m1", "u-dana", "Dana Lee", "2026-03-04T09:12:00Z", "Notes from the kickoff are in the doc."),
            msg("m2", "u-dana", "Dana Lee", "2026-03-04T09:14:30Z", "<b>Not bold</b>, and **not markdown** either."),
            msg("m3", "me", "Me", "2026-03-04T10:02:00Z", "Thanks! I'll take the pricing page.", true),
            msg("m4", "u-omar", "Omar Haddad", "2026-03-05T08:30:00Z", "@[Dana](user:u-dana) can you share the deck?"),
            msg("m5", "u-dana", "Dana Lee", "2026-03-05T08:41:00Z", "Shared it in the channel."),
            msg("m6", "me", "Me", "2026-03-05T08:43:00Z", "Perfect, reading it now.\nLooks good so far.", true),
        };
    }

    bool showSession(SessionDiscussionViewModel *thread, QSize size = {760, 760})
    {
        return screens.load(QStringLiteral("Tovrin.Chat"), QStringLiteral("SessionDiscussionView"),
                            {{"thread", QVariant::fromValue<QObject *>(thread)}}, size);
    }
    // The drawn row of a message (delegates are not kept in list order).
    QQuickItem *row(const QString &messageId)
    {
        // Gives null while the delegate does not exist yet, so a test wraps the lookup in
        // QTRY_VERIFY after adding a message.
        for (QQuickItem *r : screens.findAll("discussionRow"))
            if (r->property("messageId").toString() == messageId)
                return r;
        return nullptr;
    }
    // Sends real key events to the window, so the field must already have focus. Characters
    // outside Latin-1 become 0 in toLatin1(), which limits this to simple text.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(screens.window(), c.toLatin1());
    }
    // A missing item reads as an empty string, so comparing it with an expected text fails the
    // test instead of crashing it.
    QString text(const QString &name) { return screens.find(name) ? screens.find(name)->property("text").toString() : QString(); }

private slots:
    // Runs once, before the first test, and sets up the reply that the session tests share.
    void initTestCase()
    {
        account.signIn("me", "token-me");
        reply.messages = fullThread();
        // Index 3 is m4, whose mention of u-dana is resolved to the full name given here.
        reply.messages[3].people = {{"u-dana", "Dana Lee"}};
        reply.people = QList<NativeDiscussionPerson>{{"u-dana", "Dana Lee", {}}, {"u-omar", "Omar Haddad", {"Om"}}};
    }
    void cleanup()
    {
        // The screen goes first because its items still refer to the thread. The result is checked
        // last, since a failing QVERIFY2 returns at once and would leave the thread behind.
        const bool clean = screens.reset();
        threadModel.reset();
        QVERIFY2(clean, "warnings while showing the screen (listed above)");
    }

    void sessionLoadingAndEmpty()
    {
        SessionDiscussionViewModel &thread = sessionThread();
        QVERIFY(showSession(&thread));
        // Nothing has been read yet and the live loop is off, so the loading state holds until the
        // test calls load().
        QCOMPARE(text("discussionEmptyText"), QStringLiteral("Loading…"));
        QVERIFY(screens.isShown("discussionEmptyText"));
        QVERIFY(screens.screenshot("session-loading"));

        const auto saved = reply;
        // An empty reply for this one load. The shared one is put back before the next check,
        // because a failing check leaves the function and later tests would read an empty thread.
        reply = {};
        waitTask(thread.load(true));
        reply = saved;
        QCOMPARE(text("discussionEmptyText"), QStringLiteral("No messages yet"));
        QVERIFY(!screens.isShown("discussionStatus"));
        QVERIFY(screens.screenshot("session-empty"));
    }

    void sessionFailedFirstLoad()
    {
        SessionDiscussionViewModel &thread = sessionThread();
        QVERIFY(showSession(&thread));
        readFailure = NativeCaptureError::server("The discussion could not load.");
        waitTask(thread.load(true));
        readFailure.reset();
        // A failed load also ends the loading state: the empty text no longer says "Loading…", and
        // the reason appears in the status line.
        QCOMPARE(text("discussionEmptyText"), QStringLiteral("No messages yet"));
        QVERIFY(screens.isShown("discussionStatus"));
        QCOMPARE(text("discussionStatus"), QStringLiteral("The discussion could not load."));
    }

    void sessionFull()
    {
        SessionDiscussionViewModel &thread = sessionThread();
        waitTask(thread.load(true));
        QVERIFY(showSession(&thread));
        QTRY_COMPARE(screens.findAll("discussionRow").size(), 6);

        // Dividers for the two days; Dana's second message and Omar's reply rows as drawn.
        QList<QQuickItem *> dividers;
        // Only visible dividers count; two are expected, one for each day of the thread.
        for (QQuickItem *d : screens.findAll("discussionDayDivider"))
            if (d->isVisible())
                dividers << d;
        QCOMPARE(dividers.size(), 2);
        QCOMPARE(dividers.at(0)->property("label").toString(), QStringLiteral("Yesterday"));
        QCOMPARE(dividers.at(1)->property("label").toString(), QStringLiteral("Today"));
        QList<bool> grouped;
        for (const QString id : {"m1", "m2", "m3", "m4", "m5", "m6"})
            grouped << row(id)->property("grouped").toBool();
        // Only m2 is grouped. m6 comes 120 s after m5, within the limit, but has another author.
        QCOMPARE(grouped, (QList<bool>{false, true, false, false, false, false}));
        // A body holding a tag stays text: escaped in the styled text, shown as written.
        QVERIFY(row("m2")->property("bodyText").toString().contains("&lt;b&gt;Not bold&lt;/b&gt;"));
        QCOMPARE(row("m2")->property("bodyPlain").toString(), QStringLiteral("<b>Not bold</b>, and **not markdown** either."));
        // The mention is stored with the label "Dana" but drawn with the person's full name.
        QCOMPARE(row("m4")->property("bodyPlain").toString(), QStringLiteral("@Dana Lee can you share the deck?"));

        // A failed delete shows the error line and keeps the message.
        removeFailure = NativeCaptureError::server("The message was not deleted.");
        // m6 is one's own message, so deletion is allowed and it is the scripted failure that
        // stops it.
        waitTask(thread.deleteById("m6"));
        removeFailure.reset();
        QCOMPARE(text("discussionStatus"), QStringLiteral("The message was not deleted."));

        // A send in flight: the pending message last, "Sending…" under it.
        holdPosts = true;
        thread.setDraft("On it, will send notes after lunch.");
        thread.send();
        // Read straight after send(), without waiting: the pending message must be in the list at
        // once, under a temporary id. Its row is drawn later, hence the QTRY_VERIFY.
        const QString pendingId = thread.messageList().constLast().id;
        QVERIFY(pendingId.startsWith("pending-"));
        QTRY_VERIFY(row(pendingId));
        QVERIFY(row(pendingId)->property("pending").toBool());
        QCOMPARE(row(pendingId)->property("bodyPlain").toString(), QStringLiteral("On it, will send notes after lunch."));

        // The picker, open while the composer has focus and the draft ends in "@".
        thread.setDraft("Thanks @");
        auto *field = screens.find("discussionComposerField");
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(screens.isShown("discussionMentionList"));
        // Nothing follows the "@", so the query is empty and both people of the thread are
        // offered.
        QCOMPARE(screens.findAll("discussionMentionOption").size(), 2);
        QVERIFY(screens.screenshot("session-full"));

        // One's own sent bubble is one even shape in both appearances: where its corner pieces
        // overlap it has the colour it has beside its words.
        QQuickItem *own = nullptr;
        // Faded bubbles are skipped and later matches replace earlier ones, so this ends with the
        // last solid bubble of one's own.
        for (QQuickItem *bubble : screens.findAll("discussionBubbleMine"))
            if (bubble->isVisible() && !bubble->property("faded").toBool())
                own = bubble;
        QVERIFY(own);
        for (const bool dark : {false, true}) {
            // The colours are shared by the whole process, so the light appearance has to be set
            // again after the loop.
            TovrinColor::shared().setDark(dark);
            const QImage shot = screens.grab();
            const qreal scale = shot.devicePixelRatio();
            // Item positions are in logical units, the image in device pixels: at a ratio of 2,
            // scene point (100, 50) is pixel (200, 100).
            const auto at = [&](qreal x, qreal y) { return QColor(shot.pixel((own->mapToScene({x, y}) * scale).toPoint())).rgb(); };
            // Compares a point near the bottom right corner, where the pieces overlap, with one at
            // mid-height near the left edge.
            QCOMPARE(at(own->width() - 10, own->height() - 10), at(8, own->height() / 2));
        }
        TovrinColor::shared().setDark(false);

        // Losing focus hides it; the draft stays.
        field->setFocus(false);
        QTRY_VERIFY(!screens.isShown("discussionMentionList"));
        QCOMPARE(thread.draft(), QStringLiteral("Thanks @"));

        // Cleared before the gate opens so that later posts do not wait. The test then waits for
        // the send to end, as the held post still uses the thread and this fixture.
        holdPosts = false;
        gate.open();
        QTRY_VERIFY(!thread.isSending());
    }

    void composerRules()
    {
        // The full-session test leaves its held post in this list, and the checks below compare
        // the whole list.
        posted.clear();
        SessionDiscussionViewModel &thread = sessionThread();
        waitTask(thread.load(true));
        // Tested without any QML. As a local it is gone before cleanup() destroys the thread it
        // points to.
        DiscussionScreenModel screen;
        screen.setThread(&thread);

        // No query without focus.
        thread.setDraft("hi @dan");
        QVERIFY(!screen.hasMentionQuery());
        screen.setComposerFocused(true);
        // The query is the text from the "@" to the end of the draft, and "dan" matches only Dana
        // Lee.
        QCOMPARE(screen.mentionQuery(), QStringLiteral("dan"));
        QCOMPARE(screen.mentionOptions().size(), 1);

        // Return picks the first option and sends nothing.
        QVERIFY(screen.submitDraft());
        QCOMPARE(thread.draft(), QStringLiteral("hi @Dana Lee "));
        // The draft shows the plain name, while this map remembers whom it stands for. On sending,
        // "@Dana Lee" becomes "@[Dana Lee](user:u-dana)".
        QCOMPARE(thread.draftMentions(), (QMap<QString, QString>{{"Dana Lee", "user:u-dana"}}));
        QVERIFY(posted.isEmpty());
        // The query is now the name and a blank, which matches no one: Return sends.
        QVERIFY(screen.hasMentionQuery());
        QVERIFY(screen.mentionOptions().isEmpty());
        QCOMPARE(screen.mentionEmptyText(), QStringLiteral("No one matches"));
        // The return value tells whether Return picked an option, not whether something was sent:
        // here it is false although the draft goes out, and it is false again for a blank draft.
        QVERIFY(!screen.submitDraft());
        QTRY_COMPARE(posted, QStringList{"hi @[Dana Lee](user:u-dana)"});
        QTRY_VERIFY(!thread.isSending());

        // The button sends while the picker offers options, without picking.
        thread.setDraft("ping @om");
        QCOMPARE(screen.mentionOptions().size(), 1);
        screen.sendNow();
        QTRY_COMPARE(posted.size(), 2);
        // Omar was offered but not picked, so the text goes out as typed, without a mention.
        QCOMPARE(posted.last(), QStringLiteral("ping @om"));
        QTRY_VERIFY(!thread.isSending());

        // Blank drafts cannot be sent.
        thread.setDraft(" \n ");
        // Spaces and line breaks alone count as blank, and the number of posts must stay at 2.
        QVERIFY(!screen.canSend());
        QVERIFY(!screen.submitDraft());
        QCOMPARE(posted.size(), 2);
        posted.clear();
    }

    // 10 MB pasted into the composer is cut to a message's most, at once, with the note; the
    // thread's draft never holds more.
    void hugePasteIsCut()
    {
        SessionDiscussionViewModel &thread = sessionThread();
        waitTask(thread.load(true));
        QVERIFY(showSession(&thread));
        auto *field = screens.find("discussionComposerField");
        // The note must be hidden before the paste, or its later appearance would prove nothing.
        QVERIFY(field && !screens.isShown("limitNote"));
        field->forceActiveFocus();
        QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, QLatin1Char('z')));
        QTest::keySequence(screens.window(), QKeySequence::Paste);
        // Compared without waiting, because the cut has to happen within the paste itself. Field
        // and thread must agree on the length.
        QCOMPARE(thread.draft().size(), DiscussionThreadModel::draftLimit);
        QCOMPARE(field->property("length").toInt(), DiscussionThreadModel::draftLimit);
        QVERIFY(screens.isShown("limitNote"));
        QCOMPARE(text("limitNote"), QStringLiteral("Only the first 5,000 characters fit here."));
        QVERIFY(screens.screenshot("composer-cut-paste"));
        // The thread enforces the limit in its setter too, without help from the field: one
        // character too many is dropped.
        thread.setDraft(QString(DiscussionThreadModel::draftLimit + 1, QLatin1Char('q')));
        QCOMPARE(thread.draft().size(), DiscussionThreadModel::draftLimit);
        // Emptying the draft from the thread's side must also take the note away.
        thread.setDraft(QString());
        QVERIFY(!screens.isShown("limitNote"));
    }

    void projectPickerAndReadOnly()
    {
        DiscussionThreadModel::Read projectReply;
        projectReply.messages = {
            msg("p1", "u-dana", "Dana Lee", "2026-03-05T09:00:00Z", "Agenda for @[Kickoff](meeting:s-kick) is up."),
        };
        // The message calls the meeting "Kickoff"; this entry supplies its id and full title.
        projectReply.messages[0].mentions = {{"s-kick", "Launch kickoff"}};
        projectReply.people = QList<NativeDiscussionPerson>{{"u-dana", "Dana Lee", {}}, {"u-omar", "Omar Haddad", {}}};
        projectReply.meetings = QList<NativeDiscussionMeeting>{{"s-kick", "Launch kickoff", "2026-03-02T10:00:00Z"},
                                                               {"s-retro", "Sprint retro", "2026-03-04T15:00:00Z"}};
        const auto saved = reply;
        // Swapped in before the load, which copies it, and put back at the end of the test.
        reply = projectReply;
        auto *project = new ProjectDiscussionViewModel(deps(), nullptr);
        threadModel.reset(project);
        ProjectDiscussionViewModel &thread = *project;
        // The project id and the message id are both "p1" but have nothing to do with each other.
        thread.setProjectId("p1");
        waitTask(thread.load(true));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Projects"), QStringLiteral("ProjectDiscussionView"),
                             {{"thread", QVariant::fromValue<QObject *>(&thread)}}, {760, 760}));
        QTRY_COMPARE(screens.findAll("discussionRow").size(), 1);
        // A mentioned meeting is drawn as a link that carries the meeting's id.
        QVERIFY(screens.findAll("discussionRow").first()->property("bodyText").toString().contains(
            "href=\"tovrin-meeting://open?id=s-kick\""));

        thread.setDraft("@");
        screens.find("discussionComposerField")->forceActiveFocus();
        QTRY_VERIFY(screens.isShown("discussionMentionList"));
        // A bare "@" offers everything in a project: two people and two meetings.
        QCOMPARE(screens.findAll("discussionMentionOption").size(), 4);
        QCOMPARE(screens.find("discussionComposer")->property("placeholder").toString(),
                 QStringLiteral("Message the project · @ to mention someone or a meeting"));
        QVERIFY(screens.screenshot("project-picker"));

        // A viewer reads only.
        thread.setDraft("");
        // The right to post arrives with a read, so the thread has to load again before the
        // composer changes.
        reply.canPost = false;
        waitTask(thread.load(true));
        QVERIFY(!thread.canPost());
        QCOMPARE(screens.find("discussionComposer")->property("placeholder").toString(),
                 QStringLiteral("Your access to this project is view-only"));
        // The field is disabled and sending is off as well, so neither typing nor the button can
        // post.
        QVERIFY(!screens.find("discussionComposerField")->isEnabled());
        QVERIFY(!screens.find("discussionComposer")->property("canSend").toBool());
        QVERIFY(screens.screenshot("project-read-only"));
        reply = saved;
    }

    // The project screen names the project from its first frame, and a sent draft leaves the
    // composer empty and still following the thread's draft.
    void projectComposerAfterSend()
    {
        posted.clear();
        DiscussionScreenModel screen;
        auto *project = new ProjectDiscussionViewModel(deps(), nullptr);
        threadModel.reset(project);
        project->setProjectId("p1");
        screen.setThread(project);
        // The notify signal is found through the property, so the test does not depend on the
        // signal's name.
        const QMetaProperty placeholder = screen.metaObject()->property(screen.metaObject()->indexOfProperty("placeholder"));
        // Created after setThread(), so it counts only what setShowsMeetings() causes. That must
        // be exactly one notification, since QML bindings read the placeholder again only when
        // told of a change.
        QSignalSpy placeholderNotified(&screen, placeholder.notifySignal());
        screen.setShowsMeetings(true);
        QCOMPARE(placeholderNotified.size(), 1);
        QCOMPARE(screen.placeholder(), QStringLiteral("Message the project · @ to mention someone or a meeting"));

        waitTask(project->load(true));
        QVERIFY(screens.load(QStringLiteral("Tovrin.Projects"), QStringLiteral("ProjectDiscussionView"),
                             {{"thread", QVariant::fromValue<QObject *>(project)}}, {760, 760}));
        // Checked without waiting, so a placeholder that is corrected only later would fail here.
        QCOMPARE(screens.find("discussionComposer")->property("placeholder").toString(),
                 QStringLiteral("Message the project · @ to mention someone or a meeting"));

        auto *field = screens.find("discussionComposerField");
        field->forceActiveFocus();
        // Typed with key events rather than set on the thread, to exercise the path from the field
        // to the draft.
        type("Ship it");
        QTRY_COMPARE(project->draft(), QStringLiteral("Ship it"));
        QTest::keyClick(screens.window(), Qt::Key_Return);
        QTRY_COMPARE(posted, QStringList{"Ship it"});
        QTRY_VERIFY(!project->isSending());
        // Both ends are checked: the thread could clear its draft while the field kept showing the
        // old text.
        QCOMPARE(project->draft(), QString());
        QCOMPARE(field->property("text").toString(), QString());
        // Typing again still reaches the thread, and the thread's own rewrite reaches the field.
        type("Next");
        QTRY_COMPARE(project->draft(), QStringLiteral("Next"));
        // The other direction: a change made on the thread must reach the field even after the
        // user has typed in it.
        project->setDraft(QString());
        QCOMPARE(field->property("text").toString(), QString());
        posted.clear();
    }

    // The first column selects how the dialog is opened and also names the screenshot; the second
    // is the dialog's object name.
    void dialogs_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("delete") << "dialog-delete" << "discussionDeleteDialog";
        QTest::newRow("report") << "dialog-report" << "discussionReportDialog";
        QTest::newRow("block") << "dialog-block" << "discussionBlockDialog";
    }

    void dialogs()
    {
        QFETCH(QString, state);
        QFETCH(QString, dialog);
        SessionDiscussionViewModel &thread = sessionThread();
        waitTask(thread.load(true));
        QVERIFY(showSession(&thread));
        QObject *view = screens.rootObject();
        // Deletion is asked for through a property of the view, while report and block go through
        // the thread's safety action. m6 is one's own message, m5 someone else's.
        if (state == "dialog-delete") {
            view->setProperty("pendingDeleteId", "m6");
        } else {
            thread.openSafetyAction(int(state == "dialog-report" ? DiscussionSafetyAction::Kind::Report
                                                                 : DiscussionSafetyAction::Kind::Block), "m5");
        }
        // Dialogs are popups, not items: found among the view's children.
        const auto popup = [&] { return view->findChild<QObject *>(dialog); };
        QVERIFY(popup());
        // The popup exists from the start but reports opened only once it is fully shown, so this
        // waits.
        QTRY_VERIFY(popup()->property("opened").toBool());
        if (state == "dialog-block")
            QCOMPARE(popup()->property("title").toString(), QStringLiteral("Block Dana Lee?"));
        if (state == "dialog-report")
            QVERIFY(screens.find("discussionChoice-spam"));
        QVERIFY(screens.screenshot(state));
        // Cancel closes it and sends nothing.
        QVERIFY(screens.click(screens.find("discussionChoiceCancel")));
        QTRY_VERIFY(!popup()->property("visible").toBool());
        // The same checks serve all three dialogs: cancelling must clear the pending delete and
        // the safety action, and all six messages must remain.
        QCOMPARE(view->property("pendingDeleteId").toString(), QString());
        QVERIFY(!thread.safetyAction());
        QCOMPARE(thread.messageList().size(), 6);
    }

    // The row menu of someone else's message: the thread's delete entry when allowed, then the
    // safety entries, which open their dialogs.
    void rowMenuHoldsTheSafetyEntries()
    {
        SessionDiscussionViewModel &thread = sessionThread();
        waitTask(thread.load(true));
        QVERIFY(showSession(&thread));
        QObject *view = screens.rootObject();
        QQuickItem *entry = nullptr;
        // The menu takes the item two levels above the row, so a change in how the delegate is
        // nested must be followed here.
        for (QQuickItem *row : screens.findAll("discussionRow"))
            if (row->property("messageId").toString() == "m5")
                entry = row->parentItem()->parentItem();
        QVERIFY(entry);
        // openMenu is a QML function, reachable from C++ only by name, and its untyped parameters
        // are passed as QVariant.
        QVERIFY(QMetaObject::invokeMethod(view, "openMenu", Q_ARG(QVariant, QVariant::fromValue<QObject *>(entry)),
                                          Q_ARG(QVariant, QVariant(QPointF(4, 4)))));
        QObject *menu = view->findChild<QObject *>("discussionRowMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QStringList titles;
        for (QObject *item : menu->findChildren<QObject *>())
            if (item->objectName().startsWith("discussionMenu-"))
                titles << item->property("text").toString();
        // There is no delete entry because someone else's message has canDelete false. The order
        // matters as well: report comes before block.
        QCOMPARE(titles, (QStringList{"Report", "Block Dana Lee"}));
        QObject *block = menu->findChild<QObject *>("discussionMenu-Block Dana Lee");
        QVERIFY(block);
        // Emits the entry's signal directly, as choosing it would, so the test needs no mouse
        // position inside the popup.
        QMetaObject::invokeMethod(block, "triggered");
        // The action must be set by the time the signal returns; only the dialog needs time to
        // open.
        QVERIFY(thread.safetyAction());
        QCOMPARE(thread.safetyAction()->kind, DiscussionSafetyAction::Kind::Block);
        QCOMPARE(thread.safetyAction()->message.id, QStringLiteral("m5"));
        QTRY_VERIFY(view->findChild<QObject *>("discussionBlockDialog")->property("opened").toBool());
        // Ends the action so that the block dialog is not left pending when cleanup() takes the
        // screen down.
        thread.dismissSafetyAction();
    }
};

// Windows, focus and the clipboard need a GUI application object, which this macro creates before
// the tests run.
QTEST_MAIN(TestDiscussionScreens)
#include "tst_discussionscreens.moc"
