// The bundle keys a test points at its servers: which keys the process reads while several are
// alive, as they go in any order, are moved, or change; and that the keys from before come back.
#include "support/BundleKeys.h"

#include <QTest>

#include <memory>
#include <optional>

namespace {
const QString backendKey = QStringLiteral("TovrinBackendURL");

QString backend() { return BundleInfo::shared().value(backendKey); }
} // namespace

class TestBundleKeys : public QObject
{
    Q_OBJECT

    // The process's keys before each test: a marker the tests look for coming back.
    std::optional<BundleInfo> outside;

private slots:
    void init()
    {
        outside = BundleInfo::shared();
        QProcessEnvironment marker;
        marker.insert(backendKey, QStringLiteral("http://outside.example"));
        BundleInfo::setShared(BundleInfo(QStringLiteral("/nonexistent/bundle.ini"), marker));
    }
    void cleanup() { BundleInfo::setShared(*outside); }

    // Its own keys only (nothing of the environment), the backend's address among them.
    void ownKeysOnly()
    {
        {
            BundleKeys keys(QUrl("http://127.0.0.1:5/b"), {{"TovrinSupportEmail", "help@example.com"}});
            QCOMPARE(backend(), QString("http://127.0.0.1:5/b"));
            QCOMPARE(BundleInfo::shared().value("TovrinSupportEmail"), QString("help@example.com"));
            QVERIFY(!BundleInfo::shared().contains("PATH"));
            keys.database(QUrl("http://127.0.0.1:5/db"), "anon-1").remove("TovrinSupportEmail");
            QCOMPARE(BundleInfo::shared().value("TovrinSupabaseURL"), QString("http://127.0.0.1:5/db"));
            QCOMPARE(BundleInfo::shared().value("TovrinSupabaseAnonKey"), QString("anon-1"));
            QVERIFY(!BundleInfo::shared().contains("TovrinSupportEmail"));
        }
        QCOMPARE(backend(), QString("http://outside.example"));
        const BundleKeys none;
        QVERIFY(!BundleInfo::shared().contains(backendKey));
    }

    // Two alive at once: the later one is in effect while it lives, whichever goes first; a
    // change to the earlier one waits until it is in effect again.
    void laterKeysWinInEitherOrder_data()
    {
        QTest::addColumn<bool>("earlierGoesFirst");
        QTest::newRow("the later goes first") << false;
        QTest::newRow("the earlier goes first") << true;
    }
    void laterKeysWinInEitherOrder()
    {
        QFETCH(bool, earlierGoesFirst);
        auto earlier = std::make_unique<BundleKeys>(QUrl("http://earlier.example"));
        auto later = std::make_unique<BundleKeys>(QUrl("http://later.example"));
        QCOMPARE(backend(), QString("http://later.example"));
        earlier->set(backendKey, QString("http://earlier.example/changed"));
        QCOMPARE(backend(), QString("http://later.example"));
        if (earlierGoesFirst) {
            earlier.reset();
            QCOMPARE(backend(), QString("http://later.example"));
        } else {
            later.reset();
            QCOMPARE(backend(), QString("http://earlier.example/changed"));
        }
        earlier.reset();
        later.reset();
        QCOMPARE(backend(), QString("http://outside.example"));
    }

    // A fixture's member made afresh for each test (emplace over the last test's keys), and keys
    // handed out of a function: the new keys stay in effect.
    void replacedAndMovedKeysStay()
    {
        std::optional<BundleKeys> member;
        member.emplace(QUrl("http://first.example"));
        const auto handedOut = [](const QString &url) { return BundleKeys(QUrl(url)); };
        member.emplace(handedOut("http://second.example"));
        QCOMPARE(backend(), QString("http://second.example"));
        member->set(backendKey, QString("http://second.example/changed"));
        QCOMPARE(backend(), QString("http://second.example/changed"));
        member.reset();
        QCOMPARE(backend(), QString("http://outside.example"));
    }
};

QTEST_GUILESS_MAIN(TestBundleKeys)
#include "tst_bundlekeys.moc"
