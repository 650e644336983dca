// A received file opens itself, or only its folder when the caller found it could run.
#include "platform/ReceivedFileOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Swaps the step that would hand a URL to the desktop for a lambda that collects it, then compares
// the list with what open() was asked for. The file cases share one temporary directory.
class TestReceivedFileOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Runs after each case, failed ones too. The handlers hold a reference to a list local to the
    // case, so none may outlive it.
    void cleanup() { ReceivedFileOpener::setHandler({}); }

    void opensFileOrFolder()
    {
        const QString path = dir.filePath("Deck v2.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();

        QList<QUrl> opened;
        ReceivedFileOpener::setHandler([&opened](const QUrl &url) { opened.append(url); });
        QVERIFY(ReceivedFileOpener::open(path, false));
        QVERIFY(ReceivedFileOpener::open(path, true));
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.path())}));
    }

    void missingFileOpensNothing()
    {
        QList<QUrl> opened;
        ReceivedFileOpener::setHandler([&opened](const QUrl &url) { opened.append(url); });
        // This name was never created in the directory.
        QVERIFY(!ReceivedFileOpener::open(dir.filePath("gone.pdf"), false));
        QVERIFY(opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReceivedFileOpener)
#include "tst_receivedfileopener.moc"
