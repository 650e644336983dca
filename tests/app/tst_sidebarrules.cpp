// The sidebar's rules as tables: uploads and loading, list heights, Home selection, drop
// payloads, which rows offer which removal, row dates and tooltips, reveals.
#include "app/shell/SidebarRules.h"
#include "backend/models/NativeSessionRecord.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Builds a session from three default fields, then lays `more` over them. Insert replaces a key
// that is already there, so a caller can override the title or date as well as add fields. Tests
// that compare whole tooltips rely on these defaults: `record("s1")` yields "Title s1", created at
// 10:00 UTC.
NativeSessionRecord record(const QString &id, const QJsonObject &more = {})
{
    QJsonObject json{{"id", id}, {"title", "Title " + id}, {"createdAt", "2026-03-01T10:00:00Z"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        json.insert(it.key(), it.value());
    return NativeSessionRecord::fromBackendSession(json);
}

// Sets only the three fields given here and leaves the rest of the manifest at its defaults.
RecordingManifest manifest(const QString &id, const QString &captureId, RecordingState state)
{
    RecordingManifest m;
    m.id = id;
    m.captureId = captureId;
    m.state = state;
    return m;
}

// `admin` has three states: left out, the row has no cloud snapshot at all; true or false, it has
// one carrying that answer. This lets a test tell "not an admin" from "nothing known from the
// cloud".
ProjectRowData project(const QString &id, const QString &type, std::optional<bool> admin = std::nullopt)
{
    ProjectRowData p;
    p.id = id;
    p.title = "P " + id;
    p.projectType = type;
    if (admin) {
        p.cloud = ProjectCloudSnapshot{};
        p.cloud->viewerIsAdmin = *admin;
    }
    return p;
}

// Keeps the list's order, so comparing ids also checks the order of the recordings.
QStringList ids(const QList<RecordingManifest> &list)
{
    QStringList out;
    for (const auto &m : list)
        out << m.id;
    return out;
}

std::optional<QDateTime> readDate(const QString &text)
{
    return NativeSessionRecord::date(text);
}

} // namespace

// Qt Test runs the private slots as tests and pairs them by name: `drops_data()` fills a table and
// `drops()` then runs once per row. A data slot and its test must therefore keep matching names,
// and the column names must match the QFETCH variables in name and type.
class TestSidebarRules : public QObject
{
    Q_OBJECT
private slots:
    void uploadingAndLoading()
    {
        const QList<RecordingManifest> recordings{
            manifest("r1", "c1", RecordingState::ready),    // saving, no session yet: shown
            manifest("r2", "c2", RecordingState::saved),    // saved: its session shows it
            manifest("r3", "c3", RecordingState::ready),    // no save state: not shown
            manifest("r4", "c4", RecordingState::ready),    // its placeholder session is listed
            manifest("r5", "c5", RecordingState::recording) // saving while recording: shown
        };
        // r2 and r4 have a save state on purpose: r2 can then drop out only through its `saved`
        // state, and r4 only through its listed session. r3 is the one without an entry.
        const QSet<QString> withStatus{"r1", "r2", "r4", "r5"};
        // The placeholder is matched through the capture id, not the recording id:
        // "native-session-" followed by c4 hides r4. The unrelated s1 hides nothing.
        const QList<NativeSessionRecord> sessions{record("native-session-c4"), record("s1")};
        const auto uploads = SidebarRules::uploading(recordings, withStatus, sessions);
        QCOMPARE(ids(uploads), (QStringList{"r1", "r5"}));
        // An upload is enough by itself, with no session in the list; the next check shows that an
        // ordinary session is not.
        QVERIFY(SidebarRules::anythingLoading(uploads, {}));
        QVERIFY(!SidebarRules::anythingLoading({}, {record("plain")}));
    }

    void sessionLoading_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("loading");
        QTest::newRow("plain") << QJsonObject{} << false;
        QTest::newRow("server capture") << QJsonObject{{"serverCaptureId", "c1"}} << true;
        // A recorded failure wins over the server capture id, so a failed capture stops counting
        // as loading.
        QTest::newRow("failed capture") << QJsonObject{{"serverCaptureId", "c1"}, {"captureFailure", "boom"}} << false;
        QTest::newRow("pending capture") << QJsonObject{{"pendingCaptureId", "c1"}} << true;
    }
    void sessionLoading()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, loading);
        NativeSessionRecord r = record("s", fields);
        // The values are also set on the record directly, so the outcome does not hang on which of
        // these keys the JSON conversion reads. The `contains` checks leave fields the row does
        // not name as the conversion made them.
        if (fields.contains("serverCaptureId"))
            r.serverCaptureId = fields.value("serverCaptureId").toString();
        if (fields.contains("pendingCaptureId"))
            r.pendingCaptureId = fields.value("pendingCaptureId").toString();
        if (fields.contains("captureFailure"))
            r.captureFailure = fields.value("captureFailure").toString();
        QCOMPARE(SidebarRules::sessionIsLoading(r), loading);
        // The loading session comes second, so looking at the first entry alone would not pass.
        QCOMPARE(SidebarRules::anythingLoading({}, {record("other"), r}), loading);
    }

    void heights()
    {
        // An expanded class of three lectures that takes new ones: (3 + 2) x 31 + 21.
        const QList<ProjectRowData> projects{project("c", "class_series"), project("p", "research"),
                                             project("closed", "class_series")};
        // Classes other than c report seven lectures, so a closed class that was wrongly counted
        // as open would change the sum visibly.
        const auto lectures = [](const QString &id) { return id == "c" ? 3 : 7; };
        const auto canAdd = [](const QString &id) { return id == "c"; };
        // The open class takes 5 x 31 + 21 = 176; the research project and the closed class add
        // one row of 31 apiece, 238 in total.
        QCOMPARE(SidebarRules::projectsHeight(projects, {"c"}, lectures, canAdd), 176 + 31 + 31);
        QCOMPARE(SidebarRules::projectsHeight(projects, {}, lectures, canAdd), 3 * 31);
        // A project id in the open set is no class and stays one row.
        QCOMPARE(SidebarRules::projectsHeight({project("p", "research")}, {"p"}, lectures, canAdd), 31);

        using B = std::pair<int, int>;
        // The result is a pair of smallest and largest height. Content of 31 is below the minimum
        // of 93, so both bounds shrink to 31 and no empty space is reserved.
        QCOMPARE(SidebarRules::heightBounds(1 * 31, 93, 310), B(31, 31));
        // Content of 124 lies between the limits: the minimum stays 93 and the maximum is the
        // content itself.
        QCOMPARE(SidebarRules::heightBounds(4 * 31, 93, 310), B(93, 124));
        // Content of 372 exceeds the limit, so the maximum stops at 310.
        QCOMPARE(SidebarRules::heightBounds(12 * 31, 93, 310), B(93, 310));
        // A maximum of -1 means no cap, so the full 620 is allowed.
        QCOMPARE(SidebarRules::heightBounds(20 * 31, 124, -1), B(124, 620));
    }

    void homeSelection_data()
    {
        QTest::addColumn<bool>("homeTab");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("tutor");
        QTest::addColumn<bool>("selected");
        // The only selected case. The rows below differ from it in a single input, so they show
        // that any one of the five is enough to deselect Home.
        QTest::newRow("home alone") << true << "" << "" << false << false << true;
        QTest::newRow("session open") << true << "s" << "" << false << false << false;
        QTest::newRow("project open") << true << "" << "p" << false << false << false;
        QTest::newRow("calendar") << true << "" << "" << true << false << false;
        QTest::newRow("tutor") << true << "" << "" << false << true << false;
        QTest::newRow("another tab") << false << "" << "" << false << false << false;
    }
    void homeSelection()
    {
        QFETCH(bool, homeTab);
        QFETCH(QString, session);
        QFETCH(QString, project);
        QFETCH(bool, calendar);
        QFETCH(bool, tutor);
        QFETCH(bool, selected);
        // The table writes "nothing open" as an empty string, which becomes an empty optional
        // here.
        const auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(SidebarRules::homeSelected(homeTab, opt(session), opt(project), calendar, tutor), selected);
    }

    void drops_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("moved"); // "" refused
        QTest::newRow("a lecture of this class") << QStringList{"tovrin-class-lecture:c1|l2"} << "l2";
        // The second text would be accepted alone, but a first text that is no payload already
        // refuses the drop.
        QTest::newRow("only the first text counts") << QStringList{"plain", "tovrin-class-lecture:c1|l2"} << "";
        QTest::newRow("plain text") << QStringList{"hello"} << "";
        QTest::newRow("nothing") << QStringList{} << "";
        QTest::newRow("another class") << QStringList{"tovrin-class-lecture:c2|l2"} << "";
        QTest::newRow("onto itself") << QStringList{"tovrin-class-lecture:c1|target"} << "";
        QTest::newRow("empty class id") << QStringList{"tovrin-class-lecture:|l2"} << "";
        QTest::newRow("no bar") << QStringList{"tovrin-class-lecture:c1"} << "";
        // Whatever follows the first bar is the lecture id, so an id may itself contain a bar.
        QTest::newRow("split at the first bar only") << QStringList{"tovrin-class-lecture:c1|l|2"} << "l|2";
    }
    void drops()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, moved);
        // The drop lands on lecture "target" of class c1, which is what the "another class" and
        // "onto itself" rows are measured against.
        const auto result = SidebarRules::acceptedDrop(dropped, "c1", "target");
        QCOMPARE(result.value_or(QString()), moved);
        // Ties the writing side to the reading side: this is the same text the first row of the
        // table accepts.
        QCOMPARE(SidebarRules::dragPayload("c1", "l2"), QString("tovrin-class-lecture:c1|l2"));
    }

    void removals_data()
    {
        using K = SidebarRules::DeleteKind;
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("mine") << QJsonObject{{"ownerUserId", "me"}} << int(K::session) << true;
        // Leaving a share is offered as a removal but does not count as deleting, hence
        // `canDelete` is false.
        QTest::newRow("someone else's") << QJsonObject{{"ownerUserId", "you"}} << int(K::leaveShare) << false;
        QTest::newRow("no owner, not shared") << QJsonObject{} << int(K::session) << true;
        // Without an owner, any sign of sharing withholds removal altogether, since the session
        // cannot be taken for the user's own.
        QTest::newRow("no owner, share status") << QJsonObject{{"shareStatus", "accepted"}} << int(K::none) << false;
        QTest::newRow("no owner, shared with me") << QJsonObject{{"sharedWithMe", true}} << int(K::none) << false;
    }
    void removals()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(int, kind);
        QFETCH(bool, canDelete);
        NativeSessionRecord r = record("s", fields);
        // Assigned without checking for the key: a missing one reads as an empty string or false,
        // which is exactly the "no owner" and "not shared" input.
        r.ownerUserId = fields.value("ownerUserId").toString();
        r.shareStatus = fields.value("shareStatus").toString();
        r.sharedWithMe = fields.value("sharedWithMe").toBool();
        QCOMPARE(int(SidebarRules::deleteKind(r, "me")), kind);
        QCOMPARE(SidebarRules::canDelete(r, "me"), canDelete);
    }

    void projectDeleteOnlyForAdmins()
    {
        QVERIFY(SidebarRules::projectOffersDelete(project("p", "research", true)));
        QVERIFY(!SidebarRules::projectOffersDelete(project("p", "research", false)));
        // Without a cloud snapshot the admin right is unknown, and delete is not offered.
        QVERIFY(!SidebarRules::projectOffersDelete(project("p", "research")));
    }

    void datesAndTooltips()
    {
        // Formats in UTC so that the expected texts hold in any time zone.
        const auto full = [](const QDateTime &d) { return d.toUTC().toString("yyyy-MM-dd hh:mm"); };
        // Shared later than created: the share date is the row's, and the tooltip has both.
        NativeSessionRecord shared = record("s1");
        shared.sharedWithMe = true;
        shared.sharedAt = QStringLiteral("2026-03-05T08:30:00Z");
        shared.sharedByEmail = "ana@example.com";
        // The dates are worked out first and then handed to the tooltip. They can be reused below
        // after the e-mail is cleared, because neither date depends on it.
        auto dates = SidebarRules::rowDates(shared, readDate, readDate);
        QCOMPARE(dates.row->toUTC().toString(Qt::ISODate), QString("2026-03-05T08:30:00Z"));
        QCOMPARE(SidebarRules::sessionTooltip(shared, dates, full),
                 QString("Title s1\nMeeting · 2026-03-01 10:00\nShared by ana@example.com · 2026-03-05 08:30"));
        // Shared by nobody named: no " by ".
        shared.sharedByEmail.clear();
        QCOMPARE(SidebarRules::sessionTooltip(shared, dates, full),
                 QString("Title s1\nMeeting · 2026-03-01 10:00\nShared · 2026-03-05 08:30"));
        // A share date counts only when shared with the user; unreadable dates are left out.
        NativeSessionRecord own = record("s2");
        own.sharedAt = QStringLiteral("2026-03-05T08:30:00Z");
        own.createdAt = QStringLiteral("yesterday");
        dates = SidebarRules::rowDates(own, readDate, readDate);
        // `sharedWithMe` was not set, so the valid share date is ignored, and "yesterday" cannot
        // be read: no date is left for the row.
        QVERIFY(!dates.row);
        QCOMPARE(SidebarRules::sessionTooltip(own, dates, full), QString("Title s2\nMeeting"));
        // A tutor session is a tutor session even as a lecture.
        NativeSessionRecord tutor = record("tutor-1", {{"capturePurpose", "lecture"}});
        tutor.title.clear();
        QCOMPARE(SidebarRules::sessionIcon(tutor), QString("scribble.variable"));
        QCOMPARE(SidebarRules::sessionKindWord(tutor), QString("Tutor"));
        QCOMPARE(SidebarRules::sessionTitle(tutor), QString("Untitled session"));
        QCOMPARE(SidebarRules::sessionIcon(record("l", {{"capturePurpose", "lecture"}})), QString("book"));
    }

    void revealOnNewFirst()
    {
        const QList<NativeSessionRecord> arrived{record("new"), record("old")};
        // The former first row is still in the list, now behind the new one, which is how an
        // arrival is told from a removal.
        QCOMPARE(SidebarRules::revealOnNewFirst(QString("old"), QString("new"), arrived, false), std::optional<QString>("new"));
        // Not under the pointer, not on first display, not when the old first was removed.
        QVERIFY(!SidebarRules::revealOnNewFirst(QString("old"), QString("new"), arrived, true));
        QVERIFY(!SidebarRules::revealOnNewFirst(std::nullopt, QString("new"), arrived, false));
        QVERIFY(!SidebarRules::revealOnNewFirst(QString("gone"), QString("new"), arrived, false));
    }

    void classPreparationKey()
    {
        // Two classes are needed here so that the open set can be given in two orders.
        const QList<ProjectRowData> projects{project("c1", "class_series"), project("p", "research"),
                                             project("c2", "class_series")};
        const QString key = SidebarRules::classPreparationKey(projects, "me", {"c2", "c1"});
        // The set of open classes counts, not the order they were opened in.
        QCOMPARE(SidebarRules::classPreparationKey(projects, "me", {"c1", "c2"}), key);
        // The key also depends on the user, and below on how many classes are open, so a change in
        // either yields a different key.
        QVERIFY(SidebarRules::classPreparationKey(projects, "you", {"c1", "c2"}) != key);
        QVERIFY(SidebarRules::classPreparationKey(projects, "me", {"c1"}) != key);
        // 75 seconds is one minute and 15 seconds, with both parts padded to two digits.
        QCOMPARE(SidebarRules::recordingLine(false, 75), QString("Recording · 01:15"));
        QCOMPARE(SidebarRules::recordingLine(true, 75), QString("Paused · 01:15"));
    }
};

// Runs without a GUI application, which suffices because the rules return plain values such as
// icon names, heights and texts.
QTEST_GUILESS_MAIN(TestSidebarRules)
#include "tst_sidebarrules.moc"
