// The file chooser's request and its name filters, and the desktop portal's road against a fake
// portal on the private session bus: the call it receives, the Response on the request handle,
// cancel, and the failures that send the picker to its widget dialog.
#include "platform/FileChooser.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The well-known bus name of the desktop portal, which the fake claims for the length of the run.
const QString portalName = u"org.freedesktop.portal.Desktop"_s;

// Answers OpenFile and SaveFile as the portal does: the request handle at once, then the
// Response signal on it.
class FakePortal : public QDBusVirtualObject
{
public:
    // Picks the reply to the next call. The first three send a request handle and then a Response
    // with code 0, 1 or 2; "error" sends a D-Bus error and no Response.
    QString answer = u"picked"_s; // picked, cancelled, failed, error
    QStringList uris;
    QList<QDBusMessage> calls;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false leaves the message to QtDBus, so calls to other interfaces are neither
        // answered here nor counted in calls.
        if (message.interface() != "org.freedesktop.portal.FileChooser"_L1)
            return false;
        // Recorded before the kind of answer is chosen, so a test can also inspect a call that
        // ends in an error.
        calls << message;
        if (answer == "error"_L1) {
            connection.send(message.createErrorReply(QDBusError::UnknownInterface, u"No such interface"_s));
            return true;
        }
        // The arguments are parent window, title and options. The map arrives as a QDBusArgument
        // and needs qdbus_cast to be unpacked.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(2));
        QString sender = message.service();
        // Follows the portal's rule for request paths: the unique name ":1.42" loses its colon and
        // its dot becomes an underscore, giving "1_42", which is followed by the caller's token. A
        // caller can therefore work out the path before it makes the call.
        sender.remove(0, 1).replace(u'.', u'_');
        const QString handle =
            u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + options.value(u"handle_token"_s).toString();
        // The handle goes out before the signal. The Response follows at once, so a caller that
        // starts listening only after this reply can miss it.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QDBusMessage response =
            QDBusMessage::createTargetedSignal(message.service(), handle, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        // Portal response codes: 0 is success, 1 is cancelled by the user, 2 is ended in some
        // other way.
        const uint code = answer == "picked"_L1 ? 0 : answer == "cancelled"_L1 ? 1 : 2;
        response << code << QVariantMap{{u"uris"_s, uris}};
        connection.send(response);
        // True tells QtDBus that the message has been dealt with; otherwise it would send an error
        // reply of its own.
        return true;
    }
};

} // namespace

class TestFileChooser : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakePortal> portal;
    // QDBusConnection has no default constructor, hence the optional. It stays empty when there is
    // no session bus, and cleanupTestCase relies on that.
    std::optional<QDBusConnection> portalBus;

private slots:
    void bothCases_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lower case gains upper") << QStringList{"Documents (*.pdf *.docx)"}
                                                << QStringList{"Documents (*.pdf *.PDF *.docx *.DOCX)"};
        // A variant that is already listed is not added again, so expanding an expanded filter
        // changes nothing.
        QTest::newRow("already both, unchanged") << QStringList{"PDF or PPTX (*.pdf *.PDF *.pptx *.PPTX)"}
                                                 << QStringList{"PDF or PPTX (*.pdf *.PDF *.pptx *.PPTX)"};
        // The pattern as written comes first, then its lower-case and upper-case forms: three
        // patterns from one.
        QTest::newRow("mixed case gains both") << QStringList{"Pictures (*.Jpg)"}
                                               << QStringList{"Pictures (*.Jpg *.jpg *.JPG)"};
        // A bare "*" has no letters, so both cases are the same and it stays single.
        QTest::newRow("all files, several filters") << QStringList{"Text (*.txt)", "All files (*)"}
                                                    << QStringList{"Text (*.txt *.TXT)", "All files (*)"};
        // With no parentheses, the whole string is taken as the pattern list.
        QTest::newRow("patterns without a label") << QStringList{"*.wav"} << QStringList{"*.wav *.WAV"};
    }

    void bothCases()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, expected);
        QCOMPARE(FileChooser::withBothCases(filters), expected);
    }

    void nameFilterFromSuffixes()
    {
        // Suffixes may come bare, with a dot or as a pattern. The third names the same type as the
        // first in another case, so it adds nothing to the result.
        QCOMPARE(FileChooser::nameFilter(u"PDF or PPTX"_s, {u"pdf"_s, u".pptx"_s, u"*.PDF"_s}),
                 u"PDF or PPTX (*.pdf *.PDF *.pptx *.PPTX)"_s);
    }

    // Whatever the chooser does, the caller hears once, later, with patterns in both cases.
    void chooseAsksTheInstalledChooserOnce()
    {
        QList<FileChooserRequest> seen;
        // This chooser answers inside the call and does so twice, which tests both promises: the
        // caller hears later, and hears once.
        FileChooser::setChooser([&seen](const FileChooserRequest &request, FileChooser::Chosen chosen) {
            seen << request;
            chosen({QUrl::fromLocalFile(u"/tmp/a.PDF"_s)});
            chosen({QUrl::fromLocalFile(u"/tmp/b.pdf"_s)});
        });
        FileChooserRequest request;
        request.nameFilters = {u"Documents (*.pdf)"_s};
        QList<QList<QUrl>> answers;
        FileChooser::choose(request, [&answers](QList<QUrl> urls) { answers << urls; });
        // Still empty although the chooser has already answered, so the answer must be delivered
        // from the event loop and not from within choose().
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE(answers.size(), 1);
        // The first answer, a.PDF, is kept and the second is dropped.
        QCOMPARE(answers.first(), QList<QUrl>{QUrl::fromLocalFile(u"/tmp/a.PDF"_s)});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().nameFilters, QStringList{u"Documents (*.pdf *.PDF)"_s});
        // The installed chooser outlives this call and refers to the local list seen, so it has to
        // be removed before the test returns.
        FileChooser::setChooser({});

        // Nothing installed: cancelled, never a hang.
        QTest::ignoreMessage(QtWarningMsg, "No file chooser is installed; the request is cancelled");
        bool cancelled = false;
        FileChooser::choose(request, [&cancelled](QList<QUrl> urls) { cancelled = urls.isEmpty(); });
        // With no chooser the callback still runs, with an empty list, which is how a cancelled
        // request looks to the caller.
        QTRY_VERIFY(cancelled);
    }

    void results_data()
    {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("picked") << 0u << QStringList{"file:///home/me/SCAN.PDF", "file:///home/me/a%20b.png"} << false
                                << QStringList{"/home/me/SCAN.PDF", "/home/me/a b.png"};
        // A URL that is not a local file is dropped without turning the whole answer into a
        // failure.
        QTest::newRow("only local files") << 0u << QStringList{"https://example.com/x.pdf", "file:///tmp/y.pdf"}
                                          << false << QStringList{"/tmp/y.pdf"};
        QTest::newRow("cancelled") << 1u << QStringList{} << false << QStringList{};
        // Code 2 is a failure even when files come with it; they are ignored.
        QTest::newRow("failed") << 2u << QStringList{"file:///tmp/y.pdf"} << true << QStringList{};
    }

    void results()
    {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(bool, failed);
        QFETCH(QStringList, files);
        const std::optional<QList<QUrl>> urls = FileChooserPortal::results(response, {{u"uris"_s, uris}});
        // No value means failure, while an empty list means cancelled. The two must stay apart
        // because just the failure should lead to another dialog.
        QCOMPARE(!urls, failed);
        QStringList paths;
        for (const QUrl &url : urls.value_or(QList<QUrl>{}))
            paths << url.toLocalFile();
        QCOMPARE(paths, files);
    }

    // QTest runs this before the first test function, wherever it stands in the class.
    void initTestCase()
    {
        // Without a session bus, portal stays null and portalRoad skips itself; the other tests
        // need no bus.
        if (!QDBusConnection::sessionBus().isConnected())
            return;
        // A connection of its own gives the fake a different unique name from the code under test,
        // so calls and signals really cross the bus.
        portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-portal"_s);
        QVERIFY(portalBus->isConnected());
        portal = std::make_unique<FakePortal>();
        // The object is registered before the name is claimed, so whoever finds the name also
        // finds something that answers. Claiming fails if another process already owns the name.
        QVERIFY(portalBus->registerVirtualObject(u"/org/freedesktop/portal/desktop"_s, portal.get()));
        QVERIFY(portalBus->registerService(portalName));
    }

    void cleanupTestCase()
    {
        if (portalBus) {
            portalBus->unregisterService(portalName);
            portalBus->unregisterObject(u"/org/freedesktop/portal/desktop"_s);
            QDBusConnection::disconnectFromBus(u"fake-portal"_s);
        }
    }

    void portalRoad_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("picked");
        const int one = int(FileChooserRequest::Mode::OpenFile);
        const int many = int(FileChooserRequest::Mode::OpenFiles);
        const int save = int(FileChooserRequest::Mode::SaveFile);
        QTest::newRow("open one") << one << "picked" << "OpenFile" << QStringList{"/home/me/IMG_0412.JPG"};
        QTest::newRow("open several") << many << "picked" << "OpenFile"
                                      << QStringList{"/home/me/a.pdf", "/home/me/SCAN.PDF"};
        QTest::newRow("save") << save << "picked" << "SaveFile" << QStringList{"/home/me/Summary.txt"};
        // Cancelling is a normal answer with no files, unlike the two rows after it, which must
        // reach the failure callback.
        QTest::newRow("cancelled") << one << "cancelled" << "OpenFile" << QStringList{};
        QTest::newRow("portal failed") << one << "failed" << "OpenFile" << QStringList();
        QTest::newRow("no file chooser behind the portal") << save << "error" << "SaveFile" << QStringList();
    }

    void portalRoad()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(QString, method);
        QFETCH(QStringList, picked);
        if (!portal)
            QSKIP("no session bus (run under scripts/with-test-services)");
        const bool fails = answer == "failed"_L1 || answer == "error"_L1;
        QVERIFY(FileChooserPortal::available());
        // One fake serves all rows, so what the previous row left in it is cleared; the count of
        // calls below depends on this.
        portal->calls.clear();
        portal->answer = answer;
        portal->uris.clear();
        for (const QString &path : picked)
            portal->uris << QUrl::fromLocalFile(path).toString();

        FileChooserRequest request;
        request.mode = FileChooserRequest::Mode(mode);
        request.title = u"Add file"_s;
        request.acceptLabel = u"Add"_s;
        request.nameFilters = {u"Documents (*.pdf *.jpg)"_s};
        request.folder = u"/home/me/Pictures"_s;
        // Set in every mode, although the request may pass it on just when saving; the check of
        // current_name relies on this.
        request.suggestedName = u"Summary.txt"_s;
        std::optional<QStringList> chosen;
        bool failed = false;
        FileChooserPortal::open(
            request,
            [&chosen](QList<QUrl> urls) {
                QStringList paths;
                for (const QUrl &url : urls)
                    paths << url.toLocalFile();
                chosen = paths;
            },
            [&failed] { failed = true; });
        // Either callback ends the wait. Both write to locals of this function, which stay alive
        // while the event loop runs here.
        QTRY_VERIFY(chosen || failed);
        QCOMPARE(failed, fails);
        // After the wait, a request that did not fail must have set chosen, so reading it is valid
        // here.
        if (!fails)
            QCOMPARE(*chosen, picked);

        // What the portal was asked.
        QCOMPARE(portal->calls.size(), 1);
        const QDBusMessage call = portal->calls.first();
        QCOMPARE(call.member(), method);
        QCOMPARE(call.arguments().value(1).toString(), u"Add file"_s);
        const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().value(2));
        QCOMPARE(options.value(u"accept_label"_s).toString(), u"Add"_s);
        QCOMPARE(options.value(u"multiple"_s).toBool(), mode == int(FileChooserRequest::Mode::OpenFiles));
        // The portal takes the folder as bytes with a closing NUL: 17 characters and the NUL make
        // 18. The length is given because QByteArray would otherwise stop at the NUL.
        QCOMPARE(options.value(u"current_folder"_s).toByteArray(), QByteArray("/home/me/Pictures\0", 18));
        QCOMPARE(options.contains(u"current_name"_s), mode == int(FileChooserRequest::Mode::SaveFile));
        const auto filters = qdbus_cast<QList<FileChooserPortal::Filter>>(options.value(u"filters"_s));
        // Type 0 marks a glob pattern in the portal's filter format. The request listed lower-case
        // patterns alone, so open() itself adds the upper-case ones.
        const QList<std::pair<uint, QString>> rules{{0u, u"*.pdf"_s}, {0u, u"*.PDF"_s}, {0u, u"*.jpg"_s}, {0u, u"*.JPG"_s}};
        QCOMPARE(filters, (QList<FileChooserPortal::Filter>{{u"Documents"_s, rules}}));
    }
};

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
