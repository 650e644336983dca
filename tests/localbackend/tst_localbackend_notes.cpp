// Meeting notes that take their time in the demo data: notes written about 20 seconds of the
// backend's clock after the meeting is first read, and failed notes that a retry of their
// notes job completes; only the owner retries, and an unknown job is 404.
#include "LocalBackendProcess.h"

#include <QJsonArray>
#include <QtTest>

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

} // namespace

class TestLocalBackendNotes : public QObject
{
    Q_OBJECT

    LocalBackendProcess lb;
    Headers me;

    // The demo account's meeting of that title, as a REST read returns it.
    QJsonObject meeting(const QString &title)
    {
        const auto answer = lb.request("GET", "/rest/v1/tovrin_sessions?select=*", {}, me);
        for (const QJsonValue &row : QJsonDocument::fromJson(answer.body).array()) {
            const QJsonObject data = row.toObject().value("data").toObject();
            if (data.value("title").toString() == title)
                return data;
        }
        return {};
    }
    void advance(int seconds) { QCOMPARE(lb.control("clock", {{"advanceSeconds", seconds}}).status, 200); }

private slots:
    void initTestCase()
    {
        QVERIFY2(lb.start(), qPrintable(lb.output().join('\n')));
        // The backend's clock moves only by advance(), so 19 s is 19 s however slow a read is.
        QCOMPARE(lb.control("clock", {{"frozen", true}}).status, 200);
        const QJsonObject tokens = lb.signInDirectly();
        me = {{"Authorization", "Bearer " + tokens.value("access_token").toString().toUtf8()},
              {"apikey", lb.anonKey.toUtf8()}};
    }

    void notesArriveAfterTheFirstRead()
    {
        QJsonObject m = meeting("Client onboarding debrief");
        QVERIFY(!m.isEmpty());
        QVERIFY(m.value("pendingLiveInsights").toBool());
        QVERIFY(!m.contains("insights"));
        advance(19);
        QVERIFY(meeting("Client onboarding debrief").value("pendingLiveInsights").toBool());
        advance(2);
        m = meeting("Client onboarding debrief");
        QVERIFY(!m.value("pendingLiveInsights").toBool());
        const QJsonArray summary = m.value("insights").toObject().value("summary").toArray();
        QCOMPARE(summary.size(), 2);
        QVERIFY(summary.first().toString().startsWith("The client wants the onboarding guide"));
        // The cloud rows carry the notes too.
        const QJsonObject rows = lb.request("GET", "/api/cloud-rows", {}, me).json().value("rowsByTable").toObject();
        bool inInsights = false;
        for (const QJsonValue &row : rows.value("tovrin_insights").toArray())
            inInsights |= row.toObject().value("session_id").toString() == m.value("id").toString();
        QVERIFY(inInsights);
    }

    void aRetryCompletesFailedNotes()
    {
        QJsonObject m = meeting("Budget check-in");
        QCOMPARE(m.value("insightError").toString(), QString("Notes could not be written. Try again."));
        const QString job = m.value("notesJobId").toString();
        QVERIFY(!job.isEmpty());

        // Someone else cannot retry it; an unknown job is not found.
        const QJsonObject sam = lb.signInDirectly("sam@example.com");
        QVERIFY(!sam.isEmpty());
        const Headers other{{"Authorization", "Bearer " + sam.value("access_token").toString().toUtf8()}};
        QCOMPARE(lb.request("POST", "/api/jobs/" + job + "/retry", "{}", other).status, 404);
        QCOMPARE(lb.request("POST", "/api/jobs/notes-unknown/retry", "{}", me).status, 404);
        advance(30);
        QCOMPARE(meeting("Budget check-in").value("insightError").toString(),
                 QString("Notes could not be written. Try again."));

        const auto retried = lb.request("POST", "/api/jobs/" + job + "/retry", "{}", me);
        QCOMPARE(retried.status, 200);
        QCOMPARE(retried.json().value("job").toObject().value("id").toString(), job);
        m = meeting("Budget check-in");
        QVERIFY(!m.contains("insightError"));
        QVERIFY(m.value("pendingLiveInsights").toBool());
        advance(6);
        m = meeting("Budget check-in");
        QVERIFY(!m.value("pendingLiveInsights").toBool());
        QVERIFY(!m.contains("notesJobId"));
        QCOMPARE(m.value("insights").toObject().value("summary").toArray().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendNotes)
#include "tst_localbackend_notes.moc"
