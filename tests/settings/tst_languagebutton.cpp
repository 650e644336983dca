// The content-language controls: the menu's rows, mark and hover; the globe button's taps,
// choices and delayed close over an account store; the click's sound data.
#include "account/AccountStore.h"
#include "account/AccountProfileSync.h"
#include "design/TovrinClick.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"
#include "account/MacContentLanguageMenuModel.h"
#include "settings/MacLanguageButtonModel.h"

#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

QString marked(const MacContentLanguageMenuModel &menu)
{
    QStringList out;
    for (const auto &row : menu.rows())
        if (row.isCurrent)
            out << row.label;
    return out.join(',');
}

qint16 sampleAt(const QByteArray &wave, int i)
{
    return qFromLittleEndian<qint16>(wave.constData() + 44 + 2 * i);
}

// An account store with no service behind it: its preferences change and persist locally.
struct LocalAccount
{
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    MemorySecretStore secrets;
    ManualClock clock;
    BundleInfo bundle{dir.filePath(QStringLiteral("none.ini")), QProcessEnvironment()};
    std::unique_ptr<AccountStore> store;
    LocalAccount()
    {
        AccountStoreDependencies deps;
        deps.bundle = &bundle;
        deps.secrets = &secrets;
        deps.clock = &clock;
        deps.defaults = &defaults;
        store = std::make_unique<AccountStore>(deps);
    }
};

} // namespace

class TestLanguageButton : public QObject
{
    Q_OBJECT
private slots:
    void menuRows()
    {
        MacContentLanguageMenuModel menu;
        const auto rows = menu.rows();
        QCOMPARE(rows.size(), 14);
        QCOMPARE(rows.at(0).label, QStringLiteral("Same as the recording"));
        QCOMPARE(rows.at(1).label, QStringLiteral("English"));
        QCOMPARE(rows.last().code, QStringLiteral("pt"));
        // No English name beside the first two rows; every other row has one.
        QVERIFY(rows.at(0).name.isEmpty() && rows.at(1).name.isEmpty());
        for (int i = 2; i < rows.size(); ++i)
            QVERIFY(!rows.at(i).name.isEmpty());
        // The divider follows the row of the empty code only.
        auto *model = menu.rowsModel();
        const int divider = model->roleNames().key("dividerAfter");
        QVERIFY(model->index(0).data(divider).toBool());
        QVERIFY(!model->index(1).data(divider).toBool());
    }

    void menuMark_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("marked");
        QTest::newRow("empty: the recording's language") << "" << "Same as the recording";
        QTest::newRow("a code") << "ja" << QString::fromUtf8("日本語");
        QTest::newRow("other letter case: none") << "DE" << "";
        QTest::newRow("unknown: none") << "xx" << "";
    }
    void menuMark()
    {
        QFETCH(QString, current);
        QFETCH(QString, marked);
        MacContentLanguageMenuModel menu;
        menu.setCurrent(current);
        QCOMPARE(::marked(menu), marked);
    }

    // Moving quickly from one row to the next keeps the second highlighted; a choice only
    // reports its code.
    void menuHoverAndPick()
    {
        MacContentLanguageMenuModel menu;
        menu.enter("de");
        menu.enter("fr");
        menu.leave("de");
        QCOMPARE(menu.hovered(), QStringLiteral("fr"));
        QVERIFY(menu.rows().at(3).isHovered);
        menu.leave("fr");
        QCOMPARE(menu.hovered(), QString());
        menu.enter("");
        QCOMPARE(menu.hovered(), QString());
        QSignalSpy picked(&menu, &MacContentLanguageMenuModel::picked);
        menu.pick("it");
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().toString(), QStringLiteral("it"));
        QCOMPARE(menu.current(), QString());
    }

    // A tap clicks, then flips the menu; a choice clicks, stores the language at once and
    // closes the menu shortly after, also for the language already in force.
    void buttonTapsAndChoices()
    {
        int clicks = 0;
        QString stored = QStringLiteral("en");
        QStringList set;
        MacLanguageButtonModel button({[&] { return stored; },
                                       [&](const QString &code) {
                                           set << code;
                                           stored = code;
                                       },
                                       [&] { ++clicks; }});
        QCOMPARE(button.current(), QStringLiteral("en"));
        QVERIFY(!button.isOpen());
        button.tap();
        QVERIFY(button.isOpen());
        button.tap();
        QVERIFY(!button.isOpen());
        QCOMPARE(clicks, 2);

        button.tap();
        QSignalSpy changed(&button, &MacLanguageButtonModel::currentChanged);
        QSignalSpy opened(&button, &MacLanguageButtonModel::isOpenChanged);
        button.pick("de");
        QCOMPARE(clicks, 4);
        QCOMPARE(set, QStringList{"de"});
        QCOMPARE(changed.size(), 1);
        QVERIFY(button.isOpen()); // still open until the delay ends
        QVERIFY(opened.wait(hangGuardMs));
        QVERIFY(!button.isOpen());

        button.tap();
        button.pick("de");
        QCOMPARE(set, (QStringList{"de", "de"}));
        QCOMPARE(clicks, 6);
        QVERIFY(opened.wait(hangGuardMs));
        QVERIFY(!button.isOpen());

        // Closing by hand (a tap) before the delay: the delayed close does not reopen or
        // close anything later.
        button.tap();
        button.pick("fr");
        button.tap();
        QVERIFY(!button.isOpen());
        button.tap();
        QVERIFY(button.isOpen());
    }

    // Over an account store: the choice is normalised and kept by the store, and the button
    // follows the store.
    void buttonOverTheAccountStore()
    {
        LocalAccount account;
        int clicks = 0;
        TovrinClick::setPlayer([&] { ++clicks; });
        MacLanguageButtonModel button;
        button.setAccount(account.store.get());
        QCOMPARE(button.current(), QString());
        button.pick(QStringLiteral("  DE\n"));
        QCOMPARE(account.store->preferences().contentLanguage, QStringLiteral("de"));
        QCOMPARE(button.current(), QStringLiteral("de"));
        button.pick(QStringLiteral("klingon"));
        QCOMPARE(button.current(), QString());
        account.store->profileSync().setContentLanguage(QStringLiteral("ko"));
        QCOMPARE(button.current(), QStringLiteral("ko"));
        QCOMPARE(clicks, 2);
        TovrinClick::setPlayer({});
    }

    void clickData()
    {
        const QByteArray wave = TovrinClick::waveData();
        QCOMPARE(wave.size(), 2690);
        QCOMPARE(wave.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 4), 2682u);
        QCOMPARE(wave.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 16), 16u);
        QCOMPARE(qFromLittleEndian<quint16>(wave.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(wave.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 24), 44100u);
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 28), 88200u);
        QCOMPARE(qFromLittleEndian<quint16>(wave.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(wave.constData() + 34), quint16(16));
        QCOMPARE(wave.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wave.constData() + 40), 2646u);
        QCOMPARE((QList<qint16>{sampleAt(wave, 0), sampleAt(wave, 1), sampleAt(wave, 2), sampleAt(wave, 3),
                                sampleAt(wave, 4)}),
                 (QList<qint16>{0, 1385, 2698, 3879, 4877}));
        QCOMPARE(sampleAt(wave, 1322), qint16(-15));
        qint16 largest = 0;
        int at = -1;
        for (int i = 0; i < 1323; ++i)
            if (sampleAt(wave, i) > largest) {
                largest = sampleAt(wave, i);
                at = i;
            }
        QCOMPARE(largest, qint16(6381));
        QCOMPARE(at, 7);
    }
};

QTEST_GUILESS_MAIN(TestLanguageButton)
#include "tst_languagebutton.moc"
