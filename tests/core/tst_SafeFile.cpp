#include "TestEnv.h"
#include "TestMain.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(SafeFile::ReadResult)

namespace {
constexpr qint64 Limit = 16;
const QString NotOrdinary = QStringLiteral("It is not an ordinary file.");
const QString TooLarge = QStringLiteral("It is larger than the 16 bytes that are read of such a file.");

enum class Setup {
    Regular,
    Nothing,
    NoFolder,
    DanglingLink,
    LinkToRegular,
    Folder,
    Fifo,
    LinkToZero,
    LinkToNull,
    LinkToProcFile
};
} // namespace
Q_DECLARE_METATYPE(Setup)

// The one reader of every data file: only regular files, only up to a limit, never blocking.
class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void read_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<SafeFile::ReadResult>("result");
        QTest::addColumn<QString>("error");
        using R = SafeFile::ReadResult;
        QTest::newRow("empty file") << Setup::Regular << QByteArray() << R::Ok << QString();
        QTest::newRow("at the limit") << Setup::Regular << QByteArray("0123456789abcdef") << R::Ok << QString();
        QTest::newRow("raw bytes") << Setup::Regular << QByteArray("\0\xff\n\r\t", 5) << R::Ok << QString();
        QTest::newRow("one byte over") << Setup::Regular << QByteArray("0123456789abcdefg") << R::Failed << TooLarge;
        QTest::newRow("no file") << Setup::Nothing << QByteArray() << R::Missing << QString();
        QTest::newRow("no folder") << Setup::NoFolder << QByteArray() << R::Missing << QString();
        QTest::newRow("link that leads nowhere")
            << Setup::DanglingLink << QByteArray() << R::Failed << QStringLiteral("No such file or directory");
        QTest::newRow("link to a regular file") << Setup::LinkToRegular << QByteArray("linked") << R::Ok << QString();
        QTest::newRow("folder") << Setup::Folder << QByteArray() << R::Failed
                                << QStringLiteral("It is a folder, not a file.");
        QTest::newRow("FIFO") << Setup::Fifo << QByteArray() << R::Failed << NotOrdinary;
        QTest::newRow("link to /dev/zero") << Setup::LinkToZero << QByteArray() << R::Failed << NotOrdinary;
        QTest::newRow("link to /dev/null") << Setup::LinkToNull << QByteArray() << R::Failed << NotOrdinary;
        // Regular, but its size says 0 while it reads far more: the limit holds while reading.
        QTest::newRow("file that is longer than its size")
            << Setup::LinkToProcFile << QByteArray() << R::Failed << TooLarge;
    }
    void read() {
        QFETCH(Setup, setup);
        QFETCH(QByteArray, content);
        QFETCH(SafeFile::ReadResult, result);
        QFETCH(QString, error);
        TestEnv env;
        QString path = env.home() + QStringLiteral("/file");
        switch (setup) {
        case Setup::Regular:
            TestFiles::writeAll(path, content);
            break;
        case Setup::Nothing:
            break;
        case Setup::NoFolder:
            path = env.home() + QStringLiteral("/missing/file");
            break;
        case Setup::DanglingLink:
            QVERIFY(QFile::link(env.home() + QStringLiteral("/nowhere"), path));
            break;
        case Setup::LinkToRegular:
            TestFiles::writeAll(env.home() + QStringLiteral("/target"), content);
            QVERIFY(QFile::link(env.home() + QStringLiteral("/target"), path));
            break;
        case Setup::Folder:
            TestFiles::place(TestFiles::NotAFile::Folder, path, Limit);
            break;
        case Setup::Fifo:
            TestFiles::place(TestFiles::NotAFile::Fifo, path, Limit);
            break;
        case Setup::LinkToZero:
            TestFiles::place(TestFiles::NotAFile::LinkToZero, path, Limit);
            break;
        case Setup::LinkToNull:
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
            break;
        case Setup::LinkToProcFile:
            QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), path));
            break;
        }

        QByteArray data("untouched");
        QString reason;
        SafeFile::ReadResult got;
        {
            FifoWatch watch(path);
            got = SafeFile::read(path, &data, &reason, Limit);
            QVERIFY2(!watch.fired(), "the reader waited on the FIFO");
        }
        QCOMPARE(got, result);
        QCOMPARE(reason, error);
        QCOMPARE(data, result == SafeFile::ReadResult::Ok ? content : QByteArray("untouched"));
        QCOMPARE(env.finish(), QString());
    }

    // Writing replaces a file through a link, but never puts a file in place of anything else.
    void writeReplacesOnlyFiles_data() {
        QTest::addColumn<TestFiles::NotAFile>("kind");
        QTest::newRow("folder") << TestFiles::NotAFile::Folder;
        QTest::newRow("FIFO") << TestFiles::NotAFile::Fifo;
        QTest::newRow("link to /dev/zero") << TestFiles::NotAFile::LinkToZero;
    }
    void writeReplacesOnlyFiles() {
        QFETCH(TestFiles::NotAFile, kind);
        TestEnv env;
        const QString path = env.home() + QStringLiteral("/file");
        TestFiles::place(kind, path, Limit);
        QString error;
        QVERIFY(!SafeFile::write(path, "new", &error));
        QCOMPARE(error,
                 kind == TestFiles::NotAFile::Folder ? QStringLiteral("It is a folder, not a file.") : NotOrdinary);
        QVERIFY(TestFiles::stillThere(kind, path, Limit));
        QCOMPARE(QDir(env.home()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"file"});
        QCOMPARE(env.finish(), QString());
    }

    // A file its owner may not read (mode 0200). Root reads it all the same, so the read runs in
    // a child process that has given up root.
    void ownerMayNotRead() {
        TestEnv env;
        const QString folder = env.home() + QStringLiteral("/open");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/file");
        TestFiles::writeAll(path, "secret");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        if (::geteuid() == 0) {
            // The child must reach the file: the temporary folders on the way are opened to others.
            for (const QString& p : {env.home(), folder})
                QCOMPARE(::chmod(QFile::encodeName(p).constData(), 0755), 0);
            QCOMPARE(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
        }
        QCOMPARE(exitCodeWithoutRoot([&] {
                     QByteArray data;
                     QString reason;
                     const SafeFile::ReadResult got = SafeFile::read(path, &data, &reason, Limit);
                     return got == SafeFile::ReadResult::Failed && reason == QStringLiteral("Permission denied") ? 0
                                                                                                                 : 1;
                 }),
                 0);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestSafeFile)
#include "tst_SafeFile.moc"
