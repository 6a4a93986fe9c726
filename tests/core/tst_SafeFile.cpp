/*
 * Drives SafeFile::read and SafeFile::write against files built in a throwaway TestEnv home, then
 * checks the result, the reason text, the output buffer and what is left in the folder. Each test
 * first builds its files, then calls SafeFile once or twice, and ends by requiring env.finish() to
 * return an empty string. The read table covers regular files at and past the 16-byte cap, missing
 * paths, links and special files. The write tests cover refusing anything but a file, the mode of
 * the written file, removing leftovers of cut-short saves, and a save killed partway through in a
 * forked child.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Registers ReadResult with the meta-type system so it can be a QTest column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(SafeFile::ReadResult)

namespace {
// The cap passed to every read: a 16-byte file is read whole, and a 17-byte file fails with
// TooLarge.
constexpr qint64 Limit = 16;
// Expected reasons are compared verbatim, so these strings must match SafeFile's wording exactly.
const QString NotOrdinary = QStringLiteral("It is not an ordinary file.");
const QString TooLarge = QStringLiteral("It is larger than the 16 bytes that are read of such a file.");

// How read() prepares the path before reading; each value has its own case in read()'s switch.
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
// Registered so Setup can be a column of the read table.
Q_DECLARE_METATYPE(Setup)

// The one reader of every data file: only regular files, only up to a limit, never blocking.
class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    // content is written for the Regular and LinkToRegular rows and is expected back on Ok; an
    // empty error means no reason may be set.
    void read_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<SafeFile::ReadResult>("result");
        QTest::addColumn<QString>("error");
        using R = SafeFile::ReadResult;
        QTest::newRow("empty file") << Setup::Regular << QByteArray() << R::Ok << QString();
        QTest::newRow("at the limit") << Setup::Regular << QByteArray("0123456789abcdef") << R::Ok << QString();
        // The explicit length of 5 keeps the leading NUL byte, which the plain char* constructor
        // would stop at; all five bytes must come back unchanged.
        QTest::newRow("raw bytes") << Setup::Regular << QByteArray("\0\xff\n\r\t", 5) << R::Ok << QString();
        // Seventeen bytes, one more than Limit.
        QTest::newRow("one byte over") << Setup::Regular << QByteArray("0123456789abcdefg") << R::Failed << TooLarge;
        // A missing file is Missing with an empty reason, not Failed.
        QTest::newRow("no file") << Setup::Nothing << QByteArray() << R::Missing << QString();
        QTest::newRow("no folder") << Setup::NoFolder << QByteArray() << R::Missing << QString();
        // A link whose target is absent is Failed rather than Missing, and its reason is the
        // system's error text.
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
        // Every setup except NoFolder reads this path.
        QString path = env.home() + QStringLiteral("/file");
        switch (setup) {
        case Setup::Regular:
            TestFiles::writeAll(path, content);
            break;
        case Setup::Nothing:
            break;
        case Setup::NoFolder:
            // The parent folder itself does not exist, yet the result is still Missing.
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

        // The buffer starts non-empty so the check below can prove that a failed or missing read
        // leaves it as it was.
        QByteArray data("untouched");
        QString reason;
        SafeFile::ReadResult got;
        {
            // The watch lives only in this block, around the single read call; fired() reports
            // that the reader waited on the FIFO.
            FifoWatch watch(path);
            got = SafeFile::read(path, &data, &reason, Limit);
            QVERIFY2(!watch.fired(), "the reader waited on the FIFO");
        }
        QCOMPARE(got, result);
        QCOMPARE(reason, error);
        // On Ok the buffer holds exactly the file's bytes; otherwise it still reads "untouched".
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
    // After a refused write, the thing at the path is still there and the folder still holds only
    // "file", so no temporary file was left beside it.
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
        // QDir::System is included so that a FIFO shows up in the listing.
        QCOMPARE(QDir(env.home()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"file"});
        QCOMPARE(env.finish(), QString());
    }

    // Replacing a file found in place takes the permissions of group and others and keeps the
    // rest; a file reached through a link keeps its mode, and the link stays a link.
    void writeSetsMode_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
        // A before of -1 means no file exists yet. Worked rows: 0644 becomes 0600 and 0444 becomes
        // 0400, so group and other bits are cleared and the owner bits are kept; 04755 becomes
        // 04700, which keeps the setuid bit.
        QTest::newRow("new file") << false << -1 << 0600;
        QTest::newRow("readable by all") << false << 0644 << 0600;
        QTest::newRow("writable by the group") << false << 0664 << 0600;
        QTest::newRow("made read-only by the user") << false << 0444 << 0400;
        QTest::newRow("setgid") << false << 02664 << 02600;
        QTest::newRow("sticky") << false << 01644 << 01600;
        QTest::newRow("setuid") << false << 04755 << 04700;
        QTest::newRow("through a link, shared with the group") << true << 0664 << 0664;
        QTest::newRow("through a link, setgid") << true << 02664 << 02664;
        QTest::newRow("through a link, owner-only") << true << 0600 << 0600;
        QTest::newRow("through a link to no file yet") << true << -1 << 0600;
    }
    void writeSetsMode() {
        QFETCH(bool, linked);
        QFETCH(int, before);
        QFETCH(int, after);
        TestEnv env;
        // The umask is held at 022 through Umask, so the expected modes do not depend on the umask
        // the tests were started with.
        const Umask usual(022);
        const QString path = env.home() + QStringLiteral("/books/file");
        // Only in the linked rows does the target differ from the path: the link sits in books/
        // and the file in elsewhere/.
        const QString target = linked ? env.home() + QStringLiteral("/elsewhere/file") : path;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        if (linked)
            QVERIFY(QFile::link(target, path));
        if (before >= 0) {
            TestFiles::writeAll(target, "old");
            // chmod sets the exact before bits, including setuid, setgid and sticky.
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(before)), 0);
        }
        // The second write goes over the file the first write made, and it must give the same mode
        // and leave the link a link.
        for (const QByteArray& data : {QByteArray("new"), QByteArray("newer")}) {
            QString error;
            QVERIFY2(SafeFile::write(path, data, &error), qPrintable(error));
            QCOMPARE(TestFiles::readAll(target), data);
            QCOMPARE(TestFiles::modeOf(target), after);
            QCOMPARE(QFileInfo(path).isSymLink(), linked);
        }
        const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        // Both folders, hidden entries included, hold only "file", so no temporary file is left
        // behind.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(all), QStringList{"file"});
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(all), QStringList{"file"});
        QCOMPARE(env.finish(), QString());
    }

    // What saves that were cut short left beside a file, and only that, goes at its next save:
    // regular files of the user's named "<name>.domivo-save-" and six letters or digits.
    void writeRemovesLeftovers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix"); // of the leftovers' names
        QTest::newRow("a year") << "2026"
                                << "2026.domivo-save-";
        // The leftovers' names keep within the longest name a folder takes (255 bytes).
        const QString longName(250, u'y');
        // A 250-byte name gives a prefix of its first 236 bytes plus the 13-byte save suffix,
        // which is 249 bytes; with the six letters or digits that is 255, the longest name a
        // folder takes.
        QTest::newRow("a name of 250 bytes") << longName << longName.left(236) + ".domivo-save-";
    }
    void writeRemovesLeftovers() {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        TestEnv env;
        const QString folder = env.home() + QStringLiteral("/books");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u'/' + name;
        TestFiles::writeAll(path, "old");
        // Three real leftovers, of mixed case, all lowercase and all digits, all removed by the
        // save.
        const QStringList leftovers{prefix + "Ab3dE9", prefix + "zzzzzz", prefix + "000000"};
        for (const QString& leftover : leftovers)
            TestFiles::writeAll(folder + u'/' + leftover, "part");
        // The user's own files, and things of the leftovers' names that are no regular file of the user's
        // (names longer than a folder takes are left out).
        QStringList kept;
        // Near misses that must survive: another suffix, five or seven characters, a hyphen, a
        // leading letter, or another file's prefix. With the 250-byte name, name + ".backup"
        // (257), name + ".aB3dE9" (257), prefix + "Ab3dE9x" (256) and the "x" row (256) are over
        // 255 and dropped.
        for (const QString& file :
             {name + ".backup", name + ".aB3dE9", prefix + "Ab3dE", prefix + "Ab3dE9x", prefix + "Ab3d-9",
              "x" + prefix + "Ab3dE9", QStringLiteral("2027.domivo-save-Ab3dE9")})
            if (file.size() <= 255)
                kept << file;
        for (const QString& file : kept)
            TestFiles::writeAll(folder + u'/' + file, "mine");
        // These names fit the leftover pattern but are a link, a folder, a FIFO and another user's
        // file, so the save must leave each of them.
        const QString link = prefix + "Lnk123", subfolder = prefix + "Dir123", fifo = prefix + "Fif123",
                      others = prefix + "Nob123";
        TestFiles::writeAll(env.home() + QStringLiteral("/linked"), "mine");
        QVERIFY(QFile::link(env.home() + QStringLiteral("/linked"), folder + u'/' + link));
        TestFiles::place(TestFiles::NotAFile::Folder, folder + u'/' + subfolder, 0);
        TestFiles::place(TestFiles::NotAFile::Fifo, folder + u'/' + fifo, 0);
        // The listing after the save holds everything placed except the three leftovers.
        QStringList expected = kept + QStringList{name, link, subfolder, fifo};
        // Only root can give a file to another owner, so that case is added only when running as
        // root.
        if (::geteuid() == 0) {
            TestFiles::writeAll(folder + u'/' + others, "another user's");
            QCOMPARE(::chown(QFile::encodeName(folder + u'/' + others).constData(), Nobody, Nobody), 0);
            expected << others;
        }

        QString error;
        QVERIFY2(SafeFile::write(path, "new", &error), qPrintable(error));
        QCOMPARE(TestFiles::readAll(path), QByteArray("new"));
        expected.sort();
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            expected);
        for (const QString& file : kept)
            QCOMPARE(TestFiles::readAll(folder + u'/' + file), QByteArray("mine"));
        // The link's target keeps its content, so the save neither followed nor removed the link.
        QCOMPARE(TestFiles::readAll(env.home() + QStringLiteral("/linked")), QByteArray("mine"));
        QVERIFY(TestFiles::stillThere(TestFiles::NotAFile::Folder, folder + u'/' + subfolder, 0));
        QCOMPARE(env.finish(), QString());
    }

    // A save killed while it writes (here by the file size limit's signal) leaves the old file
    // whole and its new content in a file of the program's own naming, which the next save removes.
    void killedSaveLeftoverGoesNextTime() {
        TestEnv env;
        const QString folder = env.home() + QStringLiteral("/books");
        const QString path = folder + QStringLiteral("/2026");
        TestFiles::writeAll(path, "old");
        TestFiles::writeAll(folder + QStringLiteral("/2026.backup"), "mine");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // In the child alone, the file size limit is cut to 100 bytes and SIGXFSZ gets its
            // default action, which ends the process, so writing 1000 bytes kills it partway
            // through.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_DFL);
            SafeFile::write(path, QByteArray(1000, 'n'), nullptr);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child must have died of the signal; ending through _exit(0) would mean the write
        // finished.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);
        // Sorted by name, "2026" and "2026.backup" come first, because 'b' sorts before 'd', so
        // the leftover is the third entry.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(left.size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^2026\\.domivo-save-[A-Za-z0-9]{6}$")).match(left.at(2)).hasMatch(),
                 qPrintable(left.join(u' ')));
        // The killed save did not touch the original file.
        QCOMPARE(TestFiles::readAll(path), QByteArray("old"));

        // The next save removes the leftover and leaves "2026.backup" alone.
        QVERIFY(SafeFile::write(path, "new", nullptr));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"2026", "2026.backup"}));
        QCOMPARE(TestFiles::readAll(path), QByteArray("new"));
        QCOMPARE(TestFiles::readAll(folder + QStringLiteral("/2026.backup")), QByteArray("mine"));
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
        // Write permission for the owner only, mode 0200.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        if (::geteuid() == 0) {
            // The child must reach the file: the temporary folders on the way are opened to others.
            for (const QString& p : {env.home(), folder})
                QCOMPARE(::chmod(QFile::encodeName(p).constData(), 0755), 0);
            // As root the file is given to Nobody, so it is not root's file when the child reads
            // it.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), Nobody, Nobody), 0);
        }
        // The child's exit code is 0 only when the read Failed with the reason "Permission
        // denied".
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
