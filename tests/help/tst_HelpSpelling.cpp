/*
 * Checks that the Help window's text area shows no spelling marks on the shipped help text but
 * does mark a misspelling typed into it. It runs under an en_US default locale with dictionaries
 * taken from the system hunspell folder.
 */
#include "SpellingMarks.h"
#include "TestEnv.h"
#include "TestMain.h"

#include "help/Help.h"
#include "platform/Speller.h"

#include <QLocale>
#include <QTest>
#include <QTextEdit>

class TestHelpSpelling : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        Speller::setDictionaryFolder(QStringLiteral("/usr/share/hunspell"));
    }
    // Puts back the system locale so that later tests do not inherit en_US.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void helpTextShowsNoMarks() {
        TestEnv env;
        QTextEdit* area = HelpInstance()->TextArea1();
        QVERIFY(Speller::instance().available());
        QCOMPARE(markedWords(area), QStringList());
        // The area is checked: a misspelling typed into it is marked.
        QTextCursor end(area->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" Domivo is grate fun, realy."));
        // Of the typed words, only "realy" may be marked; "Domivo" and "grate" must pass unmarked.
        QCOMPARE(markedWords(area), QStringList{"realy"});
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestHelpSpelling)
#include "tst_HelpSpelling.moc"
