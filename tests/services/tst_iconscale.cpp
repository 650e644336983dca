// Every icon of the design system, and the glyphs the shared views draw themselves (the
// notification bell), drawn at the screen's scale: run at 1x, 1.5x and 2x (QT_SCALE_FACTOR, see
// extra.cmake), each icon's cell must hold drawn pixels, not the empty page.
#include "ScreenHarness.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// The pixels of the item's cell that differ from the page behind it.
int drawnPixels(const QImage &shot, QQuickItem *item)
{
    const qreal scale = qreal(shot.width()) / item->window()->width();
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect cell = QRectF(scene.topLeft() * scale, scene.size() * scale).toAlignedRect() & shot.rect();
    const QRgb page = shot.pixel(0, 0);
    int drawn = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shot.pixel(x, y) != page)
                ++drawn;
    return drawn;
}

} // namespace

class TestIconScale : public QObject
{
    Q_OBJECT
    ScreenHarness m_screens{QStringLiteral("design")};

private slots:
    void everyIconIsDrawn()
    {
        QStringList names;
        for (const QString &file : QDir(QStringLiteral(":/Tovrin/Design/icons")).entryList({QStringLiteral("*.svg")}))
            names << file.chopped(4);
        QVERIFY(names.size() > 50);

        QVERIFY(m_screens.loadQml("import QtQuick\nimport Tovrin.Design\nimport Tovrin.Services\n"
                                  "Rectangle {\n"
                                  "  required property var names\n"
                                  "  width: 560; height: 360; color: TovrinColor.background\n"
                                  "  Grid {\n"
                                  "    x: 8; y: 8; columns: 16; spacing: 10\n"
                                  "    Repeater {\n"
                                  "      model: names\n"
                                  "      TovrinIcon { objectName: 'icon-' + modelData; name: modelData; width: 16; height: 16 }\n"
                                  "    }\n"
                                  "    MacNotificationBell { objectName: 'bell'; inbox: null }\n"
                                  "  }\n"
                                  "}\n",
                                  {{QStringLiteral("names"), names}}));
        const qreal scale = m_screens.window()->devicePixelRatio();
        QCOMPARE(scale, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
        const QImage shot = m_screens.grab();
        QCOMPARE(qreal(shot.width()), std::round(m_screens.window()->width() * scale));
        QVERIFY(m_screens.screenshot(QStringLiteral("icons-%1x").arg(scale)));

        QStringList empty;
        for (const QString &name : std::as_const(names)) {
            QQuickItem *icon = m_screens.find(QStringLiteral("icon-") + name);
            QVERIFY2(icon, qPrintable(name));
            // A quarter of the smallest glyph's pixels at least (a dot, a minus sign).
            if (drawnPixels(shot, icon) < 6 * scale * scale)
                empty << name;
        }
        // The bell's glyph, without its unread dot (nothing is unread here).
        QQuickItem *bell = m_screens.find(QStringLiteral("bellButton"));
        QVERIFY(bell);
        QVERIFY(!m_screens.isShown(QStringLiteral("unreadDot")));
        if (drawnPixels(shot, bell) < 20 * scale * scale)
            empty << QStringLiteral("notification bell");
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("not drawn at %1x: ").arg(scale) + empty.join(u", ")));
        QVERIFY2(m_screens.reset(), "warnings while showing the icons (listed above)");
    }

    // A picture drawn from its SVG in its own colours, by "qrc:" address or by resource path.
    void pictureIsDrawnFromItsSource()
    {
        QVERIFY(m_screens.loadQml("import QtQuick\nimport Tovrin.Design\n"
                                  "Rectangle {\n"
                                  "  width: 200; height: 60; color: TovrinColor.background\n"
                                  "  Row {\n"
                                  "    x: 8; y: 8; spacing: 8\n"
                                  "    TovrinPicture { objectName: 'byAddress'; source: 'qrc:/Tovrin/Design/icons/mic.svg'; width: 40; height: 40 }\n"
                                  "    TovrinPicture { objectName: 'byPath'; source: ':/Tovrin/Design/icons/mic.svg'; width: 40; height: 40 }\n"
                                  "  }\n"
                                  "}\n"));
        const QImage shot = m_screens.grab();
        const qreal scale = m_screens.window()->devicePixelRatio();
        for (const char *name : {"byAddress", "byPath"}) {
            QQuickItem *picture = m_screens.find(QString::fromLatin1(name));
            QVERIFY2(picture && drawnPixels(shot, picture) > 40 * scale * scale, name);
        }
        QVERIFY2(m_screens.reset(), "warnings while showing the pictures (listed above)");
    }
};

QTEST_MAIN(TestIconScale)
#include "tst_iconscale.moc"
