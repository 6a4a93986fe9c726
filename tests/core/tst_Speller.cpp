/*
 * Tests how Speller picks a hunspell dictionary for the default locale, how it checks words and
 * suggests corrections, and how it splits text into words. choosesTheLocalesDictionary writes tiny
 * .aff/.dic pairs into a temporary folder and sets the locale and the dictionary folder before it
 * asks for Speller::instance(). cleanup(), which QTest runs after every test, puts back the system
 * locale and /usr/share/hunspell so later tests see the defaults. ownWordsAndSuggestions depends
 * on a dictionary in that default folder.
 */
#include "TestMain.h"

#include "platform/Speller.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A tiny dictionary file pair: name.aff and name.dic holding the words, in the given encoding.
void writeDictionary(const QString& folder, const QString& name, const QStringList& words, bool latin1) {
    QFile aff(folder + u'/' + name + QStringLiteral(".aff"));
    QVERIFY(aff.open(QIODevice::WriteOnly));
    // The .aff file's SET line declares the encoding the .dic file is written in.
    aff.write(latin1 ? "SET ISO8859-1\n" : "SET UTF-8\n");
    QFile dic(folder + u'/' + name + QStringLiteral(".dic"));
    QVERIFY(dic.open(QIODevice::WriteOnly));
    // A .dic file starts with a line holding the word count; for example, {"Grüße", "Hallo"}
    // becomes "2\nGrüße\nHallo\n".
    const QString text = QString::number(words.size()) + u'\n' + words.join(u'\n') + u'\n';
    // In Latin-1, ü and ß are written as one byte each.
    dic.write(latin1 ? text.toLatin1() : text.toUtf8());
}

// Turns the start and length spans that Speller::words returns into substrings, so whole lists can
// be compared.
QStringList wordTexts(const QString& text) {
    QStringList out;
    for (const Speller::Word& word : Speller::words(text, 0, text.size()))
        out << text.mid(word.start, word.length);
    return out;
}
} // namespace

class TestSpeller : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QLocale::setDefault(QLocale::system());
        Speller::setDictionaryFolder(QStringLiteral("/usr/share/hunspell"));
    }

    void choosesTheLocalesDictionary_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("latin1");
        QTest::addColumn<QString>("chosen"); // empty: none
        QTest::addColumn<QString>("known");  // a word the chosen dictionary holds
        const QStringList both{"de_DE", "en_US"};
        QTest::newRow("locale's own") << "de_DE" << both << false << "de_DE"
                                      << "Grüße";
        QTest::newRow("locale's own, Latin-1") << "de_DE" << both << true << "de_DE"
                                               << "Grüße";
        // With both dictionaries installed, a locale that has no dictionary falls back to en_US.
        QTest::newRow("other locale: en_US") << "fr_FR" << both << false << "en_US"
                                             << "hello";
        QTest::newRow("C locale: en_US") << "C" << both << false << "en_US"
                                         << "hello";
        QTest::newRow("only the locale's") << "de_DE" << QStringList{"de_DE"} << false << "de_DE"
                                           << "Grüße";
        // With only de_DE installed, fr_FR gets no dictionary, because de_DE is not taken as a
        // fallback.
        QTest::newRow("neither") << "fr_FR" << QStringList{"de_DE"} << false << ""
                                 << "";
        QTest::newRow("empty folder") << "en_US" << QStringList{} << false << ""
                                      << "";
    }
    void choosesTheLocalesDictionary() {
        QFETCH(QString, locale);
        QFETCH(QStringList, installed);
        QFETCH(bool, latin1);
        QFETCH(QString, chosen);
        QFETCH(QString, known);
        QTemporaryDir folder;
        for (const QString& name : installed)
            writeDictionary(folder.path(), name,
                            name == QStringLiteral("en_US") ? QStringList{"hello"} : QStringList{"Grüße", "Hallo"},
                            latin1);
        QLocale::setDefault(QLocale(locale));
        // The locale and the folder are both set before the instance is asked for its dictionary.
        Speller::setDictionaryFolder(folder.path());
        Speller& speller = Speller::instance();
        QCOMPARE(speller.dictionary(), chosen);
        QCOMPARE(speller.available(), !chosen.isEmpty());
        if (chosen.isEmpty()) {
            // Without a dictionary nothing is misspelled and nothing is suggested.
            QVERIFY(speller.isCorrect(QStringLiteral("xqzvw")));
            QVERIFY(speller.suggestions(QStringLiteral("xqzvw")).isEmpty());
            return;
        }
        QVERIFY(speller.isCorrect(known));
        QVERIFY(!speller.isCorrect(QStringLiteral("xqzvw")));
        // A word the other dictionary holds is not in this one.
        QVERIFY(
            !speller.isCorrect(chosen == QStringLiteral("en_US") ? QStringLiteral("Hallo") : QStringLiteral("hello")));
    }

    void ownWordsAndSuggestions() {
        Speller& speller = Speller::instance();
        // This needs a dictionary in the default folder that cleanup() restores.
        QVERIFY(speller.available());
        for (const char* word : {"Domivo", "Domivo's", "Mendel", "coloured", "quick"})
            QVERIFY2(speller.isCorrect(QString::fromUtf8(word)), word);
        for (const char* word : {"Teh", "brwn", "Domivoo"})
            QVERIFY2(!speller.isCorrect(QString::fromUtf8(word)), word);
        QVERIFY(speller.suggestions(QStringLiteral("Teh")).contains(QStringLiteral("The")));
        QVERIFY(speller.suggestions(QStringLiteral("brwn")).contains(QStringLiteral("brown")));
    }

    void words_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "Teh quick brwn fox." << QStringList{"Teh", "quick", "brwn", "fox"};
        QTest::newRow("apostrophes inside, quotes outside")
            << "Domivo's 'quoted' rock'n'roll ’tis" << QStringList{"Domivo's", "quoted", "rock'n'roll", "tis"};
        // Any token that contains a digit is dropped whole ("2nd", "555-1234", "abc1"), while "#s"
        // still yields "s".
        QTest::newRow("digits are no words") << "2nd Tel #s: 555-1234 abc1" << QStringList{"Tel", "s"};
        QTest::newRow("accents") << "naïve café, Grüße" << QStringList{"naïve", "café", "Grüße"};
        // A run of 61 letters is not a word, but a run of 60 is.
        QTest::newRow("too long to be a word")
            << QString(61, u'a') + u' ' + QString(60, u'b') << QStringList{QString(60, u'b')};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void words() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(wordTexts(text), words);
    }
};

DOMIVO_TEST(TestSpeller)
#include "tst_Speller.moc"
