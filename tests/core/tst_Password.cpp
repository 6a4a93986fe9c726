/*
 * Drives the password gate through its window as a user would: text is typed into the field, Enter
 * is clicked or Return pressed, and answers to message boxes are set up before the box appears.
 * Each test slot then checks which messages were shown, which windows are open, whether the
 * program quit, and the bytes and mode bits of the password file. Every test slot builds its own
 * TestEnv and ends by comparing env.finish() with an empty string. The data-driven slots pair a
 * _data method with rows read back by QFETCH. The helpers in the anonymous namespace hold the
 * expected texts, the file paths and the checks that several tests share.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/App.h"
#include "core/Globals.h"
#include "core/PasswordStore.h"
#include "core/PasswordWindow.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// These are the exact texts the gate is expected to show, so any change to the gate's wording must
// be made here too.
const QString AdoptQuestion = QStringLiteral("I don't see a password on file.  Do you want to use this password?");
const QString Incorrect = QStringLiteral("Incorrect password.  I must quit.");
const QString CannotRead = QStringLiteral("The password file cannot be read.  I must quit.");
const QString CannotStore = QStringLiteral("The password cannot be stored.  I must quit.");

// The password file sits in the preferences folder next to the main data file; the name is used as
// it stands.
QString passwordPath(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/.CRKYQRYNSH.txt"); }
// When this file is absent, no normal quit after the Control Window opened has saved anything.
QString prefsPath(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/domivo.txt"); }

// The earlier form of the password file: the password Base64-encoded four times.
QByteArray earlierForm(const QByteArray& password) {
    // Each Base64 round grows the text to 4·ceil(n/3) bytes, so the 9 bytes of "secret123" become
    // 12, 16, 24 and then 32 bytes.
    QByteArray text = password;
    for (int round = 0; round < 4; ++round)
        text = text.toBase64();
    return text;
}

// Types into the password field as a user would.
void typePassword(PasswordWindow* w, const QString& text) {
    // The field gets focus first, so the key events reach it and pass through its input rules for
    // length and characters, as real typing would.
    w->ThisPassword()->setFocus();
    QTest::keyClicks(w->ThisPassword(), text);
}

void retype(PasswordWindow* w, const QString& text) {
    // The field is cleared first, because keyClicks appends to whatever text is still in it.
    w->ThisPassword()->clear();
    typePassword(w, text);
}

// This is a real mouse click, so a disabled Enter button ignores it, just as it would for a user.
void clickEnter(PasswordWindow* w) { QTest::mouseClick(w->Enter(), Qt::LeftButton); }

// Gathers only the texts, in the order shown, so one comparison checks both which messages
// appeared and how many.
QStringList shownTexts() {
    QStringList out;
    for (const MsgBox::Shown& box : MsgBox::shown())
        out << box.text;
    return out;
}

// The gate let the user in: the Control Window in front at 20/50, the password window hidden
// but still open.
bool accepted(PasswordWindow* w) {
    // The gate counts as passed only if every part holds: the Control Window is visible at 20/50,
    // the password window is hidden but is still the registered instance, and no quit has started.
    CP* cp = openWindow<CP>();
    return cp && cp->isVisible() && cp->Left() == 20 && cp->Top() == 50 && !w->isVisible() &&
           openWindow<PasswordWindow>() == w && !Quit::hasQuit();
}

// Exactly one '\n', at the very end, and no '\r' anywhere.
bool isOneLine(const QByteArray& file) { return file.endsWith('\n') && file.count('\n') == 1 && !file.contains('\r'); }
} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private slots:
    // With no password file, the first Enter asks whether to adopt the password; OK stores a hash
    // and opens the Control Window.
    void adoptFirstPassword() {
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);

        // Only the adopt question appears; no further confirmation box follows the OK.
        QCOMPARE(MsgBox::shown().size(), 1);
        const MsgBox::Shown question = MsgBox::shown().first();
        // The question box has no title; the text, buttons, captions and icon are all fixed.
        QCOMPARE(question.title, QString());
        QCOMPARE(question.text, AdoptQuestion);
        QCOMPARE(question.buttons, (QList<MsgBox::Button>{MsgBox::Button::Ok, MsgBox::Button::Cancel}));
        QCOMPARE(question.captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        QCOMPARE(question.icon, MsgBox::Icon::Caution);
        // Return answers Cancel: nothing is adopted by accident.
        QCOMPARE(question.defaultButton, MsgBox::Button::Cancel);
        // The typed text is kept as typed, with its case, for the rest of the session.
        QCOMPARE(EnteredPassword, QStringLiteral("Secret123"));

        // The file must hold an Argon2id hash and not the password: it is one line, and not even a
        // lowercased copy of the password appears in it.
        const QByteArray file = TestFiles::readAll(passwordPath(env));
        QVERIFY2(file.startsWith("$argon2id$"), file.constData());
        QVERIFY(isOneLine(file));
        QVERIFY(!file.toLower().contains("secret123"));
        // Only the permission bits (07777) are compared, so the file-type bits of st_mode don't
        // get in the way; the expected value is owner read and write.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(passwordPath(env)).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0600));

        // The Control Window in front of the still visible password window.
        CP* cp = openWindow<CP>();
        // Right after adopting, the password window is still visible and Enter stays enabled,
        // unlike the state accepted() expects, and no main data file has been written yet.
        QVERIFY(cp && cp->isVisible());
        QCOMPARE(cp->Left(), 20);
        QCOMPARE(cp->Top(), 50);
        QVERIFY(w->isVisible());
        QVERIFY(w->Enter()->isEnabled());
        QVERIFY(!QFileInfo::exists(prefsPath(env)));

        // Confirming again, in another case, is checked against the file just written.
        retype(w, QStringLiteral("SECRET123"));
        QTest::keyClick(w->ThisPassword(), Qt::Key_Return);
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(accepted(w));
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        QCOMPARE(env.finish(), QString());
    }

    // Cancel keeps everything as it was: the field text stays, no Control Window opens, no quit
    // starts, and the preferences folder stays empty.
    void cancelWritesNothing() {
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Cancel);
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList{AdoptQuestion});
        QVERIFY(w->isVisible());
        QCOMPARE(w->ThisPassword()->text(), QStringLiteral("Secret123"));
        QVERIFY(!openWindow<CP>());
        QVERIFY(!Quit::hasQuit());
        QCOMPARE(QDir(env.prefsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());

        // Confirming again asks again.
        MsgBox::setNextAnswer(MsgBox::Button::Cancel);
        // The Cancel answer is not remembered, so each confirmation asks again.
        QTest::keyClick(w->ThisPassword(), Qt::Key_Return);
        QCOMPARE(shownTexts(), (QStringList{AdoptQuestion, AdoptQuestion}));
        QVERIFY(!QFileInfo::exists(passwordPath(env)));
        QCOMPARE(env.finish(), QString());
    }

    void acceptStoredPasswordInAnotherCase() {
        TestEnv env;
        // The stored hash is of the lowercase password; the mixed-case entry is let in without any
        // box and without a rewrite.
        const QByteArray file = PasswordStore::hash(QStringLiteral("secret123")) + '\n';
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("SeCrEt123"));
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(accepted(w));
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        QCOMPARE(env.finish(), QString());
    }

    // Each row pairs file contents with a typed password that the gate must refuse with Incorrect
    // and a quit. Even an empty file or a lone line end gives Incorrect, not CannotRead.
    void refuse_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::newRow("wrong password") << PasswordStore::hash(QStringLiteral("secret123")) + '\n'
                                        << QStringLiteral("secret124");
        QTest::newRow("current form that is no hash")
            << QByteArray("$argon2id$v=19$broken\n") << QStringLiteral("secret123");
        QTest::newRow("earlier form, wrong password") << earlierForm("secret123") + '\n'
                                                      << QStringLiteral("secret1234");
        // Only four rounds count as the earlier form; three rounds of the right password are
        // refused.
        QTest::newRow("earlier form encoded three times only")
            << QByteArray("secret123").toBase64().toBase64().toBase64() + '\n'
            << QStringLiteral("secret123");
        QTest::newRow("not Base64") << QByteArray("s!cret*123\n") << QStringLiteral("secret123");
        // The empty file is still a regular file, so it is read and then refused.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("secret123");
        QTest::newRow("only a line end") << QByteArray("\r\n") << QStringLiteral("secret123");
        // Right hashes of "secret123" whose cost lies beyond what the gate computes.
        QTest::newRow("33 passes") << QByteArray("$argon2id$v=19$m=8,t=33,p=1$cGFzc3NhbHRwYXNzc2FsdA$"
                                                 "BkQ2mneDGmwDu37sL4qGQaqgHem3lRI3deoCtcM3Iho\n")
                                   << QStringLiteral("secret123");
        // 65 lanes with m=520, which is 8 KiB for each lane, is one lane beyond the 64-lane row
        // that otherToolsLinesAccepted lets in. In the same way, t=33 above is one pass beyond the
        // accepted 32.
        QTest::newRow("65 lanes") << QByteArray("$argon2id$v=19$m=520,t=1,p=65$bGFuZXNhbHRsYW5lc2FsdA$"
                                                "z5O5PvLMBr76s43tx9BGdYiq/nVYmxNeOpOvd+TmxFQ\n")
                                  << QStringLiteral("secret123");
        // m counts KiB, so 1048576 is 1 GiB; this row uses that memory with three passes.
        QTest::newRow("1 GiB, three passes") << QByteArray("$argon2id$v=19$m=1048576,t=3,p=1$d29ya3NhbHR3b3Jrc2FsdA$"
                                                           "dRrzKAZUCtvEItqy6I8Z79cKNRP+A1NzThaQQE5lT7w\n")
                                             << QStringLiteral("secret123");
        // 1049600 KiB is 1 GiB plus 1 MiB, and even a single pass at that size is refused.
        QTest::newRow("just over 1 GiB") << QByteArray("$argon2id$v=19$m=1049600,t=1,p=1$bWVtb3NhbHRtZW1vc2FsdA$"
                                                       "GRHf6wzb6b2XyCfu28jSuqIdkOzKvzT285LWhGzb/IA\n")
                                         << QStringLiteral("secret123");
    }
    // A refusal shows Incorrect, quits, and leaves the file byte for byte as it was.
    void refuse() {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        TestEnv env;
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, typed);
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);

        QCOMPARE(shownTexts(), QStringList{Incorrect});
        QVERIFY(Quit::hasQuit());
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        // The Control Window never opened, so the quit wrote no main data file.
        QVERIFY(!QFileInfo::exists(prefsPath(env)));
        // The quit also closed the password window, so no registered window remains.
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(env.finish(), QString());
    }

    // Lines written by other Argon2 tools, with their usual costs, let the user in unchanged.
    void otherToolsLinesAccepted_data() {
        QTest::addColumn<QByteArray>("line");
        // m=65536 KiB is 64 MiB, with t=3 passes and p=4 lanes.
        QTest::newRow("argon2id, 3 passes over 64 MiB, 4 lanes")
            << QByteArray("$argon2id$v=19$m=65536,t=3,p=4$c29tZXNhbHRzb21lc2FsdA$"
                          "ovJUqrH/Q147Vm3jmqMWRdM5wduk5L6UUrj7etJCdgI");
        // The argon2i variant is accepted as well as argon2id.
        QTest::newRow("argon2i") << QByteArray("$argon2i$v=19$m=32768,t=3,p=1$b3RoZXJzYWx0b3RoZXJzYQ$"
                                               "NxYbpERdyLCg3DGO01cM5OztwdA50kadrjadm+Kq2pc");
        // The smallest cost accepted is 8 KiB, one pass and one lane.
        QTest::newRow("the least cost") << QByteArray("$argon2id$v=19$m=8,t=1,p=1$dGlueXNhbHR0aW55c2FsdA$"
                                                      "hzeJtfScwthNzvAmAVpM44tM/WHigm3RU9d/0uT4RPw");
        // Thirty-two passes is the most accepted; the refuse rows turn away 33.
        QTest::newRow("32 passes") << QByteArray("$argon2id$v=19$m=8,t=32,p=1$ZWRnZXNhbHRlZGdlc2FsdA$"
                                                 "3nBuuDWxcZFp7ACEtnTK3BOwyClBC4gYgmdxJ1T8ozQ");
        // 64 lanes need at least 8 KiB each, so m=512 is the least that allows them; this is the
        // most lanes accepted.
        QTest::newRow("64 lanes") << QByteArray("$argon2id$v=19$m=512,t=1,p=64$ZWRnZWxhbmVlZGdlbGFuZQ$"
                                                "upHYNwOmJzriqcyizP7Abhhh8W1KPJ+nFq0dIZcgokM");
    }
    void otherToolsLinesAccepted() {
        QFETCH(QByteArray, line);
        TestEnv env;
        // The rows have no line end, so one is added here; the later comparison then shows the
        // accepted file is not rewritten.
        const QByteArray file = line + '\n';
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(accepted(w));
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        QCOMPARE(env.finish(), QString());
    }

    // Adopting, then confirming a different password in the still open window.
    void refuseAfterAdopting() {
        // After adopting, a different password confirmed in the same open window is checked
        // against the hash just written: Incorrect, then a quit.
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        retype(w, QStringLiteral("Secret999"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QCOMPARE(shownTexts(), (QStringList{AdoptQuestion, Incorrect}));
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(env.finish(), QString());
    }

    void earlierFormUpgraded_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");
        // earlierForm("Secret123") is 32 bytes long.
        QTest::newRow("one line") << earlierForm("Secret123") + '\n' << QStringLiteral("Secret123");
        QByteArray split = earlierForm("Secret123");
        // The CRLF goes in after byte 20 of those 32, and the file then has no line end at all at
        // its end.
        split.insert(20, "\r\n");
        QTest::newRow("line ends inside, none at the end") << split << QStringLiteral("Secret123");
        // Twelve characters is the most the field accepts, and this file ends in CRLF.
        QTest::newRow("twelve characters") << earlierForm("abcdEFGH1234") + "\r\n" << QStringLiteral("abcdEFGH1234");
    }
    // The earlier form is accepted once and rewritten as a one-line Argon2id hash. A second
    // simulated launch must then accept the new file without changing it.
    void earlierFormUpgraded() {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);
        TestEnv env;
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        // Uppercase here and lowercase at the next launch show that case is ignored in both forms.
        typePassword(w, password.toUpper());
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(accepted(w));

        const QByteArray rewritten = TestFiles::readAll(passwordPath(env));
        QVERIFY2(rewritten.startsWith("$argon2id$"), rewritten.constData());
        QVERIFY(isOneLine(rewritten));

        // The next launch checks against the current form.
        closeAllWindows();
        // Windows are closed and the quit flag is cleared before Event_Open, so the new launch
        // starts with no leftovers from the first one.
        Quit::resetForTests();
        AppInstance()->Event_Open();
        w = openWindow<PasswordWindow>();
        QVERIFY(w);
        typePassword(w, password.toLower());
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(accepted(w));
        // A file already in the current form is left byte for byte as it is.
        QCOMPARE(TestFiles::readAll(passwordPath(env)), rewritten);
        QCOMPARE(env.finish(), QString());
    }

    // A failed rewrite of an earlier-form file still lets the user in and keeps a readable file.
    void earlierFormRewriteFails() {
        // While limit is in scope the rewrite is expected to fail; the user still gets in, the
        // earlier file stays unchanged, and no other file is left beside it.
        TestEnv env;
        const QByteArray file = earlierForm("Secret123") + '\n';
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("secret123"));
        {
            // The limit covers only the click, so the reads and checks that follow are not
            // affected by it.
            FileSizeLimit limit(10);
            clickEnter(w);
        }
        QVERIFY(accepted(w));
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        QCOMPARE(QDir(env.prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{".CRKYQRYNSH.txt"});
        QCOMPARE(env.finish(), QString());
    }

    // The password file is read when it holds at most 4 KiB: its line followed by line ends up to
    // 4,096 bytes lets the user in; at 4,097 bytes the file cannot be read and is kept.
    void sizeLimit_data() {
        // The limit is inclusive: 4,096 bytes are read, while 4,097 give CannotRead and a quit.
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("4,096 bytes") << 4096 << true;
        QTest::newRow("4,097 bytes") << 4097 << false;
    }
    void sizeLimit() {
        QFETCH(int, size);
        QFETCH(bool, read);
        TestEnv env;
        const QByteArray line = TestFiles::CheapPasswordLine;
        // The line is padded with newlines up to the exact size; a line of L bytes gets size − L
        // of them.
        const QByteArray file = line + QByteArray(size - line.size(), '\n');
        TestFiles::writeAll(passwordPath(env), file);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        // An answer is set only when a box is expected, since a read file shows none.
        if (!read)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QCOMPARE(shownTexts(), read ? QStringList() : QStringList{CannotRead});
        QCOMPARE(accepted(w), read);
        QCOMPARE(Quit::hasQuit(), !read);
        // In both cases the file stays as it was: an oversized file is neither cut down nor
        // removed.
        QCOMPARE(TestFiles::readAll(passwordPath(env)), file);
        QCOMPARE(env.finish(), QString());
    }

    // Nothing is read of a password file that is not a regular file of a few bytes.
    void unreadableFileQuits_data() {
        // folderIsFile rows replace the whole preferences folder, and kind is then not used; every
        // other row puts an odd entry at the password path.
        QTest::addColumn<bool>("folderIsFile");
        QTest::addColumn<TestFiles::NotAFile>("kind");
        QTest::newRow("a file in place of the preferences folder") << true << TestFiles::NotAFile::Folder;
        QTest::newRow("a folder in place of the password file") << false << TestFiles::NotAFile::Folder;
        QTest::newRow("FIFO") << false << TestFiles::NotAFile::Fifo;
        QTest::newRow("link to /dev/zero") << false << TestFiles::NotAFile::LinkToZero;
        QTest::newRow("larger than the limit") << false << TestFiles::NotAFile::Oversized;
    }
    void unreadableFileQuits() {
        QFETCH(bool, folderIsFile);
        QFETCH(TestFiles::NotAFile, kind);
        TestEnv env;
        if (folderIsFile) {
            // TestEnv's preferences folder is removed first so that a plain file holding "x" can
            // take its path.
            QVERIFY(QDir(env.prefsFolder()).removeRecursively());
            TestFiles::writeAll(env.prefsFolder(), "x");
        } else {
            // Sizes are taken from PasswordStore::MaxFileBytes, so the oversized row goes just
            // beyond the gate's own limit.
            TestFiles::place(kind, passwordPath(env), PasswordStore::MaxFileBytes);
        }
        // Only a regular file loses the permissions of others: a folder or a FIFO keeps its mode.
        const bool notAFile =
            !folderIsFile && (kind == TestFiles::NotAFile::Folder || kind == TestFiles::NotAFile::Fifo);
        // The folder or FIFO gets a known mode of 0755, so the later check can show it was left as
        // it was.
        if (notAFile)
            QCOMPARE(::chmod(QFile::encodeName(passwordPath(env)).constData(), 0755), 0);
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        {
            // The watch wraps only the click; by the assertion message, a fired watch means the
            // gate waited on the FIFO.
            FifoWatch watch(passwordPath(env));
            clickEnter(w);
            QVERIFY2(!watch.fired(), "the gate waited on the FIFO");
        }
        QCOMPARE(shownTexts(), QStringList{CannotRead});
        if (folderIsFile)
            QCOMPARE(MsgBox::shown().at(0).detail, QStringLiteral("The preferences folder cannot be located."));
        QVERIFY(Quit::hasQuit());
        if (folderIsFile)
            QCOMPARE(TestFiles::readAll(env.prefsFolder()), QByteArray("x"));
        else
            QVERIFY(TestFiles::stillThere(kind, passwordPath(env), PasswordStore::MaxFileBytes));
        if (notAFile)
            QCOMPARE(TestFiles::modeOf(passwordPath(env)), 0755);
        QVERIFY(!QFileInfo::exists(prefsPath(env)));
        QCOMPARE(env.finish(), QString());
    }

    // A home folder whose name is not UTF-8 reads with replacement characters, so its preferences
    // folder cannot be located: the message says so, and nothing is made.
    void homeNameNotUtf8Quits() {
        TestEnv env;
        // The folder name ends in the lone byte 0xE9, which is not valid UTF-8.
        const QByteArray home = QFile::encodeName(env.home()) + "/caf\xe9";
        QCOMPARE(::mkdir(home.constData(), 0700), 0);
        // Both HOME and XDG_CONFIG_HOME point into that folder, so the preferences folder is
        // looked for beneath it.
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QCOMPARE(shownTexts(), QStringList{CannotRead});
        QCOMPARE(MsgBox::shown().at(0).detail, QStringLiteral("The preferences folder cannot be located."));
        QVERIFY(Quit::hasQuit());
        // Nothing at all is made below the new home, not even a .config folder.
        QCOMPARE(TestFiles::rawNamesBelow(home), QList<QByteArray>());
        QCOMPARE(env.finish(), QString());
    }

    // The password file is the user's alone whatever the umask, also when an earlier-form file
    // that others could read is rewritten.
    void storedOwnerOnly_data() {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("adopted") << false;
        QTest::newRow("earlier form rewritten") << true;
    }
    void storedOwnerOnly() {
        QFETCH(bool, earlierFile);
        TestEnv env;
        // A 022 umask would give new files 0644, and the stored file must still come out as 0600.
        const Umask usual(022);
        if (earlierFile) {
            TestFiles::writeAll(passwordPath(env), earlierForm("Secret123") + '\n');
            // This step first confirms that the earlier file really starts out readable by group
            // and others.
            QCOMPARE(TestFiles::modeOf(passwordPath(env)), 0644);
        }
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        // An earlier-form file is rewritten without asking, so only the adopt path needs an
        // answer.
        if (!earlierFile)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QVERIFY(openWindow<CP>());
        QVERIFY(TestFiles::readAll(passwordPath(env)).startsWith("$argon2id$"));
        QCOMPARE(TestFiles::modeOf(passwordPath(env)), 0600);
        QCOMPARE(env.finish(), QString());
    }

    // A password file found in place, copied in or restored from a backup, becomes the user's alone
    // as soon as the gate reads it, whatever the answer: it loses the permissions of group and
    // others and keeps the rest. One reached through a link is read, and neither the link nor the
    // file it leads to changes; nor does another user's file.
    void foundFileLosesOthersAccess_data() {
        // before and after are octal modes, and the expected result clears the group and others
        // bits: 0644 becomes 0600, 02644 becomes 02600 with setgid kept, and 0444 becomes 0400.
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("othersFile");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("typed");
        const QString right = QStringLiteral("Secret123"), wrong = QStringLiteral("Secret124");
        QTest::newRow("readable by all") << false << false << 0644 << 0600 << right;
        QTest::newRow("readable by all, wrong password") << false << false << 0644 << 0600 << wrong;
        QTest::newRow("writable by the group") << false << false << 0660 << 0600 << right;
        QTest::newRow("setgid") << false << false << 02644 << 02600 << right;
        QTest::newRow("made read-only by the user") << false << false << 0444 << 0400 << right;
        QTest::newRow("owner-only already") << false << false << 0600 << 0600 << right;
        // A linked file is read but its target keeps 0644.
        QTest::newRow("through a link") << true << false << 0644 << 0644 << right;
        // Only root could change it.
        if (::geteuid() == 0)
            QTest::newRow("another user's") << false << true << 0644 << 0644 << right;
    }
    // Only rows made under root chown the file to Nobody; such a file must keep its mode.
    void foundFileLosesOthersAccess() {
        QFETCH(bool, linked);
        QFETCH(bool, othersFile);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, typed);
        TestEnv env;
        const QByteArray file = TestFiles::CheapPasswordLine + '\n';
        // In the linked case the real file lives under the home's backup folder, and the password
        // path is a link to it.
        const QString target = linked ? env.home() + QStringLiteral("/backup/password") : passwordPath(env);
        TestFiles::writeAll(target, file);
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(before)), 0);
        if (othersFile)
            QCOMPARE(::chown(QFile::encodeName(target).constData(), Nobody, Nobody), 0);
        if (linked)
            QVERIFY(QFile::link(target, passwordPath(env)));
        // The mode seen at the password path is recorded before the gate runs, so the later check
        // can show the link went unchanged.
        const int linkMode = TestFiles::modeOf(passwordPath(env));

        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, typed);
        const bool right = typed == QLatin1String("Secret123");
        // A wrong password needs an answer for the Incorrect box; the mode rules hold for both
        // answers.
        if (!right)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QCOMPARE(shownTexts(), right ? QStringList() : QStringList{Incorrect});
        QCOMPARE(accepted(w), right);
        QCOMPARE(TestFiles::modeOf(target), after);
        QCOMPARE(QFileInfo(passwordPath(env)).isSymLink(), linked);
        // At the password path, a link must show the mode recorded earlier, and a plain file must
        // show the new mode.
        QCOMPARE(TestFiles::modeOf(passwordPath(env)), linked ? linkMode : after);
        QCOMPARE(TestFiles::readAll(target), file);
        QCOMPARE(env.finish(), QString());
    }

    // Two answers are set ahead of time, one for the adopt question and one for CannotStore. The
    // size limit makes the store fail, so nothing is adopted.
    void storeFailsQuits() {
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        {
            FileSizeLimit limit(10);
            clickEnter(w);
        }
        QCOMPARE(shownTexts(), (QStringList{AdoptQuestion, CannotStore}));
        QVERIFY(Quit::hasQuit());
        // Not adopted: no password file, no Control Window (whose close would write the main data file).
        QCOMPARE(QDir(env.prefsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(env.finish(), QString());
    }

    // savePassword is called twice without the window, using EnteredPassword.
    void twoWritesDiffer() {
        TestEnv env;
        EnteredPassword = QStringLiteral("Secret123");
        savePassword();
        const QByteArray first = TestFiles::readAll(passwordPath(env));
        savePassword();
        const QByteArray second = TestFiles::readAll(passwordPath(env));
        QVERIFY(isOneLine(first));
        QVERIFY(isOneLine(second));
        // Two writes of the same password must give different lines, yet each of them matches the
        // password in any case.
        QVERIFY(first != second);
        // matches takes the line without its trailing newline.
        QVERIFY(PasswordStore::matches(first.trimmed(), QStringLiteral("secret123")));
        QVERIFY(PasswordStore::matches(second.trimmed(), QStringLiteral("SECRET123")));
        QCOMPARE(env.finish(), QString());
    }

    // The field hides what is typed. Enter is enabled, and becomes the default button, only from
    // eight characters on; at seven, Return does nothing.
    void enterFollowsLength() {
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        QCOMPARE(w->ThisPassword()->echoMode(), QLineEdit::Password);
        QVERIFY(!w->Enter()->isEnabled());

        typePassword(w, QStringLiteral("abcdefg"));
        QVERIFY(!w->Enter()->isEnabled());
        QVERIFY(!w->Enter()->isDefault());
        QTest::keyClick(w->ThisPassword(), Qt::Key_Return);
        QCOMPARE(MsgBox::shown().size(), 0);

        QTest::keyClicks(w->ThisPassword(), QStringLiteral("h"));
        QVERIFY(w->Enter()->isEnabled());
        QVERIFY(w->Enter()->isDefault());

        // Backspace back down to seven characters turns Enter off and removes its default status
        // again.
        QTest::keyClick(w->ThisPassword(), Qt::Key_Backspace);
        QCOMPARE(w->ThisPassword()->text(), QStringLiteral("abcdefg"));
        QVERIFY(!w->Enter()->isEnabled());
        QVERIFY(!w->Enter()->isDefault());
        QTest::keyClick(w->ThisPassword(), Qt::Key_Return);
        QCOMPARE(MsgBox::shown().size(), 0);
        // No refused Return ever writes a password file.
        QVERIFY(!QFileInfo::exists(passwordPath(env)));
        QCOMPARE(env.finish(), QString());
    }

    void fieldTakesOnlyTwelveLettersAndDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Twelve characters at most, and only letters and digits; anything else is dropped as it
        // is typed.
        QTest::newRow("13th character") << "abcdefghijkl3"
                                        << "abcdefghijkl";
        QTest::newRow("blank") << "abc def"
                               << "abcdef";
        // The punctuation goes, leaving the eight letters a to h.
        QTest::newRow("punctuation") << "a.b,c-d_e!f$g'h"
                                     << "abcdefgh";
        QTest::newRow("digits and both cases") << "Ab1Cd2Ef3"
                                               << "Ab1Cd2Ef3";
    }
    void fieldTakesOnlyTwelveLettersAndDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestEnv env;
        PasswordWindow* w = PasswordWindowInstance();
        typePassword(w, typed);
        QCOMPARE(w->ThisPassword()->text(), kept);
        QCOMPARE(env.finish(), QString());
    }

    // Start-up to the gate, and closing the gate before a password was accepted.
    void closingGateQuits() {
        // Event_Open starts the program with no main data file: one account and 2026 as Year1,
        // then the password window at 20/50 with a 350×85 content area and an empty field.
        TestEnv env;
        AppInstance()->Event_Open();
        QCOMPARE(AccountNum, 1);
        QCOMPARE(Year1, QStringLiteral("2026"));
        PasswordWindow* w = openWindow<PasswordWindow>();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Domivo"));
        QCOMPARE(w->Left(), 20);
        QCOMPARE(w->Top(), 50);
        QCOMPARE(w->content()->size(), QSize(350, 85));
        QVERIFY(w->ThisPassword()->text().isEmpty());

        typePassword(w, QStringLiteral("Secret123"));
        // Closing the window before any password is accepted quits, and nothing is written to the
        // preferences folder.
        w->close();
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        QCOMPARE(QDir(env.prefsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(env.finish(), QString());
    }

    // Closing the still open password window after adopting quits the ordinary way.
    void closingGateAfterAdoptingSaves() {
        // Once a password has been adopted, closing the still-open password window quits the
        // ordinary way and writes the main data file.
        TestEnv env;
        AppInstance()->Event_Open();
        PasswordWindow* w = openWindow<PasswordWindow>();
        typePassword(w, QStringLiteral("Secret123"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        clickEnter(w);
        QVERIFY(openWindow<CP>());
        w->close();
        QVERIFY(Quit::hasQuit());
        QVERIFY(WindowRegistry::all().isEmpty());
        // The expected file lists five years, each one more than the last, starting from 2026.
        QCOMPARE(TestFiles::readAll(prefsPath(env)),
                 QByteArray("#AccountNum 1\n#AccountTotal 1\n#Year1 2026\n#Year2 2027\n#Year3 2028\n#Year4 2029\n"
                            "#Year5 2030\n"));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestPassword)
#include "tst_Password.moc"
