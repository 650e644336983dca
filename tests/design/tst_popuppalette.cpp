// The menus and alerts of the design system follow a change of appearance while they are shown.
// Qt 6.4 hands the parts of a style's popup (an entry's words, a dialog's title and button row)
// the palette of the moment they were made, so a dialog opened in light stayed light on the
// black page after the desktop turned dark. PNGs go to <build>/screenshots/design-popups*.png.

#include "ScreenHarness.h"
#include "design/TovrinColor.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtTest>

namespace {

const QByteArray scene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

Rectangle {
    width: 640
    height: 380
    color: TovrinColor.background
    property bool tipShown: false
    // What the shared tooltip of `ToolTip.text` draws with, read once it shows (reading it
    // makes it).
    readonly property color tipFace: tipShown ? tipOwner.ToolTip.toolTip.background.color : "transparent"
    readonly property color tipWords: tipShown ? tipOwner.ToolTip.toolTip.contentItem.color : "transparent"
    AbstractButton {
        id: tipOwner
        x: 520
        y: 320
        width: 80
        height: 30
        ToolTip.text: "Close"
        ToolTip.visible: tipShown
    }
    MacMenu {
        objectName: "menu"
        x: 16
        y: 16
        visible: true
        MacMenuItem { objectName: "copyEntry"; text: "Copy" }
        MacMenuSeparator {}
        MacMenuItem { objectName: "deleteEntry"; text: "Delete"; destructive: true }
    }
    MacDialog {
        objectName: "dialog"
        title: "Delete this recording?"
        anchors.centerIn: undefined
        x: 280
        y: 40
        width: 320
        visible: true
        // Not dimming the menu beside it: both are read in the pictures.
        modal: false
        closePolicy: Popup.NoAutoClose
        contentItem: Text {
            text: "It is deleted from this computer."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: TovrinColor.text
        }
        footer: MacDialogButtons {
            objectName: "buttons"
            MacButtonStyle { kind: "secondary"; text: "Cancel" }
            MacButtonStyle { kind: "destructive"; text: "Delete" }
        }
    }
}
)";

double luminance(QColor c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

} // namespace

class TestPopupPalette : public QObject
{
    Q_OBJECT
    ScreenHarness screens{QStringLiteral("design")};

    QQuickItem *shown(const char *name) const
    {
        QQuickItem *item = screens.find(QString::fromLatin1(name));
        return item && item->isVisible() ? item : nullptr;
    }
    // The colour an entry's words are drawn in.
    static QColor wordsOf(QQuickItem *entry)
    {
        auto *label = entry->property("contentItem").value<QQuickItem *>();
        return label ? label->property("color").value<QColor>() : QColor();
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        settleSceneGraphBackend();
    }
    void cleanup()
    {
        TovrinColor::shared().setDark(false);
        QVERIFY(screens.reset());
    }

    // Made light, then the appearance turns dark and back while both are open: the entries'
    // words, the dialog's face and its button row take each appearance's colours, and every
    // text reads against what lies behind it (the harness's check of the dark picture).
    void menuAndDialogFollowTheAppearance()
    {
        QVERIFY(screens.loadQml(scene));
        QTRY_VERIFY(shown("copyEntry") && shown("dialog") && shown("buttons"));
        QQuickItem *copy = shown("copyEntry");
        QQuickItem *remove = shown("deleteEntry");
        QQuickItem *buttons = shown("buttons");
        // A point of the button row left of its buttons: the dialog's own face shows there.
        const QPoint rowFace = buttons->mapToScene(QPointF(8, buttons->height() / 2)).toPoint();
        const qreal ratio = screens.window()->devicePixelRatio();

        for (const bool dark : {true, false, true}) {
            TovrinColor::shared().setDark(dark);
            const QColor text = TovrinColor::resolve(TovrinColor::Text, dark);
            QTRY_COMPARE(wordsOf(copy), text);
            QCOMPARE(wordsOf(remove), TovrinColor::resolve(TovrinColor::SystemRed, dark));
            const QImage picture = screens.grab();
            const QColor face = picture.pixelColor(rowFace * ratio);
            const QColor page = TovrinColor::resolve(TovrinColor::Background, dark);
            QVERIFY2(std::abs(luminance(face) - luminance(page)) < 0.05,
                     qPrintable(QStringLiteral("the button row reads %1 on the %2 page")
                                    .arg(face.name(), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            // Read in the dark picture, as the harness does (the red of a destructive entry is
            // the system's, pale on the light page).
            if (dark)
                QVERIFY2(screens.lowContrastTexts(picture).isEmpty(),
                         qPrintable(screens.lowContrastTexts(picture).join(QStringLiteral("; "))));
        }
        TovrinColor::shared().setDark(false);
        QVERIFY(screens.screenshot(QStringLiteral("popups")));
    }

    // A `ToolTip.text` shows in the app's tooltip, which follows the appearance, where the
    // style's own stays light.
    void attachedToolTipFollowsTheAppearance()
    {
        QVERIFY(screens.loadQml(scene));
        QObject *root = screens.rootObject();
        // As in the window, the first tooltip shows after the screen is made.
        QCoreApplication::processEvents();
        root->setProperty("tipShown", true);
        for (const bool dark : {false, true, false}) {
            TovrinColor::shared().setDark(dark);
            QTRY_COMPARE(root->property("tipFace").value<QColor>(), TovrinColor::resolve(TovrinColor::CardRaised, dark));
            QCOMPARE(root->property("tipWords").value<QColor>(), TovrinColor::resolve(TovrinColor::Text, dark));
        }
    }

    // The palette's first use puts the app's tooltip in place on the next turn of the event
    // loop, unless the engine's owner holds it back (the window, until its first screen shows)
    // and puts it in place itself.
    void heldToolTipWaitsForItsOwner()
    {
        for (const bool held : {false, true}) {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            if (held)
                TovrinColor::holdAppsToolTip(&engine);
            QQmlComponent component(&engine);
            component.setData("import QtQuick\nimport Tovrin.Design\nItem { property color face: TovrinColor.background }", QUrl());
            const std::unique_ptr<QObject> item(component.create());
            QVERIFY2(item, qPrintable(component.errorString()));
            QCoreApplication::processEvents();
            QCOMPARE(engine.property("_q_QQuickToolTip").isValid(), !held);
            TovrinColor::useTheAppsToolTip(&engine);
            const QObject *tip = engine.property("_q_QQuickToolTip").value<QObject *>();
            QVERIFY(tip);
            QVERIFY2(QByteArray(tip->metaObject()->className()).startsWith("MacToolTip"), tip->metaObject()->className());
        }
    }
};

QTEST_MAIN(TestPopupPalette)
#include "tst_popuppalette.moc"
