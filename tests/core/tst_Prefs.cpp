#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/App.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "platform/Folders.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/LedgerSheets.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList years() { return {Year1, Year2, Year3, Year4, Year5}; }

QString prefsPath(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/domivo.txt"); }

const QStringList noYears{"", "", "", "", ""};

// A file at a path given as bytes: a name that is not UTF-8 does not pass through a QString.
bool writeRaw(const QByteArray& path, const QByteArray& data) {
    std::FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data.constData(), 1, size_t(data.size()), file) == size_t(data.size());
    return std::fclose(file) == 0 && written;
}

QByteArray readRaw(const QByteArray& path) {
    QByteArray data;
    if (std::FILE* file = std::fopen(path.constData(), "rb")) {
        char buffer[4096];
        for (size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            data.append(buffer, qsizetype(n));
        std::fclose(file);
    }
    return data;
}
} // namespace

class TestPrefs : public QObject {
    Q_OBJECT
private slots:
    void readGrammar_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("accountNum");
        QTest::addColumn<int>("accountTotal");
        QTest::addColumn<QStringList>("yearLabels");

        const QStringList y2016{"2016", "2017", "2018", "2019", "2020"};
        const QByteArray writerForm = "#AccountNum 3\n#AccountTotal 4\n#Year1 2016\n#Year2 2017\n#Year3 2018\n"
                                      "#Year4 2019\n#Year5 2020\n";
        QTest::newRow("writer form, LF") << writerForm << 3 << 4 << y2016;
        QByteArray cr = writerForm, crlf = writerForm;
        QTest::newRow("CR") << cr.replace('\n', '\r') << 3 << 4 << y2016;
        QTest::newRow("CR LF") << crlf.replace("\n", "\r\n") << 3 << 4 << y2016;
        QTest::newRow("mixed line ends, none at the end")
            << QByteArray("#AccountNum 3\r\n#AccountTotal 4\r#Year1 2016\n#Year2 2017\r\n#Year3 2018\r#Year4 2019\n"
                          "#Year5 2020")
            << 3 << 4 << y2016;
        // LF followed by CR is two line ends with an empty line between them.
        QTest::newRow("LF CR makes an empty line, passed over")
            << QByteArray("#AccountNum 3\n\r#AccountTotal 4\n") << 3 << 4 << noYears;
        QTest::newRow("key in lower case")
            << QByteArray("#accountnum 3\n#year2 b\n") << 3 << 0 << QStringList{"", "b", "", "", ""};
        QTest::newRow("key in capitals") << QByteArray("#ACCOUNTNUM 3\n#ACCOUNTTOTAL 2\n#YEAR5 e\n") << 3 << 2
                                         << QStringList{"", "", "", "", "e"};
        QTest::newRow("last occurrence wins")
            << QByteArray("#AccountNum 2\n#Year1 a\n#AccountTotal 1\n#AccountNum 5\n#Year1 b\n") << 5 << 1
            << QStringList{"b", "", "", "", ""};
        QTest::newRow("comment lines skipped")
            << QByteArray("'first\n#AccountNum 2\n' between\n'\n#AccountTotal 6\n") << 2 << 6 << noYears;
        // A line that is no entry and no comment is passed over as a comment is: the entries
        // after it count.
        QTest::newRow("empty third line passed over")
            << QByteArray("#AccountNum 2\n#AccountTotal 3\n\n#Year1 2016\n#Year2 2017\n") << 2 << 3
            << QStringList{"2016", "2017", "", "", ""};
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << noYears;
        QTest::newRow("only empty lines") << QByteArray("\n\r\n\r\n") << 0 << 0 << noYears;
        QTest::newRow("byte-order mark before the first entry")
            << QByteArray("\xef\xbb\xbf#AccountNum 3\r\n#AccountTotal 4\r\n") << 3 << 4 << noYears;
        QTest::newRow("empty first line") << QByteArray("\n#AccountNum 2\n") << 2 << 0 << noYears;
        QTest::newRow("first line begins with a blank")
            << QByteArray(" #AccountNum 2\n#AccountTotal 3\n") << 0 << 3 << noYears;
        QTest::newRow("first line begins with a letter")
            << QByteArray("AccountNum 2\n#AccountTotal 3\n") << 0 << 3 << noYears;
        QTest::newRow("line with a blank first, mid-file")
            << QByteArray("#AccountNum 2\n #AccountTotal 3\n#Year1 x\n") << 2 << 0 << QStringList{"x", "", "", "", ""};
        QTest::newRow("entry without a blank ignored")
            << QByteArray("#Year1 2016\n#Year1\n#AccountNum\n#AccountNum 4\n") << 4 << 0
            << QStringList{"2016", "", "", "", ""};
        QTest::newRow("blank with nothing after gives an empty label")
            << QByteArray("#Year1 2016\n#Year1 \n#Year2 2017\n") << 0 << 0 << QStringList{"", "2017", "", "", ""};
        QTest::newRow("two blanks give a label beginning with a blank")
            << QByteArray("#Year1  2016\n#Year2 a  b \n") << 0 << 0 << QStringList{" 2016", "a  b ", "", "", ""};
        QTest::newRow("non-numeric values") << QByteArray("#AccountNum abc\n#AccountTotal 7abc\n") << 0 << 7 << noYears;
        QTest::newRow("unknown keys ignored")
            << QByteArray("#Year6 x\n#Year0 y\n#Account 4\n#AccountNumber 9\n# 8\n#AccountNum 1\n") << 1 << 0
            << noYears;
        QTest::newRow("beyond the 32-bit range clamped")
            << QByteArray("#AccountNum 99999999999\n#AccountTotal -99999999999\n") << std::numeric_limits<int>::max()
            << std::numeric_limits<int>::min() << noYears;
        QTest::newRow("UTF-8 labels") << QByteArray("#Year1 \xc3\xa9t\xc3\xa9\n") << 0 << 0
                                      << QStringList{QStringLiteral("\u00e9t\u00e9"), "", "", "", ""};
        QTest::newRow("byte-order mark before the first entry")
            << QByteArray("\xef\xbb\xbf#AccountNum 3\n#Year1 a\xef\xbb\xbf\n") << 3 << 0
            << QStringList{QStringLiteral("a\uFEFF"), "", "", "", ""};
        QTest::newRow("replacement character written as such")
            << QByteArray("#Year1 FY\xef\xbf\xbd"
                          "26\n")
            << 0 << 0 << QStringList{QStringLiteral("FY\uFFFD26"), "", "", "", ""};
    }
    void readGrammar() {
        QFETCH(QByteArray, file);
        QFETCH(int, accountNum);
        QFETCH(int, accountTotal);
        QFETCH(QStringList, yearLabels);
        TestEnv env;
        TestFiles::writeAll(prefsPath(env), file);

        getPrefs();
        QCOMPARE(AccountNum, accountNum);
        QCOMPARE(AccountTotal, accountTotal);
        QCOMPARE(years(), yearLabels);
        // Reading never rewrites the file.
        QCOMPARE(TestFiles::readAll(prefsPath(env)), file);
        QCOMPARE(env.finish(), QString());
    }

    // No usable main data file: the first-start defaults from the clock, and nothing written.
    void defaults_data() {
        QTest::addColumn<bool>("directoryInPlace");
        QTest::newRow("missing") << false;
        QTest::newRow("unreadable (a folder)") << true;
    }
    void defaults() {
        QFETCH(bool, directoryInPlace);
        TestEnv env;
        if (directoryInPlace)
            QVERIFY(QDir().mkdir(prefsPath(env)));

        QVERIFY(!readDirectives(prefsPath(env)));
        getPrefs();
        QCOMPARE(AccountNum, 1);
        QCOMPARE(AccountTotal, 1);
        QCOMPARE(years(), (QStringList{"2026", "2027", "2028", "2029", "2030"}));
        QCOMPARE(QFileInfo(prefsPath(env)).isDir(), directoryInPlace);
        QCOMPARE(QFileInfo::exists(prefsPath(env)), directoryInPlace);
        QCOMPARE(env.finish(), QString());
    }

    // domivo.txt is read when it holds at most 64 KiB: at 65,536 bytes its entries count and the
    // next save replaces it; at 65,537 bytes it cannot be read, the defaults apply and it is kept.
    void sizeLimit_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("65,536 bytes") << 65536 << true;
        QTest::newRow("65,537 bytes") << 65537 << false;
    }
    void sizeLimit() {
        QFETCH(int, size);
        QFETCH(bool, read);
        TestEnv env;
        // Two entries, then a comment line that brings the file to its size.
        QByteArray file = "#AccountNum 3\n#AccountTotal 4\n'";
        file += QByteArray(size - file.size() - 1, 'x') + '\n';
        QCOMPARE(file.size(), size);
        TestFiles::writeAll(prefsPath(env), file);

        getPrefs();
        QCOMPARE(AccountNum, read ? 3 : 1);
        QCOMPARE(AccountTotal, read ? 4 : 1);
        QCOMPARE(savePrefs(), read);
        QCOMPARE(TestFiles::readAll(prefsPath(env)) == file, !read);
        QCOMPARE(MsgBox::shown().size(), 0);
        QCOMPARE(env.finish(), QString());
    }

    // A main data file that is there but cannot be read: the defaults, no message, and the file
    // outlives the run, closing the Control Window included.
    void unreadableFileIsKept_data() { TestFiles::addNotAFileRows(); }
    void unreadableFileIsKept() {
        QFETCH(TestFiles::NotAFile, kind);
        TestEnv env;
        TestFiles::place(kind, prefsPath(env), MaxPrefsFileBytes);
        {
            FifoWatch watch(prefsPath(env));
            getPrefs();
            QVERIFY2(!watch.fired(), "reading waited on the FIFO");
        }
        QCOMPARE(AccountNum, 1);
        QCOMPARE(AccountTotal, 1);
        QCOMPARE(years(), (QStringList{"2026", "2027", "2028", "2029", "2030"}));

        CPInstance()->close();
        QVERIFY(!openWindow<CP>());
        QVERIFY(!savePrefs());
        QVERIFY(TestFiles::stillThere(kind, prefsPath(env), MaxPrefsFileBytes));
        QCOMPARE(MsgBox::shown().size(), 0);
        QCOMPARE(env.finish(), QString());
    }

    // A main data file that is not UTF-8 counts as one that cannot be read: the defaults, no
    // message, and neither it nor the sheet file that its year label names is ever replaced; no
    // name is ever made of replacement characters.
    void notUtf8FileIsKept_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray head = "#AccountNum 1\n#AccountTotal 1\n";
        const QByteArray years = "#Year2 2027\n#Year3 2028\n#Year4 2029\n#Year5 2030\n";
        QTest::newRow("Latin-1 letter in a year label") << head +
                                                               "#Year1 FY\xe9"
                                                               "26\n" +
                                                               years;
        QTest::newRow("sequence cut off at the end") << head + "#Year1 FY26\n" + years + "#Year5 20\xe2\x82";
        QTest::newRow("overlong form") << head +
                                              "#Year1 FY\xc1\xa9"
                                              "26\n" +
                                              years;
        QTest::newRow("surrogate encoded in UTF-8") << head +
                                                           "#Year1 FY\xed\xa0\x80"
                                                           "26\n" +
                                                           years;
        QTest::newRow("beyond U+10FFFF") << head +
                                                "#Year1 FY\xf4\x90\x80\x80"
                                                "26\n" +
                                                years;
        QTest::newRow("on a line that is no entry") << head + "#Year1 FY26\n\n\xe9\n";
    }
    void notUtf8FileIsKept() {
        QFETCH(QByteArray, file);
        TestEnv env;
        TestFiles::writeAll(prefsPath(env), file);
        // The year's data, in the file named by the label as the first row writes it.
        const QString income = env.prefsFolder() + QStringLiteral("/Domivo/1/Income");
        QVERIFY(QDir().mkpath(income));
        const QByteArray yearFile = QFile::encodeName(income) + "/FY\xe9"
                                                                "26";
        const QByteArray yearData = TestFiles::scramble("1200\tCaf\xc3\xa9");
        QVERIFY(writeRaw(yearFile, yearData));

        QVERIFY(!readDirectives(prefsPath(env)));
        QCOMPARE(directives.size(), 1);
        getPrefs();
        QCOMPARE(AccountNum, 1);
        QCOMPARE(AccountTotal, 1);
        QCOMPARE(years(), (QStringList{"2026", "2027", "2028", "2029", "2030"}));

        // The first year's Income sheet opens from the Control Window and saves as it closes;
        // closing the Control Window quits.
        CP* cp = CPInstance();
        cp->RB2()->click();
        QVERIFY(openWindow<Income1>());
        cp->close();
        QVERIFY(!openWindow<CP>());
        QVERIFY(!savePrefs());

        QCOMPARE(TestFiles::readAll(prefsPath(env)), file);
        QCOMPARE(readRaw(yearFile), yearData);
        QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(env.home())),
                 (QList<QByteArray>{".config", ".config/Domivo", ".config/Domivo/1", ".config/Domivo/1/Income",
                                    ".config/Domivo/1/Income/2026",
                                    ".config/Domivo/1/Income/FY\xe9"
                                    "26",
                                    ".config/domivo.txt"}));
        QCOMPARE(MsgBox::shown().size(), 0);
        QCOMPARE(env.finish(), QString());
    }

    // A home folder whose name is not UTF-8 reads with replacement characters: no folder or file
    // of such a name is made, so nothing is written. A name that holds U+FFFD itself is used.
    void homeNameNotUtf8_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("used");
        QTest::newRow("Latin-1 letter") << QByteArray("caf\xe9") << false;
        QTest::newRow("replacement character written as such") << QByteArray("caf\xef\xbf\xbd") << true;
    }
    void homeNameNotUtf8() {
        QFETCH(QByteArray, name);
        QFETCH(bool, used);
        TestEnv env;
        const QByteArray root = QFile::encodeName(env.home()) + "/home";
        const QByteArray home = root + '/' + name;
        QCOMPARE(::mkdir(root.constData(), 0700), 0);
        QCOMPARE(::mkdir(home.constData(), 0700), 0);
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");

        getPrefs();
        QCOMPARE(Year1, QStringLiteral("2026"));
        QCOMPARE(savePrefs(), used);
        QCOMPARE(Folders::prefsFolder().isEmpty(), !used);
        QCOMPARE(Folders::documentsFolder().isEmpty(), !used);
        const QList<QByteArray> made =
            used ? QList<QByteArray>{name, name + "/.config", name + "/.config/domivo.txt"} : QList<QByteArray>{name};
        QCOMPARE(TestFiles::rawNamesBelow(root), made);
        QCOMPARE(env.finish(), QString());
    }

    // The user's own main data file with mode 0200 (write only): the defaults, and the file is not
    // replaced although the user could replace it. Root reads it all the same, so the run is a
    // child process that has given up root and owns the preferences folder.
    void ownerMayNotReadIsKept() {
        TestEnv env;
        const QByteArray old = "#AccountNum 3\n#AccountTotal 4\n#Year1 1999\n";
        TestFiles::writeAll(prefsPath(env), old);
        QCOMPARE(::chmod(QFile::encodeName(prefsPath(env)).constData(), 0200), 0);
        const bool root = ::geteuid() == 0;
        const uid_t nobody = 65534;
        if (root) {
            QCOMPARE(::chmod(QFile::encodeName(env.home()).constData(), 0755), 0);
            for (const QString& p : {env.prefsFolder(), prefsPath(env)})
                QCOMPARE(::chown(QFile::encodeName(p).constData(), nobody, nobody), 0);
        }
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (root && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(10);
            getPrefs();
            const bool defaults = AccountNum == 1 && AccountTotal == 1 && Year1 == QLatin1String("2026");
            ::_exit(!defaults ? 1 : savePrefs() ? 2 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(TestFiles::modeOf(prefsPath(env)), 0200);
        QCOMPARE(TestFiles::readAll(prefsPath(env)), old);
        QCOMPARE(env.finish(), QString());
    }

    // The main data file is the user's alone whatever the umask; an earlier file loses the
    // permissions of group and others at its next save and gains none.
    void savedOwnerOnly_data() {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << 0600;
        QTest::newRow("readable by all") << 0644 << 0600;
        QTest::newRow("writable by the group") << 0664 << 0600;
        QTest::newRow("owner-only already") << 0600 << 0600;
        QTest::newRow("made read-only by the user") << 0444 << 0400;
    }
    void savedOwnerOnly() {
        QFETCH(int, before);
        QFETCH(int, after);
        TestEnv env;
        const Umask usual(022);
        if (before >= 0) {
            TestFiles::writeAll(prefsPath(env), "#AccountNum 4\n");
            QCOMPARE(::chmod(QFile::encodeName(prefsPath(env)).constData(), mode_t(before)), 0);
        }
        const int folderBefore = TestFiles::modeOf(env.prefsFolder());
        getPrefs();
        // Root writes into a read-only file all the same; anyone else is refused and keeps it.
        const bool written = savePrefs();
        QCOMPARE(written, before < 0 || (before & 0200) != 0 || ::geteuid() == 0);
        QCOMPARE(TestFiles::modeOf(prefsPath(env)), written ? after : before);
        if (written) {
            QVERIFY(TestFiles::readAll(prefsPath(env)).startsWith("#AccountNum "));
            QVERIFY(savePrefs());
            QCOMPARE(TestFiles::modeOf(prefsPath(env)), after);
        }
        // The preferences folder is the user's, not the program's.
        QCOMPARE(TestFiles::modeOf(env.prefsFolder()), folderBefore);
        QCOMPARE(env.finish(), QString());
    }

    void saveThenRead() {
        TestEnv env;
        // A longer earlier file is replaced as a whole.
        TestFiles::writeAll(prefsPath(env), "#AccountNum 1\n#AccountTotal 1\n#Year1 1999\n#Extra 1\n#Extra 2\n"
                                            "#Extra 3\n#Extra 4\n#Extra 5\n#Extra 6\n");
        AccountNum = -12;
        AccountTotal = 30;
        Year1 = QStringLiteral("2016");
        Year2 = QStringLiteral(" 17");
        Year3 = QString();
        Year4 = QStringLiteral("a  b ");
        Year5 = QStringLiteral("\u00e9t\u00e9");
        const QStringList saved = years();

        QVERIFY(savePrefs());
        QCOMPARE(TestFiles::readAll(prefsPath(env)),
                 QByteArray("#AccountNum -12\n#AccountTotal 30\n#Year1 2016\n#Year2  17\n#Year3 \n#Year4 a  b \n"
                            "#Year5 \xc3\xa9t\xc3\xa9\n"));

        resetGlobals();
        getPrefs();
        QCOMPARE(AccountNum, -12);
        QCOMPARE(AccountTotal, 30);
        QCOMPARE(years(), saved);
        QCOMPARE(env.finish(), QString());
    }

    // A file edited by hand, with lines that are no entries, through a whole run: the start reads
    // every entry, the Control Window shows them, and its close writes the same seven values back.
    void handEditedFileThroughARun_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty first line") << QByteArray("\n#AccountNum 2\n#AccountTotal 3\n#Year1 2016\n#Year2 2017\n"
                                                        "#Year3 2018\n#Year4 2019\n#Year5 2020\n");
        QTest::newRow("empty line between entries")
            << QByteArray("#AccountNum 2\n#AccountTotal 3\n\n#Year1 2016\n"
                          "#Year2 2017\n#Year3 2018\n#Year4 2019\n#Year5 2020\n");
        QTest::newRow("stray text line") << QByteArray("#AccountNum 2\n#AccountTotal 3\nyears from here on\n"
                                                       "#Year1 2016\n#Year2 2017\n#Year3 2018\n#Year4 2019\n"
                                                       "#Year5 2020\n");
        QTest::newRow("CR LF line ends, an empty line among them")
            << QByteArray("#AccountNum 2\r\n#AccountTotal 3\r\n\r\n#Year1 2016\r\n#Year2 2017\r\n#Year3 2018\r\n"
                          "#Year4 2019\r\n#Year5 2020\r\n");
    }
    void handEditedFileThroughARun() {
        QFETCH(QByteArray, file);
        TestEnv env;
        TestFiles::writeAll(prefsPath(env), file);
        TestFiles::writeAll(env.prefsFolder() + QStringLiteral("/.CRKYQRYNSH.txt"),
                            TestFiles::CheapPasswordLine + '\n');

        AppInstance()->Event_Open();
        PasswordWindow* gate = openWindow<PasswordWindow>();
        QVERIFY(gate);
        gate->ThisPassword()->setFocus();
        QTest::keyClicks(gate->ThisPassword(), QStringLiteral("Secret123"));
        QTest::mouseClick(gate->Enter(), Qt::LeftButton);
        CP* cp = openWindow<CP>();
        QVERIFY(cp && cp->isVisible());
        QCOMPARE(cp->windowTitle(), QStringLiteral("Account 2 Control Window"));
        QCOMPARE(cp->RB2()->text(), QStringLiteral("Inc. 16"));
        QCOMPARE(cp->RB11()->text(), QStringLiteral("Exp. 20"));

        cp->close();
        QVERIFY(Quit::hasQuit());
        QCOMPARE(TestFiles::readAll(prefsPath(env)),
                 QByteArray("#AccountNum 2\n#AccountTotal 3\n#Year1 2016\n#Year2 2017\n#Year3 2018\n#Year4 2019\n"
                            "#Year5 2020\n"));
        QCOMPARE(MsgBox::shown().size(), 0);
        QCOMPARE(env.finish(), QString());
    }

    void failedSaveKeepsOldFile() {
        TestEnv env;
        const QByteArray old = "#AccountNum 2\n#AccountTotal 2\n#Year1 2016\n#Year2 2017\n#Year3 2018\n"
                               "#Year4 2019\n#Year5 2020\n";
        TestFiles::writeAll(prefsPath(env), old);
        AccountNum = 7;
        AccountTotal = 9;
        for (int k = 1; k <= 5; ++k)
            YearLabel(k) = QStringLiteral("20%1").arg(30 + k);

        bool saved = true;
        {
            // The new text gets partly written before the limit stops it.
            FileSizeLimit limit(20);
            saved = savePrefs();
        }
        QVERIFY(!saved);
        QCOMPARE(TestFiles::readAll(prefsPath(env)), old);
        // No half-written file is left beside it.
        QCOMPARE(QDir(env.prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"domivo.txt"});
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestPrefs)
#include "tst_Prefs.moc"
