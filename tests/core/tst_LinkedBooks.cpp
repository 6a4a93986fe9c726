#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "sheets/LedgerSheets.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>

// The books reached through symbolic links: the links stay, the data goes where they lead, and
// neither a link nor its target has its permissions changed; folders and files found in place
// behind them lose the permissions of group and others only.
class TestLinkedBooks : public QObject {
    Q_OBJECT
private slots:
    void linkedFolderAndMainDataFile() {
        TestEnv env;
        const Umask usual(022);
        // ~/.config/Domivo leads to a folder shared with a group (setgid, so that what is made
        // in it belongs to the group); ~/.config/domivo.txt to a file kept elsewhere.
        const QString shared = env.home() + QStringLiteral("/shared");
        QVERIFY(QDir().mkpath(shared + QStringLiteral("/1")));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared + QStringLiteral("/1")).constData(), 02770), 0);
        QVERIFY(QFile::link(shared, env.prefsFolder() + QStringLiteral("/Domivo")));
        const QString prefsTarget = env.home() + QStringLiteral("/elsewhere/domivo.txt");
        TestFiles::writeAll(prefsTarget, "#AccountNum 1\n#AccountTotal 1\n#Year1 2026\n");
        QCOMPARE(::chmod(QFile::encodeName(prefsTarget).constData(), 0664), 0);
        const QString prefsLink = env.prefsFolder() + QStringLiteral("/domivo.txt");
        QVERIFY(QFile::link(prefsTarget, prefsLink));

        getPrefs();
        QCOMPARE(Year1, QStringLiteral("2026"));
        const QString ledger = shared + QStringLiteral("/1/Income/2026");
        for (const QString& amount : {QStringLiteral("12"), QStringLiteral("34")}) {
            Income1* sheet = Income1Instance();
            sheet->NormalCell(1)->setFocus();
            QTest::keyClicks(sheet->NormalCell(1), amount);
            sheet->close();
            processDeferredDeletes();
            QVERIFY(savePrefs());

            QCOMPARE(TestFiles::modeOf(shared), 02775);
            QVERIFY(QFileInfo(env.prefsFolder() + QStringLiteral("/Domivo")).isSymLink());
            // Found in place: group and others lose their bits, setgid stays.
            QCOMPARE(TestFiles::modeOf(shared + QStringLiteral("/1")), 02700);
            // Made by the program: the owner's alone (setgid comes from the folder it is made in).
            QCOMPARE(TestFiles::modeOf(shared + QStringLiteral("/1/Income")), 02700);
            QCOMPARE(TestFiles::modeOf(ledger), 0600);
            QCOMPARE(QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(ledger))).section(u'\t', 0, 0),
                     amount == QLatin1String("12") ? QStringLiteral("12") : QStringLiteral("1234"));

            QVERIFY(QFileInfo(prefsLink).isSymLink());
            QCOMPARE(QFileInfo(prefsLink).symLinkTarget(), prefsTarget);
            QCOMPARE(TestFiles::modeOf(prefsTarget), 0664);
            QVERIFY(TestFiles::readAll(prefsTarget).startsWith("#AccountNum 1\n#AccountTotal 1\n#Year1 2026\n#Year2 "));
        }
        QCOMPARE(QDir(env.home() + QStringLiteral("/elsewhere"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"domivo.txt"});
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLinkedBooks)
#include "tst_LinkedBooks.moc"
