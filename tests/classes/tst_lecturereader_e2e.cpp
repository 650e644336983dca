// A slide link followed in a chat answer opens the lecture's side panel reader at its page,
// against the real local backend and its demo deck: the link goes through the slide forwarder
// (which fills in the lecture's owner) to the pending request, the materials panel takes it once
// the materials are listed, and the reader shows the fetched PDF (QtPdf, offscreen) at that page,
// centred in its view. The state goes to <build>/screenshots/classes-reader-e2e.png.

#include "FakeAccount.h"
#include "backend/classes/ClassesClient.h"
#include "ScreenHarness.h"
#include "WaitTask.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLecturePanelTab.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "design/ChatRendererCoordinator.h"
#include "design/NotificationCenter.h"
#include "LocalBackendFixture.h"

#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

class TestLectureReaderEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend;
    FakeAccount account;
    ClassesClient accountClient{&account};

    // The materials' calls go through the test account's client.
    LectureResourcesModel::Services road()
    {
        LectureResourcesModel::Services services;
        services.client = &accountClient;
        return services;
    }
    ScreenHarness screens{u"classes"_s};

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(backend.start());
        backend.signIn(account);
        QVERIFY(!account.accessToken.isEmpty());
    }

    void slideLinkOpensTheReaderAtItsPage()
    {
        // The demo lecture with its four-page deck.
        std::optional<NativeSessionRecord> lecture;
        QString deckId;
        for (const NativeSessionRecord &r : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken))) {
            if (!r.isLecture() || r.sharedWithMe)
                continue;
            LectureResourcesModel probe(r.id, r.ownerUserId, &account, road());
            waitTask(probe.load(false));
            if (probe.documentCount() > 0) {
                lecture = r;
                deckId = probe.resources().documents.first().id;
            }
        }
        QVERIFY(lecture && !deckId.isEmpty());

        LectureResourcesModel resources(lecture->id, lecture->ownerUserId, &account, road());
        MacLectureMaterials slides(NotificationCenter::shared(), &account);
        QStringList ownersAsked;
        LectureSlideViewer viewer(&slides, [&](const QString &sessionId) {
            ownersAsked << sessionId;
            return sessionId == lecture->id ? lecture->ownerUserId : QString();
        });
        MacLectureMaterialsPanelModel::Deps deps;
        deps.account = &account;
        deps.resources = &resources;
        deps.slides = &slides;
        deps.notices = &NotificationCenter::shared();
        MacLectureMaterialsPanelModel panel(deps, *lecture);
        // Whatever ends the test, the screen goes before the models it shows.
        const auto dropScreen = qScopeGuard([this] { screens.reset(); });
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"MacLectureSidePanel"_s,
                             {{u"sessionId"_s, lecture->id},
                              {u"tab"_s, int(MacLecturePanelTab::Materials)},
                              {u"materials"_s, QVariant::fromValue(&panel)}},
                             {420, 720}));

        // The link as an answer renders it: no owner; the forwarder asks the screen for it.
        ChatRendererCoordinator renderer;
        const QUrl link(u"tovrin://answer#lecture-pdf="_s + lecture->id + u"&document="_s + deckId + u"&page=3"_s);
        renderer.linkActivated(link);
        QCOMPARE(ownersAsked, QStringList{lecture->id});

        QTRY_VERIFY(screens.isShown(u"lecture-reader-document"_s));
        QCOMPARE(screens.find(u"lecture-reader-title"_s)->property("text").toString(), u"Week 1 slides.pdf"_s);
        QTRY_COMPARE(screens.find(u"lecture-reader-counter"_s)->property("text").toString(), u"Page 3 of 4"_s);
        QVERIFY(!slides.hasSlide(lecture->id));

        // The page in view is the third, centred across the view's width.
        QQuickItem *view = screens.find(u"lecture-reader-document"_s);
        QQuickItem *third = nullptr;
        std::function<QQuickItem *(QQuickItem *)> findThird = [&](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == u"pdfPage"_s && item->property("page").toInt() == 2 && item->isVisible())
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = findThird(child))
                    return found;
            return nullptr;
        };
        QTRY_VERIFY((third = findThird(view)));
        const QPointF left = third->mapToItem(view, QPointF(0, 0));
        const qreal rightGap = view->width() - (left.x() + third->width());
        QVERIFY2(std::abs(left.x() - rightGap) <= 1.0,
                 qPrintable(u"left %1, right %2"_s.arg(left.x()).arg(rightGap)));
        QVERIFY(left.x() > 0);
        QVERIFY(std::abs(left.y()) <= view->height() / 3);
        QVERIFY(screens.screenshot(u"reader-e2e"_s));
        // The screen goes before the models it shows.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
    }

    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)"); }
};

QTEST_MAIN(TestLectureReaderEndToEnd)
#include "tst_lecturereader_e2e.moc"
