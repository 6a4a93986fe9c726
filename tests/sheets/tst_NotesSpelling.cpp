/*
 * Tests spell checking in the account sheet's notes area. Each test opens the notes of account 1
 * and types keys or sets text. It then checks the marks in three ways: the words markedWords
 * reports, red pixels counted in a grab of the viewport, and the context menu opened by a
 * synthetic right click or keyboard request, whose suggestion actions it triggers. init and
 * cleanup both pin the speller to the same dictionary folder, so a test that points it elsewhere
 * affects only itself. Every test builds a TestEnv first and ends by requiring env.finish() to
 * return an empty string.
 */
#include "SpellingMarks.h"
#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "platform/MsgBox.h"
#include "platform/SpellCheck.h"
#include "platform/Speller.h"
#include "sheets/Account.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

namespace {
// The dictionary folder that init and cleanup both restore, so the empty folder set in
// withoutDictionaryNothingIsMarked lasts for that test only.
const QString dictionaries = QStringLiteral("/usr/share/hunspell");

// The red pixels drawn in the lower part of the line under text[from, from + length).
int redPixelsUnder(QTextEdit* area, int from, int length) {
    // cursorRect gives viewport coordinates, so the viewport grab and both caret rectangles share
    // one coordinate system.
    const QImage image = area->viewport()->grab().toImage();
    QTextCursor cursor(area->document());
    cursor.setPosition(from);
    const QRect start = area->cursorRect(cursor);
    cursor.setPosition(from + length);
    const QRect end = area->cursorRect(cursor);
    int red = 0;
    // Rows run from the middle of the first character's caret rectangle to two pixels below its
    // bottom, and stop at the image's edge. Columns run from just right of the start caret to just
    // before the end caret, so neighbouring words are left out; for "Teh", from = 0 and length =
    // 3.
    for (int y = start.center().y(); y <= start.bottom() + 2 && y < image.height(); ++y)
        for (int x = start.left() + 1; x < end.left(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when it is strongly red and weakly green and blue, so black or grey
            // antialiased text adds nothing.
            red += c.red() > 180 && c.green() < 110 && c.blue() < 110;
        }
    return red;
}

// Opens the context menu as a right click on the character at position would, and returns it.
QMenu* rightClick(QTextEdit* area, int position) {
    QTextCursor cursor(area->document());
    cursor.setPosition(position);
    // Two pixels right of the caret's centre lands inside the character that follows position, not
    // on the caret between two characters.
    const QPoint pos = area->cursorRect(cursor).center() + QPoint(2, 0);
    // The local point is in viewport coordinates, and the event goes to the viewport as a mouse
    // right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, area->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(area->viewport(), &event);
    // Null when no menu popped up; callers check it with QVERIFY.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The texts of the menu's entries before its first separator.
QStringList leadingEntries(const QMenu* menu) {
    QStringList out;
    for (const QAction* action : menu->actions()) {
        // Suggestions are listed before the first separator, so stopping there leaves the standard
        // entries out.
        if (action->isSeparator())
            break;
        out << action->text();
    }
    return out;
}

// The menu's entry of that text, or none.
QAction* entry(const QMenu* menu, const QString& text) {
    // Exact text match; the first such action wins.
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QTextEdit* openNotes() {
    // The global account number is set before the sheet instance is fetched, so the sheet is that
    // of account 1.
    AccountNum = 1;
    Account* sheet = AccountInstance();
    QTextEdit* notes = sheet->TextArea1();
    // The window is activated and the notes focused so that QTest key clicks reach them.
    sheet->activateWindow();
    notes->setFocus();
    return notes;
}
} // namespace

class TestNotesSpelling : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A fixed default locale keeps the results independent of the machine's locale.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        Speller::setDictionaryFolder(dictionaries);
    }
    void cleanup() {
        QLocale::setDefault(QLocale::system());
        Speller::setDictionaryFolder(dictionaries);
    }

    // Opening the sheet with empty notes does not load the dictionary; the first word does.
    void dictionaryLoadsOnFirstWord() {
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        // Neither character is a letter, so there is no word to check yet; the "a" that follows is
        // the first word.
        QTest::keyClicks(notes, QStringLiteral(" ,"));
        QVERIFY(!Speller::isLoaded());
        QTest::keyClicks(notes, QStringLiteral("a"));
        QVERIFY(Speller::isLoaded());
        QCOMPARE(env.finish(), QString());
    }

    void typedWordsAreMarked() {
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QTest::keyClicks(notes, QStringLiteral("Teh quick brwn fox"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("Teh quick brwn fox"));
        QCOMPARE(markedWords(notes), (QStringList{"Teh", "brwn"}));
        // What the user sees: a red underline under the two, none under the others.
        QVERIFY(redPixelsUnder(notes, 0, 3) > 0);
        QCOMPARE(redPixelsUnder(notes, 4, 5), 0);
        QVERIFY(redPixelsUnder(notes, 10, 4) > 0);
        QCOMPARE(redPixelsUnder(notes, 15, 3), 0);
        // The program's own name passes, a loaded note is checked as well.
        notes->setPlainText(QStringLiteral("Domivo keeps Domivo's notes.\nA secnd line"));
        QCOMPARE(markedWords(notes), QStringList{"secnd"});
        QCOMPARE(env.finish(), QString());
    }

    // Editing a long paragraph rechecks only around the change: the marks must stay those of a
    // fresh check of the whole text.
    void editsKeepTheMarksRight_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QStringList>("marked");
        const QString text = QStringLiteral("Teh quick brwn fox jumpd over the lazy dgo");
        // at and removed are offsets into before. Here "o" goes in at 12, between "br" and "wn",
        // which gives "brown".
        QTest::newRow("mend a word") << text << 12 << 0 << "o" << QStringList{"Teh", "jumpd", "dgo"};
        // Removing one character at 5 drops the "u" of "quick", which leaves "qick".
        QTest::newRow("spoil a word") << text << 5 << 1 << "" << QStringList{"Teh", "qick", "brwn", "jumpd", "dgo"};
        QTest::newRow("split a word") << "Teh quickbrown fox" << 9 << 0 << " " << QStringList{"Teh"};
        // Offset 9 is the blank after "quick"; removing it joins two words into one unknown word.
        QTest::newRow("join two words") << text << 9 << 1 << "" << QStringList{"Teh", "quickbrwn", "jumpd", "dgo"};
        QTest::newRow("insert at the start")
            << text << 0 << 0 << "Teh " << QStringList{"Teh", "Teh", "brwn", "jumpd", "dgo"};
        // "dgo" spans 39–41, the last three of the text's 42 characters.
        QTest::newRow("replace at the end") << text << 39 << 3 << "dog" << QStringList{"Teh", "brwn", "jumpd"};
        QTest::newRow("paste words") << text << 19 << 0 << "realy and truely "
                                     << QStringList{"Teh", "brwn", "realy", "truely", "jumpd", "dgo"};
        // The single blank at 3 becomes ",  ", so every later word moves two characters right
        // while the marked words stay the same.
        QTest::newRow("shift the rest") << text << 3 << 1 << ",  " << QStringList{"Teh", "brwn", "jumpd", "dgo"};
        QTest::newRow("new line") << text << 15 << 0 << "\nsecnd "
                                  << QStringList{"Teh", "brwn", "secnd", "jumpd", "dgo"};
        QTest::newRow("join lines") << "Teh quick\nbrwn fox" << 9 << 1 << "" << QStringList{"Teh", "quickbrwn"};
        // The selection covers the whole of before, so the text ends empty.
        QTest::newRow("remove everything") << text << 0 << int(text.size()) << "" << QStringList{};
    }
    void editsKeepTheMarksRight() {
        QFETCH(QString, before);
        QFETCH(int, at);
        QFETCH(int, removed);
        QFETCH(QString, inserted);
        QFETCH(QStringList, marked);
        TestEnv env;
        QTextEdit* notes = openNotes();
        // The same sentence many times over, as one paragraph, with the edit in its last copy.
        const QString filler = QStringLiteral("Nothing wrng here. ").repeated(200);
        notes->setPlainText(filler + before);
        QTextCursor cursor(notes->document());
        cursor.setPosition(int(filler.size()) + at);
        // The anchor stays at the start, so insertText replaces the removed characters; when
        // removed is 0, it is a plain insertion.
        cursor.setPosition(int(filler.size()) + at + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        QStringList expected(200, QStringLiteral("wrng"));
        expected += marked;
        QCOMPARE(markedWords(notes), expected);
        QCOMPARE(env.finish(), QString());
    }

    void contextMenuOffersSuggestions_data() {
        // Positions 1, 12 and 6 fall inside "Teh", "brwn" and "quick".
        QTest::addColumn<int>("position"); // of the character clicked in "Teh quick brwn fox"
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("result"); // empty: no suggestions offered
        QTest::newRow("Teh") << 1 << "The"
                             << "The quick brwn fox";
        QTest::newRow("brwn") << 12 << "brown"
                              << "Teh quick brown fox";
        QTest::newRow("correct word") << 6 << ""
                                      << "";
    }
    void contextMenuOffersSuggestions() {
        QFETCH(int, position);
        QFETCH(QString, suggestion);
        QFETCH(QString, result);
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QTest::keyClicks(notes, QStringLiteral("Teh quick brwn fox"));
        QMenu* menu = rightClick(notes, position);
        QVERIFY(menu);
        // The standard entries stay, after the suggestions.
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("select-all")));
        const QStringList leading = leadingEntries(menu);
        if (result.isEmpty()) {
            // With no suggestions, the undo entry is among the entries before the first separator.
            QVERIFY(leading.contains(menu->findChild<QAction*>(QStringLiteral("edit-undo"))->text()));
            menu->close();
            QCOMPARE(env.finish(), QString());
            return;
        }
        QVERIFY2(leading.contains(suggestion), qPrintable(leading.join(u',')));
        entry(menu, suggestion)->trigger();
        menu->close();
        QCOMPARE(notes->toPlainText(), result);
        QVERIFY(!markedWords(notes).contains(suggestion));
        // One undo brings the word back.
        notes->undo();
        QCOMPARE(notes->toPlainText(), QStringLiteral("Teh quick brwn fox"));
        QCOMPARE(env.finish(), QString());
    }

    // A suggestion chosen after the word has changed replaces nothing.
    void staleSuggestionChangesNothing() {
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QTest::keyClicks(notes, QStringLiteral("Teh quick"));
        QMenu* menu = rightClick(notes, 1);
        QVERIFY(menu);
        QAction* the = entry(menu, QStringLiteral("The"));
        QVERIFY(the);
        QTextCursor inside(notes->document());
        inside.setPosition(1);
        // The word changes after the menu was built and before its action is triggered, so the
        // action's word no longer matches and the text stays as edited.
        inside.insertText(QStringLiteral("x"));
        the->trigger();
        menu->close();
        QCOMPARE(notes->toPlainText(), QStringLiteral("Txeh quick"));
        QCOMPARE(env.finish(), QString());
    }

    // A suggestion longer than its word replaces it only while the notes stay within their 100,000
    // characters; otherwise the word stays and the user is told.
    void suggestionWithinTheNotesLimit_data() {
        QTest::addColumn<int>("length"); // of the notes before
        QTest::newRow("99999") << 99999;
        QTest::newRow("100000") << 100000;
    }
    void suggestionWithinTheNotesLimit() {
        QFETCH(int, length);
        TestEnv env;
        // 19 + 16 × 6250 = 100019 characters, cut to length. "brown" is one character longer than
        // "brwn": 99999 becomes 100000 and fits, while 100000 would become 100001.
        QString note = QStringLiteral("Teh quick brwn fox ") + QStringLiteral("the rent is due ").repeated(6250);
        note.truncate(length);
        // 28 empty fields, then the note, then the default labels, written to disk before the
        // sheet is opened so that it loads this note.
        QStringList fields = QStringList(28, QString()) << note;
        for (const char* label : Account::DefaultLabels)
            fields << QString::fromUtf8(label);
        TestFiles::writeAll(env.prefsFolder() + QStringLiteral("/Domivo/1/Account"), TestFiles::accountBytes(fields));
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QCOMPARE(notes->toPlainText(), note);
        QMenu* menu = rightClick(notes, 12);
        QVERIFY(menu);
        QAction* brown = entry(menu, QStringLiteral("brown"));
        QVERIFY(brown);
        const bool fits = length < 100000;
        if (!fits)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        brown->trigger();
        menu->close();
        // Offset 10, four characters: exactly "brwn".
        QCOMPARE(notes->toPlainText(), fits ? QString(note).replace(10, 4, QStringLiteral("brown")) : note);
        // Lets any queued message show before the boxes are counted.
        QCoreApplication::processEvents();
        QCOMPARE(MsgBox::shown().size(), fits ? 0 : 1);
        if (!fits)
            QCOMPARE(MsgBox::shown().at(0).text, QStringLiteral("The text is too long for the notes."));
        QCOMPARE(env.finish(), QString());
    }

    void keyboardMenuUsesTheTextCursor() {
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QTest::keyClicks(notes, QStringLiteral("Teh quick brwn"));
        // A keyboard request at (5, 5), far from "brwn". The suggestion "brown" can only come from
        // the text cursor, which sits at the end after "brwn".
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), notes->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(notes, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(leadingEntries(menu).contains(QStringLiteral("brown")));
        menu->close();
        QCOMPARE(env.finish(), QString());
    }

    void withoutDictionaryNothingIsMarked() {
        QTemporaryDir empty;
        // An empty folder holds no dictionary, so the speller has nothing to load.
        Speller::setDictionaryFolder(empty.path());
        TestEnv env;
        QTextEdit* notes = openNotes();
        QVERIFY(QTest::qWaitForWindowExposed(notes->window()));
        QTest::keyClicks(notes, QStringLiteral("Teh quick brwn fox"));
        QVERIFY(!Speller::instance().available());
        QCOMPARE(markedWords(notes), QStringList());
        QCOMPARE(redPixelsUnder(notes, 0, 3), 0);
        QMenu* menu = rightClick(notes, 1);
        QVERIFY(menu);
        // With no speller, the menu keeps its standard entries first and offers no suggestions.
        QVERIFY(leadingEntries(menu).contains(menu->findChild<QAction*>(QStringLiteral("edit-undo"))->text()));
        menu->close();
        // A missing dictionary must not bring up any message.
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestNotesSpelling)
#include "tst_NotesSpelling.moc"
