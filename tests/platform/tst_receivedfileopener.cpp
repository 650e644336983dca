// A file a teammate sent opens in its application, unless it could run: then its folder opens.
#include "platform/ReceivedFileOpener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReceivedFileOpener : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes, QFile::Permissions permissions)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

private slots:
    void cleanup() { ReceivedFileOpener::setHandler({}); }

    void target_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("runs");
        const QByteArray pdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
        QTest::newRow("pdf") << "Deck v2.pdf" << pdf << false << false;
        QTest::newRow("text") << "notes.txt" << QByteArray("plain notes\n") << false << false;
        QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false << false;
        QTest::newRow("shell script by name") << "setup.sh" << QByteArray("echo hi\n") << false << true;
        QTest::newRow("script by content") << "readme" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << true;
        QTest::newRow("launcher") << "Deck.desktop"
                                  << QByteArray("[Desktop Entry]\nType=Application\nExec=sh -c true\n") << false
                                  << true;
        QTest::newRow("elf") << "tool" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) << false << true;
        QTest::newRow("python") << "fix.py" << QByteArray("print(1)\n") << false << true;
        QTest::newRow("windows program") << "setup.exe" << QByteArray("MZ\x90\0", 4) << false << true;
        QTest::newRow("execute bit on a text") << "plan.txt" << QByteArray("plain\n") << true << true;
    }
    void target()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, executable);
        QFETCH(bool, runs);
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        const QString path = write(name, bytes, permissions);
        QVERIFY(!path.isEmpty());
        QCOMPARE(ReceivedFileOpener::couldRun(path), runs);

        QList<QUrl> opened;
        ReceivedFileOpener::setHandler([&opened](const QUrl &url) { opened.append(url); });
        QVERIFY(ReceivedFileOpener::open(path));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), runs ? QUrl::fromLocalFile(dir.path()) : QUrl::fromLocalFile(path));
    }

    void missingFileOpensNothing()
    {
        QList<QUrl> opened;
        ReceivedFileOpener::setHandler([&opened](const QUrl &url) { opened.append(url); });
        QVERIFY(!ReceivedFileOpener::open(dir.filePath("gone.pdf")));
        QVERIFY(opened.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReceivedFileOpener)
#include "tst_receivedfileopener.moc"
