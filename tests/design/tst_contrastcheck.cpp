// The screens harness's contrast measure: black on black and pale on pale are faults, readable
// words (small, large, smoothed) are not, and what a dimming covers is left out.

#include "ScreenHarness.h"

#include <QtTest>

// Loads one inline QML scene into the harness, grabs the window and passes that image to the
// contrast measure, then checks the returned fault lines by the text they quote. The scene mixes
// texts that must be reported with ones that must not, so both misses and false alarms fail the
// test.
class TestContrastCheck : public QObject
{
    Q_OBJECT

private slots:
    void findsFaintTextsOnly()
    {
        ScreenHarness screens(QStringLiteral("design"));
        // By the WCAG formula #4a4a4a on black is about 2.4:1 and #6e6e6e about 4.1:1, so the
        // larger grey needs its 22 px to pass. The translucent rectangle comes after the text it
        // dims because later siblings paint on top.
        QVERIFY(screens.loadQml(R"(
import QtQuick
Rectangle {
    color: "black"
    Column {
        x: 10; y: 10; spacing: 8
        Text { text: "Black on black"; color: "black"; font.pixelSize: 14 }
        Text { text: "Readable small"; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 12 }
        Text { text: "Grey but large"; color: "#6e6e6e"; font.pixelSize: 22 }
        Text { text: "Grey and small"; color: "#4a4a4a"; font.pixelSize: 13 }
        Rectangle {
            width: 200; height: 30; color: "#f0f0e8"
            Text { x: 6; y: 6; text: "Pale on pale"; color: "#e0e0d8"; font.pixelSize: 14 }
        }
        Text { text: "Hidden"; visible: false; color: "black" }
        Text { text: "Clear"; opacity: 0; color: "black" }
    }
    // Under a dimming: not meant to be read.
    Text { x: 10; y: 260; text: "Under the dimming"; color: "#202020"; font.pixelSize: 14 }
    Rectangle { x: 0; y: 250; width: 400; height: 50; color: Qt.rgba(0, 0, 0, 0.6) }
}
)", {}, {400, 300}));
        const QStringList faults = screens.lowContrastTexts(screens.grab());
        const auto flagged = [&faults](const QString &text) {
            // The closing quote makes the whole text match, not just its beginning.
            return std::any_of(faults.begin(), faults.end(),
                               [&text](const QString &f) { return f.startsWith(QLatin1Char('"') + text + QLatin1Char('"')); });
        };
        QVERIFY2(flagged(QStringLiteral("Black on black")), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(flagged(QStringLiteral("Pale on pale")), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(flagged(QStringLiteral("Grey and small")), qPrintable(faults.join(QLatin1Char('\n'))));
        // Five of the eight texts must stay unreported, the invisible and fully transparent ones
        // included.
        QCOMPARE(faults.size(), 3);
        QVERIFY2(screens.reset(), "warnings while showing the scene");
    }
};

// Supplies the application object that a window needs.
QTEST_MAIN(TestContrastCheck)
#include "tst_contrastcheck.moc"
