// The fonts a first screen set up, kept from one start to the next: what is noted, how the list
// file is read and rewritten, and what a damaged file gives.
#include "design/FirstScreenFonts.h"
#include "design/TovrinFont.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using FirstScreenFonts::Font;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

class TestFirstScreenFonts : public QObject
{
    Q_OBJECT

private slots:
    void notesTheTypeScaleWhileNoting()
    {
        TovrinFont::font(11, QFont::Normal); // before noting: not kept
        FirstScreenFonts::startNoting();
        TovrinFont::font(13.5, QFont::Normal);
        TovrinFont::font(28, QFont::DemiBold);
        TovrinFont::font(13.5, QFont::Normal);
        // Setting fonts up is not the screen asking for them.
        FirstScreenFonts::setUp({{40, QFont::Bold}});
        TovrinFont::font(12, QFont::Medium);
        const QList<Font> noted = FirstScreenFonts::stopNoting();
        QCOMPARE(noted, (QList<Font>{{13.5, QFont::Normal}, {28, QFont::DemiBold}, {12, QFont::Medium}}));
        TovrinFont::font(17, QFont::Normal);
        QVERIFY(FirstScreenFonts::stopNoting().isEmpty());
    }

    void keepsEachScreensFontsAndRewritesOnlyOnChange()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cache/first-screen-fonts")); // folder made on write
        QVERIFY(FirstScreenFonts::read(file, QStringLiteral("home")).isEmpty());

        const QList<Font> home{{12.5, 400}, {17, 600}};
        const QList<Font> signIn{{14, 400}, {28, 600}};
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), home));
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("signIn"), signIn));
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("home")), home);
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("signIn")), signIn);

        const ino_t before = inodeOf(file);
        QVERIFY(before != 0);
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), home));
        QCOMPARE(inodeOf(file), before);

        // A changed screen replaces its own lines only.
        const QList<Font> homeNow{{13, 600}};
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), homeNow));
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("home")), homeNow);
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("signIn")), signIn);

        // No screen (a window that never drew its content) writes nothing.
        QVERIFY(!FirstScreenFonts::write(file, QString(), homeNow));
        QVERIFY(!FirstScreenFonts::write(file, QStringLiteral("two words"), homeNow));
    }

    void damagedFileGivesOnlyWhatReadsAsAFont()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("first-screen-fonts"));
        QVERIFY(writeText(file, "home 14 400\n"
                                "home fourteen 400\n"
                                "home 14\n"
                                "home 14 400 extra\n"
                                "home 9999 400\n"
                                "home 14 0\n"
                                "home 14 400\n" // twice
                                "\xff\xfe garbage\n"
                                "home 15.5 600"));
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("home")), (QList<Font>{{14, 400}, {15.5, 600}}));

        // A file grown past any screen's list is not read at all.
        QVERIFY(writeText(file, QByteArray("home 14 400\n").repeated(4000)));
        QVERIFY(FirstScreenFonts::read(file, QStringLiteral("home")).isEmpty());
    }
};

QTEST_MAIN(TestFirstScreenFonts)
#include "tst_firstscreenfonts.moc"
