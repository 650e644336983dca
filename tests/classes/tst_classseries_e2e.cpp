// The class road against the real local backend and its demo class: opening the class (its
// copy saved, the sidebar store filled), attaching a lecture, generating study material,
// reordering by drag, and removals and attachments refused to a teammate who may not make them.
#include "support/FakeAccount.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "backend/classes/ClassesClient.h"
#include "classes/MacClassLectures.h"
#include "backend/classes/NativeClassSeries.h"
#include "backend/classes/NativeLectureMaterial.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QJsonArray>
#include <QTest>
#include <tuple>

namespace {

QStringList titles(const QList<NativeClassLecture> &lectures)
{
    QStringList out;
    for (const auto &l : lectures)
        out << l.record.title;
    return out;
}

QStringList ids(const QList<NativeClassLecture> &lectures)
{
    QStringList out;
    for (const auto &l : lectures)
        out << l.record.id;
    return out;
}

QString refusalOf(QCoro::Task<QJsonObject> task)
{
    try {
        waitTask(std::move(task));
        return {};
    } catch (const NativeCaptureError &error) {
        return error.userMessage();
    }
}

} // namespace

class TestClassSeriesE2E : public QObject
{
    Q_OBJECT

private slots:
    void theDemoClassEndToEnd()
    {
        TempFolders folders;
        LocalBackendFixture lb;
        QVERIFY(lb.start());

        const LocalBackendUser demo = lb.user();
        const QString me = demo.id;
        const QString token = demo.accessToken;
        const QString theirToken = lb.user("priya@example.com").accessToken;
        QVERIFY(!token.isEmpty() && !theirToken.isEmpty());

        // The class and a lecture of the demo account outside it, as the account's rows give them.
        const QJsonObject rows = lb.request("GET", "/api/cloud-rows", {}, {{"Authorization", "Bearer " + token.toUtf8()}})
                                     .json().value("rowsByTable").toObject();
        ProjectRowData row;
        for (const QJsonValue &v : rows.value("tovrin_projects").toArray()) {
            if (v["name"].toString() == "Cell Biology") {
                row.id = v["id"].toString();
                row.title = "Cell Biology";
                row.projectType = "class_series";
                row.cloud = ProjectCloudSnapshot{};
                row.cloud->ownerUserId = me;
            }
        }
        QString outside;
        for (const QJsonValue &v : rows.value("tovrin_sessions").toArray()) {
            if (v["data"]["title"].toString() == "Cell biology: membranes")
                outside = v["id"].toString();
        }
        QVERIFY(!row.id.isEmpty() && !outside.isEmpty());

        // Opening: the sidebar store reads the class and its copy is saved.
        FakeAccount account;
        account.signIn(me, token);
        ManualClock clock;
        Defaults defaults(folders.path("defaults.ini"));
        MacClassLectures store(clock, defaults);
        ClassesClient client(&account);
        store.useClient(&client);
        QVERIFY(!NativeClassSeriesAPI::cached(row.id, me));
        waitTask(store.prepare({row}));
        const NativeClassSeriesResponse opened = store.classes().value(row.id);
        QCOMPARE(titles(opened.lectures), (QStringList{"Lecture 1", "Membrane transport", "Lecture 3"}));
        QVERIFY(opened.canEdit && opened.canManage);
        QCOMPARE(NativeClassSeriesAPI::cached(row.id, me), std::optional(opened));
        const NativeClassLecture full = opened.lectures.at(1);
        QVERIFY(!full.stale);
        QVERIFY(opened.lectures.at(2).stale);
        QCOMPARE(full.contributedByUserId, me);
        // The backend's exam guide has a section for the lecture with hints; of its three hints
        // one is explicit and reviewed, and the exam sheet row counts it. Two topics were stressed.
        QCOMPARE(opened.examGuide.sections.size(), 1);
        QCOMPARE(opened.examGuide.sections.first().key, full.record.id);
        QCOMPARE(opened.examGuide.sections.first().label, QStringLiteral("Membrane transport"));
        QCOMPARE(opened.examGuide.total, qint64(1));
        QCOMPARE(opened.examGuide.sections.first().cards.first().id(), full.record.id + "#0");
        {
            ClassSeriesWorkspaceModel page({}, row, opened);
            QCOMPARE(page.examHintTotal(), 1);
            QCOMPARE(page.examLinkLabel(), QStringLiteral("Exam sheet, 1 hints from every lecture"));
        }
        QCOMPARE(NativeClassStressedTopic::merged(opened.lectures).size(), 2);
        const NativeLectureMaterial material = NativeLectureMaterial::fromData(full.record.studyMaterialData);
        QVERIFY(material.layout().structured);
        QCOMPARE(material.layout().logistics.size(), 1);
        QVERIFY(!material.actions().first().dueLabel(clock.now()).isEmpty());

        // The teammate may read and add, not manage; they may add only their own recordings.
        const auto theirs = waitTask(NativeClassSeriesAPI::load(row.id, me, theirToken, 0, std::nullopt));
        QVERIFY(theirs.canEdit && !theirs.canManage);
        try {
            waitTask(NativeClassSeriesAPI::attach({outside}, row.id, me, theirToken));
            QFAIL("a teammate cannot file someone else's recording");
        } catch (const NativeCaptureError &error) {
            QCOMPARE(error.userMessage(), QString("You can add only your own recordings to a class."));
        }

        // Attaching a lecture: confirmed, then the class read shows it last.
        waitTask(NativeClassSeriesAPI::attach({outside}, row.id, me, token));
        const auto attached = waitTask(NativeClassSeriesAPI::load(row.id, me, token, 0, std::nullopt, &account));
        QCOMPARE(ids(attached.lectures).last(), outside);
        QVERIFY(attached.revision > opened.revision);
        store.update(attached, row.id);
        QCOMPARE(store.lectures(row.id).size(), 4);

        // Generating the material of the lecture without any.
        const QString bare = opened.lectures.at(2).record.id;
        const auto generated = waitTask(NativeClassSeriesAPI::load(
            row.id, me, token, attached.revision, QJsonObject{{"action", "generate"}, {"sessionId", bare}}));
        const NativeClassLecture written = generated.lectures.at(ids(generated.lectures).indexOf(bare));
        QVERIFY(!written.stale);
        QVERIFY(written.record.lectureMaterialIsCurrent());
        const NativeLectureMaterial made = NativeLectureMaterial::fromData(written.record.studyMaterialData);
        QVERIFY(!made.sections().isEmpty());
        QCOMPARE(made.examHints().size(), 1);
        QCOMPARE(NativeClassSeriesAPI::cached(row.id, me)->lectures, generated.lectures);

        // Ticking a task of the full lecture.
        const auto ticked = waitTask(NativeClassSeriesAPI::load(
            row.id, me, token, generated.revision,
            QJsonObject{{"action", "complete"}, {"sessionId", full.record.id}, {"actionId", "problem-set-3"}, {"done", true}}));
        const auto tickedLecture = ticked.lectures.at(ids(ticked.lectures).indexOf(full.record.id));
        QVERIFY(NativeLectureMaterial::fromData(tickedLecture.record.studyMaterialData).actions().first().done);

        // A drag in the sidebar: the server keeps the new order.
        store.update(ticked, row.id);
        const QStringList before = ids(store.lectures(row.id));
        waitTask(store.move(before.at(0), before.at(2), row));
        const QStringList dragged{before.at(1), before.at(2), before.at(0), before.at(3)};
        QCOMPARE(ids(store.lectures(row.id)), dragged);
        QCOMPARE(ids(waitTask(NativeClassSeriesAPI::load(row.id, me, token, 0, std::nullopt)).lectures), dragged);

        // A reorder must name exactly the class's lectures, and only a manager may send one.
        const auto reorder = [&](const QStringList &order, const QString &who) {
            return NativeClassSeriesAPI::load(row.id, me, who, 0,
                                              QJsonObject{{"action", "reorder"}, {"sessionIds", QJsonArray::fromStringList(order)}});
        };
        for (const auto &[order, who, refusal] :
             {std::tuple{dragged.mid(1), token, QString("The class changed. Refresh it and drag again.")},
              std::tuple{dragged, theirToken, QString("Only the class's managers can reorder its lectures.")}}) {
            try {
                waitTask(reorder(order, who));
                QFAIL("the reorder must be refused");
            } catch (const NativeCaptureError &error) {
                QCOMPARE(error.userMessage(), refusal);
            }
        }

        // Removal: refused to the teammate, who did not add the lecture; the manager may.
        const QJsonObject removal{{"projectId", row.id}, {"sessionId", outside}};
        QCOMPARE(refusalOf(NativeClassSeriesAPI::request("api/project-session-remove", "POST", removal, theirToken, 45)),
                 QString("Only the class's admins or the person who added it can remove this lecture."));
        const QJsonObject removed =
            waitTask(NativeClassSeriesAPI::request("api/project-session-remove", "POST", removal, token, 45));
        QCOMPARE(removed.value("removed"), QJsonValue(true));
        QVERIFY(!ids(waitTask(NativeClassSeriesAPI::load(row.id, me, token, 0, std::nullopt)).lectures).contains(outside));

    }
};

QTEST_GUILESS_MAIN(TestClassSeriesE2E)
#include "tst_classseries_e2e.moc"
