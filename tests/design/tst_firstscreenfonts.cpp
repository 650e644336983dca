// The fonts a first screen lays its texts out in, kept from one start to the next: which fonts
// a screen's items give, how the list file is read and rewritten, and what a damaged file gives.
#include "design/FirstScreenFonts.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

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

using FirstScreenFonts::Font;

QStringList described(const QList<Font> &fonts)
{
    QStringList out;
    for (const Font &font : fonts) {
        const QFont &f = font.font;
        out.append(QStringLiteral("%1px %2pt %3%4 [%5]").arg(f.pixelSize()).arg(f.pointSizeF()).arg(f.weight())
                       .arg(f.styleStrategy() & QFont::NoAntialias ? QStringLiteral(" aliased") : QString(), font.characters));
    }
    return out;
}

Font pixels(int size, QFont::Weight weight, const QString &characters = {})
{
    QFont f;
    f.setPixelSize(size);
    f.setWeight(weight);
    return {f, characters};
}

} // namespace

class TestFirstScreenFonts : public QObject
{
    Q_OBJECT

private slots:
    void aScreensTextItemsGiveTheirFontsOnce()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
    Text { font.pixelSize: 14; text: "cab" }
    Text { font.pixelSize: 14; text: "a b\tc\u00e9\ud83d\ude00" }
    Item {
        Text { font.pixelSize: 28; font.weight: Font.DemiBold; visible: false; text: "hidden" }
        TextInput { font.pointSize: 10.3; text: "field" }
    }
    TextEdit { font.pixelSize: 13; text: "area" }
    Text { font.pixelSize: 13; antialiasing: false; text: "b" }
    Rectangle { width: 10; height: 10 }
    // Closed: its items are outside the scene and the object tree, laid out all the same.
    Popup { Label { font.pixelSize: 19; text: "tip" } }
    // Too wide at its own size: drawn smaller, at a size its font alone does not tell.
    Text { width: 40; font.pixelSize: 30; fontSizeMode: Text.HorizontalFit; minimumPixelSize: 6; text: "fits" }
    // Room enough: drawn in its own font, half points and all.
    Text { width: 400; font.pointSize: 10.5; fontSizeMode: Text.HorizontalFit; text: "room" }
}
)", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QList<Font> fonts = FirstScreenFonts::fontsOf(root.get());
        QVERIFY(fonts.size() > 1);
        // The font a text item is made with comes with the first text: its first layout sets it up.
        QCOMPARE(described(fonts.mid(0, 1)), described({Font{QFont(), {}}}));
        // Right after its own font: the size the fitted text settled on.
        const qsizetype own = described(fonts).indexOf(QStringLiteral("30px -1pt 400 [fist]"));
        QVERIFY(own > 0 && own + 1 < fonts.size());
        const Font fitted = fonts.takeAt(own + 1);
        QVERIFY2(fitted.font.pixelSize() >= 6 && fitted.font.pixelSize() < 30, qPrintable(described({fitted}).constFirst()));
        QCOMPARE(fitted.characters, QStringLiteral("fist"));
        // Point sizes are laid out to half points; a text that does not antialias lays out so.
        // Characters come once each, in code point order, without control characters.
        QCOMPARE(described(fonts.mid(1)), (QStringList{QString::fromUtf8("14px -1pt 400 [ abc\u00e9\U0001F600]"),
                                                       QStringLiteral("28px -1pt 600 [dehin]"),
                                                       QStringLiteral("-1px 10.5pt 400 [defilmor]"),
                                                       QStringLiteral("13px -1pt 400 [aer]"),
                                                       QStringLiteral("13px -1pt 400 aliased [b]"),
                                                       QStringLiteral("30px -1pt 400 [fist]"),
                                                       QStringLiteral("19px -1pt 400 [ipt]")}));
        QVERIFY(FirstScreenFonts::fontsOf(nullptr).isEmpty());
    }

    void keepsEachScreensFontsAndRewritesOnlyOnChange()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cache/first-screen-fonts")); // folder made on write
        QVERIFY(FirstScreenFonts::read(file, QStringLiteral("home")).isEmpty());

        const QList<Font> home{pixels(12, QFont::Normal, QStringLiteral("Today")), pixels(17, QFont::DemiBold)};
        QFont fractional;
        fractional.setPointSizeF(10.125);
        const QList<Font> signIn{pixels(14, QFont::Normal, QString::fromUtf8("Log in \u00e9")), {fractional, QStringLiteral("x")}};
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), home));
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("signIn"), signIn));
        // Characters are kept as the screen gives them: each once, in order.
        QCOMPARE(described(FirstScreenFonts::read(file, QStringLiteral("home"))),
                 (QStringList{QStringLiteral("12px -1pt 400 [Tadoy]"), QStringLiteral("17px -1pt 600 []")}));
        QCOMPARE(described(FirstScreenFonts::read(file, QStringLiteral("signIn"))),
                 (QStringList{QString::fromUtf8("14px -1pt 400 [ Lgino\u00e9]"), QStringLiteral("-1px 10.125pt 400 [x]")}));
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("signIn")).constLast().font, fractional);

        const ino_t before = inodeOf(file);
        QVERIFY(before != 0);
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), home));
        QCOMPARE(inodeOf(file), before);

        // A changed screen replaces its own lines only.
        const QList<Font> homeNow{pixels(13, QFont::DemiBold, QStringLiteral("Tomorrow"))};
        QVERIFY(FirstScreenFonts::write(file, QStringLiteral("home"), homeNow));
        QCOMPARE(described(FirstScreenFonts::read(file, QStringLiteral("home"))), QStringList{QStringLiteral("13px -1pt 600 [Tmorw]")});
        QCOMPARE(FirstScreenFonts::read(file, QStringLiteral("signIn")).size(), 2);

        // No screen (a window that never drew its content) writes nothing.
        QVERIFY(!FirstScreenFonts::write(file, QString(), homeNow));
        QVERIFY(!FirstScreenFonts::write(file, QStringLiteral("two\tfields"), homeNow));
    }

    void damagedFileGivesOnlyWhatReadsAsAFont()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("first-screen-fonts"));
        const QByteArray good = pixels(14, QFont::Normal).font.toString().toUtf8();
        QVERIFY(writeText(file, "home\t" + good + "\n"
                                "home\tnot a font\n"
                                "home\tSans\n"         // a family alone
                                "home " + good + "\n"  // no tab
                                "\t" + good + "\n"     // no screen
                                "home\t" + pixels(900, QFont::Normal).font.toString().toUtf8() + "\n"
                                "home\t" + good + "\n" // twice
                                "\xff\xfe\tgarbage\n"
                                "home\t" + good + "\tab\tc\n"    // a field too many
                                "signIn\t" + pixels(16, QFont::Bold).font.toString().toUtf8() + "\tba"));
        QCOMPARE(described(FirstScreenFonts::read(file, QStringLiteral("home"))), QStringList{QStringLiteral("14px -1pt 400 []")});
        QCOMPARE(described(FirstScreenFonts::read(file, QStringLiteral("signIn"))), QStringList{QStringLiteral("16px -1pt 700 [ab]")});

        // A file grown past any screen's list is not read at all.
        QVERIFY(writeText(file, ("home\t" + good + "\n").repeated(4000)));
        QVERIFY(FirstScreenFonts::read(file, QStringLiteral("home")).isEmpty());
    }
};

QTEST_MAIN(TestFirstScreenFonts)
#include "tst_firstscreenfonts.moc"
