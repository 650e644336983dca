// The renderer choice against a device folder made for each case: the caller's own choice, Mesa
// told to render in software, a GPU render node or the NVIDIA device, none.
#include "platform/SceneGraph.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using SceneGraph::Renderer;

// Table-driven: Qt Test runs choose() once for each row that choose_data() adds, so a new case
// needs only a new row.
class TestSceneGraph : public QObject
{
    Q_OBJECT

private slots:
    void choose_data()
    {
        QTest::addColumn<QStringList>("devices");       // files under the device folder
        QTest::addColumn<QStringList>("environment");   // NAME=value
        QTest::addColumn<int>("expected");

        // Held as int to match the "expected" column; choose() casts its result the same way
        // before comparing.
        const int gl = int(Renderer::OpenGL);
        const int sw = int(Renderer::Software);
        const QStringList gpu{QStringLiteral("dri/card0"), QStringLiteral("dri/renderD128")};
        QTest::newRow("a render node") << gpu << QStringList() << gl;
        QTest::newRow("a second GPU's render node") << QStringList{"dri/renderD129"} << QStringList() << gl;
        QTest::newRow("no device at all") << QStringList() << QStringList() << sw;
        // Differs from the first row only in lacking dri/renderD128, so a card node alone must not
        // lead to OpenGL.
        QTest::newRow("a display device without rendering (a virtual machine's)")
            << QStringList{"dri/card0"} << QStringList() << sw;
        // These names sit directly in the device folder, not under dri/.
        QTest::newRow("the NVIDIA device without render nodes") << QStringList{"nvidia0", "nvidiactl"} << QStringList() << gl;
        QTest::newRow("Mesa told to render in software") << gpu << QStringList{"LIBGL_ALWAYS_SOFTWARE=1"} << sw;
        QTest::newRow("... in its other words") << gpu << QStringList{"LIBGL_ALWAYS_SOFTWARE=Yes"} << sw;
        QTest::newRow("... and told not to") << gpu << QStringList{"LIBGL_ALWAYS_SOFTWARE=0"} << gl;
        QTest::newRow("llvmpipe named") << gpu << QStringList{"GALLIUM_DRIVER=llvmpipe"} << sw;
        QTest::newRow("a hardware gallium driver named") << gpu << QStringList{"GALLIUM_DRIVER=radeonsi"} << gl;
        QTest::newRow("the caller asks for software") << gpu << QStringList{"QT_QUICK_BACKEND=software"} << sw;
        QTest::newRow("... by the older name") << gpu << QStringList{"QMLSCENE_DEVICE=software"} << sw;
        // With an empty device folder and no variables the answer is Software, so OpenGL here can
        // come only from the variable.
        QTest::newRow("the caller asks for another backend without a GPU")
            << QStringList() << QStringList{"QT_QUICK_BACKEND=rhi"} << gl;
        QTest::newRow("the caller names a graphics API without a GPU")
            << QStringList() << QStringList{"QSG_RHI_BACKEND=opengl"} << gl;
        // LIBGL_ALWAYS_SOFTWARE=1 alone turns this same GPU case to Software, so the row fails if
        // the two checks swap order.
        QTest::newRow("the caller's choice before Mesa's")
            << gpu << QStringList{"QT_QUICK_BACKEND=rhi", "LIBGL_ALWAYS_SOFTWARE=1"} << gl;
    }

    void choose()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, environment);
        QFETCH(int, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The devices are empty regular files, so only their names and presence can matter.
        // Opening a file does not create its parents, hence mkpath for names such as dri/card0.
        for (const QString &device : devices) {
            const QString path = folder.filePath(device);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Split at the first '=' only: "GALLIUM_DRIVER=llvmpipe" gives GALLIUM_DRIVER and
        // llvmpipe, and any later '=' stays in the value.
        QHash<QByteArray, QByteArray> variables;
        for (const QString &v : environment)
            variables.insert(v.section('=', 0, 0).toUtf8(), v.section('=', 1).toUtf8());

        // The lookup reads the row's variables instead of the process environment, so the machine
        // running the test does not affect it through this function. An unset name gives an empty
        // array. The lambda holds a reference, so variables must outlive probe.
        const SceneGraph::Probe probe{[&variables](const char *name) { return variables.value(name); }, folder.path()};
        QCOMPARE(int(SceneGraph::choose(probe)), expected);
    }
};

QTEST_GUILESS_MAIN(TestSceneGraph)
#include "tst_scenegraph.moc"
