// The demo data fills the sidebar: today's, this week's and older sessions, one processing,
// one pinned, one shared by another account, a project the demo account owns with a teammate
// and one where it is a plain member.
#include "LocalBackendProcess.h"

#include <QJsonArray>
#include <QtTest>

// Starts a demo backend, signs in, and counts what one read of the cloud rows and one of the pins
// return. The rows are sorted into buckets by age, ownership and markers. Most checks are lower
// bounds, so demo data can grow, but exactly one processing session and one pin are expected.
class TestLocalBackendSidebar : public QObject
{
    Q_OBJECT
private slots:
    void demoDataFillsTheSidebar()
    {
        LocalBackendProcess lb;
        QVERIFY2(lb.start(), qPrintable(lb.output().join('\n')));
        const QJsonObject tokens = lb.signInDirectly();
        const QString me = tokens.value("user").toObject().value("id").toString();
        const QList<QPair<QByteArray, QByteArray>> bearer{
            {"Authorization", "Bearer " + tokens.value("access_token").toString().toUtf8()}};
        const QJsonObject rows = lb.request("GET", "/api/cloud-rows", {}, bearer).json().value("rowsByTable").toObject();

        const QDateTime now = QDateTime::currentDateTimeUtc();
        int today = 0, thisWeek = 0, older = 0, processing = 0, shared = 0;
        QStringList ids;
        for (const QJsonValue &value : rows.value("tovrin_sessions").toArray()) {
            const QJsonObject data = value.toObject().value("data").toObject();
            ids << data.value("id").toString();
            // The age is in seconds, so "today" means under 24 hours old and not the same calendar
            // date: 90000 s already counts as this week. An unparsable date gives 0 and lands in
            // today.
            const qint64 age = QDateTime::fromString(data.value("createdAt").toString(), Qt::ISODate).secsTo(now);
            today += age < 86400;
            thisWeek += age >= 86400 && age < 7 * 86400;
            older += age >= 7 * 86400;
            // The key's presence alone marks a session as processing; its value is not looked at.
            processing += data.contains("serverCaptureId");
            if (data.value("sharedWithMe").toBool()) {
                ++shared;
                QVERIFY(data.value("ownerUserId").toString() != me);
            }
        }
        QVERIFY(today >= 1 && thisWeek >= 1 && older >= 1);
        QCOMPARE(processing, 1);
        QVERIFY(shared >= 1); // the sidebar's and the sessions page's

        const QJsonObject pins = lb.request("GET", "/api/account/pins", {}, bearer).json().value("pins").toObject();
        QCOMPARE(pins.size(), 1);
        // QCOMPARE leaves the test unless there is exactly one pin, so first() has a key to read.
        QVERIFY(ids.contains(pins.keys().first()));

        int owned = 0, memberOf = 0;
        // The conditional picks which counter to increment; a project with another user's id
        // counts as a membership.
        for (const QJsonValue &value : rows.value("tovrin_projects").toArray())
            (value.toObject().value("user_id").toString() == me ? owned : memberOf) += 1;
        QVERIFY(owned >= 1);
        QVERIFY(memberOf >= 1);
        QVERIFY(rows.value("tovrin_project_members").toArray().size() >= 2);
    }
};

QTEST_GUILESS_MAIN(TestLocalBackendSidebar)
#include "tst_localbackend_sidebar.moc"
