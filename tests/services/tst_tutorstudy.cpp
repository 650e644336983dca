// The tutor study request (its address query and hint start values) and the router that
// carries one request at a time to the home screen.
#include "services/TutorStudyRequest.h"
#include "services/TutorStudyRouter.h"

#include <QSignalSpy>
#include <QTest>

using Items = QList<std::pair<QString, QString>>;
// The alias is needed here: written out, the comma inside the pair would split the macro into two
// arguments. Declaring the type lets the list serve as a test column.
Q_DECLARE_METATYPE(Items)

class TstTutorStudy : public QObject
{
    Q_OBJECT

private slots:
    void hintItem_data()
    {
        // The rows share one rule: the id is split at its dashes, empty pieces are dropped and the
        // last piece left must read as a whole number. So "hint-4--" gives 4, while "hint-" leaves
        // only the word "hint" and gives an empty string.
        QTest::addColumn<QString>("hintID");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "hint-3" << "hint:L1:3";
        // The number is written back from its parsed value, not copied as text: "03" here and "+3"
        // below both come out as 3.
        QTest::newRow("leading zero") << "hint-03" << "hint:L1:3";
        QTest::newRow("plus sign") << "hint-+3" << "hint:L1:3";
        QTest::newRow("no dash") << "7" << "hint:L1:7";
        QTest::newRow("trailing dashes") << "hint-4--" << "hint:L1:4";
        QTest::newRow("letters") << "hint-x" << "";
        QTest::newRow("last piece is a word") << "hint-" << "";
        QTest::newRow("number not last") << "a-2-b" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only dashes") << "---" << "";
        QTest::newRow("lone plus") << "hint-+" << "";
        // More than a signed 64-bit integer can hold: the answer is empty, not a clamped or
        // wrapped number.
        QTest::newRow("out of range") << "hint-99999999999999999999" << "";
        QTest::newRow("inner space") << "hint- 3" << "";
    }
    void hintItem()
    {
        QFETCH(QString, hintID);
        QFETCH(QString, expected);
        QCOMPARE(TutorStudyRequest::hintItem(QStringLiteral("L1"), hintID), expected);
    }

    void queryItems_data()
    {
        QTest::addColumn<TutorStudyRequest>("request");
        QTest::addColumn<Items>("expected");

        // The lists are compared in order, so these rows fix the order of the query as well as its
        // content. The title keeps its ampersand as typed: queryItems hands out plain text.
        TutorStudyRequest full;
        full.targetID = "L1";
        full.ownerID = "u1";
        full.title = "Cells & membranes";
        full.start = "hint:L1:3";
        QTest::newRow("every field, in order")
            << full
            << Items{{"study", "lecture"}, {"id", "L1"}, {"owner", "u1"}, {"title", "Cells & membranes"},
                     {"mode", "learn"}, {"start", "hint:L1:3"}};

        // An empty field takes its key with it, so no bare owner or start reaches the query.
        TutorStudyRequest noOwner = full;
        noOwner.ownerID.clear();
        noOwner.start.clear();
        QTest::newRow("empty owner and start left out")
            << noOwner << Items{{"study", "lecture"}, {"id", "L1"}, {"title", "Cells & membranes"}, {"mode", "learn"}};

        TutorStudyRequest cram;
        cram.kind = TutorStudyRequest::Kind::classSeries;
        cram.mode = TutorStudyRequest::Mode::cram;
        cram.targetID = "C1";
        QTest::newRow("class in cram mode") << cram << Items{{"study", "class"}, {"id", "C1"}, {"mode", "cram"}};

        TutorStudyRequest bare;
        QTest::newRow("no target: study and mode only") << bare << Items{{"study", "lecture"}, {"mode", "learn"}};
    }
    void queryItems()
    {
        QFETCH(TutorStudyRequest, request);
        QFETCH(Items, expected);
        QCOMPARE(request.queryItems(), expected);
    }

    void requestsDifferByIdAlone()
    {
        // Copying keeps the id, so the two start equal; a new id alone must then part them.
        TutorStudyRequest a;
        a.targetID = "L1";
        TutorStudyRequest b = a;
        QCOMPARE(a, b);
        b.id = QUuid::createUuid();
        QVERIFY(!(a == b));
    }

    void routerHoldsTheLatestRequestUntilTaken()
    {
        TutorStudyRouter router(nullptr);
        QSignalSpy changed(&router, &TutorStudyRouter::requestChanged);
        QVERIFY(!router.take());
        QCOMPARE(changed.size(), 0);

        router.askLecture("L1", "u1", "Cells", "learn", "hint:L1:2");
        router.askClass("C1", "", "Biology");
        QCOMPARE(changed.size(), 2);
        QVERIFY(router.hasRequest());

        // The newer request replaced the pending one; taking it empties the router.
        const std::optional<TutorStudyRequest> taken = router.take();
        QVERIFY(taken);
        QCOMPARE(taken->kind, TutorStudyRequest::Kind::classSeries);
        // The ask named no mode, and a class request then gets cram.
        QCOMPARE(taken->mode, TutorStudyRequest::Mode::cram);
        QCOMPARE(taken->targetID, QStringLiteral("C1"));
        QVERIFY(!router.hasRequest());
        QVERIFY(!router.requestVariant().isValid());
        // Two asks and the take that found a request make three signals; the take on the empty
        // router made none.
        QCOMPARE(changed.size(), 3);

        // Two asks with equal content are two requests.
        router.askLecture("L1", "u1", "Cells");
        // Taken before the second ask, which would otherwise replace it.
        const TutorStudyRequest first = *router.take();
        router.askLecture("L1", "u1", "Cells");
        QVERIFY(!(first == *router.take()));
    }
};

QTEST_GUILESS_MAIN(TstTutorStudy)
#include "tst_tutorstudy.moc"
