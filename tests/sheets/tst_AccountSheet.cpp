/*
 * Qt Test suite for the Account sheet window. Most tests build a fresh TestEnv, set the global
 * AccountNum to 1, open the sheet through AccountInstance(), and then check its widgets, focus
 * behaviour, file reading and writing, and failure messages. Input files are prepared with
 * TestFiles and accountBytes, and each resulting file is compared after closeSheet, because the
 * tests expect the file to be written when the sheet closes. Every test ends by requiring
 * env.finish() to return an empty string. The helpers below share one field order: 28 data fields,
 * then the notes, then 29 labels.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/AppWindow.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/SheetFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <ctime>

namespace {

// The processor time this thread has used, in milliseconds: the work it did, however busy the
// machine is with other things.
qint64 threadCpuMs() {
    // Zero-initialised. The return value of clock_gettime is not checked, so if the call fails the
    // result is 0. CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so time spent
    // waiting for window events is not included.
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The nanoseconds are truncated to whole milliseconds. For example, 2 s and 345,678,901 ns
    // give 2000 + 345 = 2345.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The labels a new account starts with, in order 0 to 28.
const QStringList defaultLabels = {"Investor #1:",
                                   " %",
                                   "Investor #2:",
                                   "%",
                                   "Investor #3:",
                                   " %",
                                   "Investor #4:",
                                   " %",
                                   "Property Address:",
                                   "Rent Start:",
                                   "Rent Late:",
                                   "Tenant:",
                                   "2nd Adult:",
                                   "Others:",
                                   "Pets:",
                                   "Tel #s:",
                                   "Email Add:",
                                   "Cell #s:",
                                   "Spare",
                                   "Auto Tag:",
                                   "Driver Lic:",
                                   "Tenant SSN:",
                                   "2nd Adult SSN:",
                                   "Emergency Contact:",
                                   "Tel #:",
                                   "Relationship:",
                                   "Spare",
                                   "Spare",
                                   "Notes:"};

// The tests set AccountNum to 1 before opening the sheet and expect its file in this numbered
// folder under the test preferences folder.
QString accountFolder(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/Domivo/1"); }
// The sheet's data file. largestFile uses a path of its own, because it calls SheetFiles directly.
QString accountFile(const TestEnv& env) { return accountFolder(env) + QStringLiteral("/Account"); }

using TestFiles::accountBytes;

// 28 data fields, the notes and 29 labels, each text distinct so that a shift shows.
QStringList distinctFields() {
    // The result holds 58 entries: indices 0 to 27 are data fields, 28 is the notes and 29 to 57
    // are labels. sheetTexts and accountBytes use the same indices.
    QStringList fields;
    for (int k = 0; k < 28; ++k)
        fields << QStringLiteral("data %1").arg(k);
    // The empty line between the second and fourth lines checks that blank paragraphs survive.
    // fullFileRoundTrip expects four blocks from this text.
    fields << QStringLiteral("first line\nsecond line\n\nfourth line");
    for (int j = 0; j < 29; ++j)
        fields << QStringLiteral("label %1").arg(j);
    // Non-ASCII letters and a currency sign in data field 3 check that the text survives encoding
    // to bytes and back unchanged.
    fields[3] = QStringLiteral("Müller, 12 € Straße");
    return fields;
}

// The texts of the sheet in file order.
QStringList sheetTexts(Account* sheet) {
    // Collected in the same order as distinctFields, so both lists can be compared with a single
    // QCOMPARE.
    QStringList texts;
    for (int k = 0; k < 28; ++k)
        texts << sheet->TextField1(k)->text();
    texts << sheet->TextArea1()->toPlainText();
    for (int j = 0; j < 29; ++j)
        texts << sheet->ParameterCell(j)->text();
    return texts;
}

// Closes the sheet and lets Qt free it.
void closeSheet(Account* sheet) {
    // The tests read the file right after this call, so the save on close and the deferred
    // deletion must both be done by the time this returns.
    sheet->close();
    processDeferredDeletes();
}

} // namespace

// QtTest runs each private slot as a test function. For a slot with a matching _data slot, it runs
// the test once per row added there.
class TestAccountSheet : public QObject {
    Q_OBJECT
private slots:
    // ---- Layout ----

    void labelsAndStyles() {
        TestEnv env;
        // A global that selects the account whose folder and file the sheet uses. Every sheet test
        // sets it before AccountInstance().
        AccountNum = 1;
        Account* sheet = AccountInstance();
        for (int k = 0; k < 29; ++k) {
            QLineEdit* label = sheet->ParameterCell(k);
            QVERIFY(label);
            QCOMPARE(label->text(), defaultLabels.at(k));
            // Labels 1, 3, 5 and 7 are the percent labels beside the four investors. They are
            // centred, while every other label is right-aligned.
            const bool centred = k == 1 || k == 3 || k == 5 || k == 7;
            // The vertical alignment bits are masked out, so only the horizontal alignment is
            // compared.
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, centred ? Qt::AlignHCenter : Qt::AlignRight);
            QVERIFY(label->font().bold());
            // Labels are drawn on a yellow base (0xFF, 0xFF, 0x66). The data fields are not
            // checked for colour.
            QCOMPARE(label->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x66));
            QCOMPARE(label->height(), 22);
        }
        for (int k = 0; k < 28; ++k) {
            QLineEdit* field = sheet->TextField1(k);
            QVERIFY(field);
            QVERIFY(field->text().isEmpty());
            QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QVERIFY(!field->font().bold());
            QCOMPARE(field->height(), 22);
        }
        // The sets hold exactly these members.
        QVERIFY(!sheet->ParameterCell(29));
        QVERIFY(!sheet->ParameterCell(-1));
        QVERIFY(!sheet->TextField1(28));
        QCOMPARE(env.finish(), QString());
    }

    // One row per label index. The expected rectangles are in the coordinates of the content
    // widget below the menu bar.
    void labelAndFieldPlaces_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<QRect>("label");
        QTest::addColumn<QRect>("field"); // null for the notes label
        // The label and field overlap by one pixel. Label 0 spans x 20 to 122 (20 + 103 − 1), and
        // its field starts at 122.
        QTest::newRow("0") << 0 << QRect(20, 20, 103, 22) << QRect(122, 20, 298, 22);
        QTest::newRow("1") << 1 << QRect(432, 20, 30, 22) << QRect(461, 20, 40, 22);
        QTest::newRow("2") << 2 << QRect(514, 20, 90, 22) << QRect(603, 20, 298, 22);
        QTest::newRow("3") << 3 << QRect(912, 20, 30, 22) << QRect(941, 20, 40, 22);
        QTest::newRow("4") << 4 << QRect(20, 58, 103, 22) << QRect(122, 58, 298, 22);
        QTest::newRow("5") << 5 << QRect(432, 58, 30, 22) << QRect(461, 58, 40, 22);
        QTest::newRow("6") << 6 << QRect(514, 58, 90, 22) << QRect(603, 58, 298, 22);
        QTest::newRow("7") << 7 << QRect(912, 58, 30, 22) << QRect(941, 58, 40, 22);
        QTest::newRow("8") << 8 << QRect(20, 96, 194, 22) << QRect(212, 96, 769, 22);
        QTest::newRow("9") << 9 << QRect(20, 134, 103, 22) << QRect(122, 134, 366, 22);
        QTest::newRow("10") << 10 << QRect(500, 134, 103, 22) << QRect(602, 134, 379, 22);
        QTest::newRow("11") << 11 << QRect(20, 172, 103, 22) << QRect(122, 172, 366, 22);
        QTest::newRow("12") << 12 << QRect(500, 172, 103, 22) << QRect(602, 172, 379, 22);
        QTest::newRow("13") << 13 << QRect(20, 210, 103, 22) << QRect(122, 210, 859, 22);
        QTest::newRow("14") << 14 << QRect(20, 248, 103, 22) << QRect(122, 248, 859, 22);
        QTest::newRow("15") << 15 << QRect(20, 286, 103, 22) << QRect(122, 286, 366, 22);
        QTest::newRow("16") << 16 << QRect(500, 286, 103, 22) << QRect(602, 286, 379, 22);
        QTest::newRow("17") << 17 << QRect(20, 322, 103, 22) << QRect(122, 322, 366, 22);
        QTest::newRow("18") << 18 << QRect(500, 322, 103, 22) << QRect(602, 322, 379, 22);
        QTest::newRow("19") << 19 << QRect(20, 360, 103, 22) << QRect(122, 360, 366, 22);
        QTest::newRow("20") << 20 << QRect(500, 360, 103, 22) << QRect(602, 360, 379, 22);
        QTest::newRow("21") << 21 << QRect(20, 400, 103, 22) << QRect(122, 400, 366, 22);
        QTest::newRow("22") << 22 << QRect(500, 400, 108, 22) << QRect(607, 400, 374, 22);
        QTest::newRow("23") << 23 << QRect(21, 436, 150, 22) << QRect(170, 436, 303, 22);
        QTest::newRow("24") << 24 << QRect(485, 436, 53, 22) << QRect(537, 436, 196, 22);
        QTest::newRow("25") << 25 << QRect(744, 436, 101, 22) << QRect(844, 436, 137, 22);
        QTest::newRow("26") << 26 << QRect(21, 476, 103, 22) << QRect(123, 476, 330, 22);
        QTest::newRow("27") << 27 << QRect(465, 476, 103, 22) << QRect(567, 476, 414, 22);
        // Label 28 heads the notes and has no line edit beside it. The null rectangle makes the
        // test skip the field check.
        QTest::newRow("28") << 28 << QRect(20, 514, 151, 22) << QRect();
    }
    void labelAndFieldPlaces() {
        QFETCH(int, k);
        QFETCH(QRect, label);
        QFETCH(QRect, field);
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        // The parent is checked first: geometry() is relative to the parent, so the rectangles
        // only mean something if the widget sits in content().
        QCOMPARE(sheet->ParameterCell(k)->parentWidget(), sheet->content());
        QCOMPARE(sheet->ParameterCell(k)->geometry(), label);
        if (!field.isNull()) {
            QCOMPARE(sheet->TextField1(k)->parentWidget(), sheet->content());
            QCOMPARE(sheet->TextField1(k)->geometry(), field);
        }
        QCOMPARE(env.finish(), QString());
    }

    void notesWarningButtonAndWindow() {
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        // Waiting until the window is exposed means the geometry and the menu bar height checked
        // below are final.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));

        QTextEdit* notes = sheet->TextArea1();
        QCOMPARE(notes->parentWidget(), sheet->content());
        // The notes start at y 552, which is 16 pixels below the bottom of label 28 (514 + 22 =
        // 536), and span the content width minus 20 on each side (1000 − 39 = 961).
        QCOMPARE(notes->geometry(), QRect(20, 552, 961, 64));
        QVERIFY(notes->toPlainText().isEmpty());
        QVERIFY(!notes->isReadOnly());
        // The notes wrap lines and scroll only vertically, so the horizontal scroll bar is turned
        // off.
        QVERIFY(notes->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
        QCOMPARE(notes->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(notes->lineWrapMode() != QTextEdit::NoWrap);
        // With tabChangesFocus, Tab moves the focus instead of inserting a TAB. tabOrder relies on
        // this.
        QVERIFY(notes->tabChangesFocus());

        QLabel* warning = sheet->Label1();
        QCOMPARE(warning->text(), QStringLiteral("Tabs are not permitted in fields!"));
        QCOMPARE(warning->geometry(), QRect(50, 629, 223, 20));
        QVERIFY(warning->font().bold());
        QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0x00));
        // With no focus policy, the warning label never enters the tab order that tabOrder walks.
        QCOMPARE(warning->focusPolicy(), Qt::NoFocus);

        QPushButton* button = sheet->Screenshot();
        QCOMPARE(button->text(), QStringLiteral("Make Screenshot"));
        QCOMPARE(button->geometry(), QRect(803, 629, 147, 20));
        // Neither default nor auto-default, so the button does not take Return presses meant for
        // the fields.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());

        // Content 1000 x 663 below the menu bar; the window cannot be resized, minimised or zoomed.
        QCOMPARE(sheet->content()->size(), QSize(1000, 663));
        QVERIFY(sheet->menuBarHeight() > 0);
        // Equal minimum and maximum sizes fix the window size.
        QCOMPARE(sheet->minimumSize(), sheet->maximumSize());
        // The window is the 663-pixel content plus the menu bar. For example, a 24-pixel menu bar
        // gives 1000 x 687.
        QCOMPARE(sheet->size(), QSize(1000, 663 + sheet->menuBarHeight()));
        QVERIFY(!(sheet->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(sheet->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(env.finish(), QString());
    }

    // The notes hide their selection while they do not have the focus, whichever way it left, and
    // show it again with the focus. A menu opened over them keeps it in view: the menu's commands
    // act on it.
    void notesSelectionHiddenWithoutFocus_data() {
        // leave picks how the focus leaves the notes. shown says whether the selection should
        // still be drawn afterwards.
        QTest::addColumn<QString>("leave");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Tab") << "tab" << false;
        QTest::newRow("click on a field") << "click" << false;
        QTest::newRow("another window") << "window" << false;
        QTest::newRow("menu") << "menu" << true;
    }
    void notesSelectionHiddenWithoutFocus() {
        QFETCH(QString, leave);
        QFETCH(bool, shown);
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        // An active window is needed for real focus-in and focus-out events, which the selection
        // display depends on.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTextEdit* notes = sheet->TextArea1();
        notes->setPlainText(QStringLiteral("Rent is due on the first day of each month"));
        notes->setFocus(Qt::MouseFocusReason);
        // Select All is sent as a key sequence, so the selection is made the way a user makes it.
        QTest::keySequence(notes, QKeySequence::SelectAll);
        QVERIFY(notes->hasFocus());

        // This is the baseline count with the focus held. The later checks compare against half of
        // it, which allows for antialiasing and cursor differences.
        const int focused = selectionPixels(notes);
        QVERIFY2(focused > 200, qPrintable(QString::number(focused)));

        // Both widgets are declared outside the branches so they live until the end of the test.
        // That way the closing steps can close them whichever branch ran.
        QWidget other;
        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        if (leave == QLatin1String("tab")) {
            QTest::keyClick(notes, Qt::Key_Tab);
        } else if (leave == QLatin1String("click")) {
            QTest::mouseClick(sheet->TextField1(13), Qt::LeftButton);
        } else if (leave == QLatin1String("window")) {
            // The other window is moved 700 pixels down and shrunk by 700 x 500. For a 1000 x 687
            // sheet this gives a 300 x 187 window whose top lies below the sheet, so it does not
            // cover the notes.
            other.setGeometry(sheet->geometry().translated(0, 700).adjusted(0, 0, -700, -500));
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else {
            // The menu pops up over the notes, at 40, 40 inside them.
            menu.popup(notes->mapToGlobal(QPoint(40, 40)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
        }
        QCOMPARE(notes->hasFocus(), leave == QLatin1String("menu")); // a popup leaves the focus where it was
        QVERIFY(notes->textCursor().hasSelection());
        if (shown) {
            // More than half the baseline, since the selection should look about as it did with
            // the focus.
            QVERIFY(selectionPixels(notes) > focused / 2);
        } else {
            QCOMPARE(selectionPixels(notes), 0);
            // The text itself is still drawn, as plain text.
            const QImage image = notes->grab().toImage();
            // Counts dark pixels (grey below 100) to prove that the text glyphs are still painted
            // while the selection highlight is not.
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width() - 20; ++x) // left of the scroll bar
                    ink += qGray(image.pixel(x, y)) < 100;
            QVERIFY(ink > 100);
        }

        // With the focus back, so is the selection.
        menu.close();
        other.close();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        notes->setFocus(Qt::MouseFocusReason);
        QVERIFY(notes->hasFocus());
        // The same half-baseline check as the menu case, now made after the focus has really
        // returned.
        QVERIFY(selectionPixels(notes) > focused / 2);
        QCOMPARE(env.finish(), QString());
    }

    // ---- Files ----

    // Labels, data fields and the notes keep the texts of any length that a file brings: its 100,000
    // characters come back whole, a field that holds them takes pastes and keystrokes past a line
    // edit's default 32,767 characters, up to their length, and closing the sheet writes it all.
    void longTexts() {
        TestEnv env;
        AccountNum = 1;
        // 100,000 characters is more than three times a QLineEdit's default maximum length of
        // 32,767.
        QString text(100000, u'a');
        for (qsizetype i = 0; i < text.size(); i += 1000)
            text[i] = QChar(char16_t(u'0' + i / 1000 % 10)); // a shifted or cut copy shows
        QStringList fields = distinctFields();
        fields[0] = text;                                // data field 0
        // The notes hold 200,001 characters in two paragraphs.
        fields[28] = text + QStringLiteral("\n") + text; // the notes
        fields[29 + 10] = text;                          // label 10
        fields[29 + 28] = text;                          // label 28, the last field of the file
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        Account* sheet = AccountInstance();
        QCOMPARE(sheetTexts(sheet), fields);

        // 40,000 characters is past 32,767, so the paste would be cut if the field kept the
        // default maximum length.
        const QString pasted = text.left(40000);
        QApplication::clipboard()->setText(pasted);
        // A data field and a label are both checked: labels are editable QLineEdits and are saved
        // like the data fields.
        for (QLineEdit* field : {sheet->TextField1(0), sheet->ParameterCell(10)}) {
            field->setFocus();
            QTest::keySequence(field, QKeySequence::SelectAll);
            QTest::keySequence(field, QKeySequence::Paste);
            // Key_Z without Shift types a lowercase 'z', which the expected texts below append.
            QTest::keyClick(field, Qt::Key_Z);
        }
        fields[0] = pasted + u'z';
        fields[29 + 10] = pasted + u'z';
        closeSheet(sheet);
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));
        QCOMPARE(env.finish(), QString());
    }

    // A note that holds a long run without a break opportunity (a pasted key, a damaged file)
    // opens, goes to its end and takes a keystroke without a visible delay; the run is wrapped
    // within the area, and what is typed is saved. Prose on its own keeps its word wrapping.
    void longUnbrokenNote_data() {
        // Each row is one note text, where a run without break opportunities starts in it, and for
        // notes without a run, the character that every line but the last must end in.
        QTest::addColumn<QString>("note");
        QTest::addColumn<qsizetype>("runAt"); // where the run starts; -1: none
        QTest::addColumn<QChar>("lineEnd");   // without a run: what every line but the last ends in
        // 300,000 characters, three times the 100,000 that longTexts uses.
        constexpr qsizetype length = 300000;
        QString digits;
        // One digit is added per step, so the loop stops at exactly 300,000 characters.
        for (int i = 0; digits.size() < length; ++i)
            digits += QString::number(i % 10);
        QString joined; // non-breaking hyphens are no break opportunities
        // Each step adds three characters, so 100,000 steps give exactly 300,000 characters.
        while (joined.size() < length)
            joined += QStringLiteral("ab\u2011");
        // The sentence is 33 characters long, so 30 copies make 990 characters that end in a
        // space.
        const QString prose = QStringLiteral("the tenant paid the rent on time ").repeated(30);
        const QChar none;
        QTest::newRow("letters") << QString(length, u'a') << qsizetype(0) << none;
        QTest::newRow("digits") << digits << qsizetype(0) << none;
        QTest::newRow("joined by non-breaking hyphens") << joined << qsizetype(0) << none;
        // The run starts right after the first prose, at index 990, and is followed by a space and
        // more prose in the same paragraph.
        QTest::newRow("within prose") << prose + QString(length, u'q') + u' ' + prose << prose.size() << none;
        // The newline starts a new block, so the run begins at 991, the start of the second
        // paragraph.
        QTest::newRow("in a later paragraph") << prose + u'\n' + QString(length, u'z') << prose.size() + 1 << none;
        // 200 copies of 990 characters make 198,000 characters of prose. Every wrapped line should
        // end in a space.
        QTest::newRow("prose only") << prose.repeated(200) << qsizetype(-1) << QChar(u' ');
        // 10,000 copies of the 10-character "rent-paid-" make 100,000 characters with no spaces.
        // Lines may break only after a hyphen.
        QTest::newRow("hyphenated, no spaces")
            << QStringLiteral("rent-paid-").repeated(10000) << qsizetype(-1) << QChar(u'-');
    }
    void longUnbrokenNote() {
        QFETCH(QString, note);
        QFETCH(qsizetype, runAt);
        QFETCH(QChar, lineEnd);
        TestEnv env;
        AccountNum = 1;
        QStringList fields = distinctFields();
        fields[28] = note;
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        // The timer starts before AccountInstance(), so reading the file and laying out the notes
        // count towards the limit.
        const qint64 start = threadCpuMs();
        Account* sheet = AccountInstance();
        QTextEdit* notes = sheet->TextArea1();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        notes->setFocus();
        // Ctrl+End moves to the end of the whole document, which means the layout must reach the
        // last character.
        QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
        // Read longer than the notes take, they cannot grow: a character goes first.
        QTest::keyClick(notes, Qt::Key_Backspace);
        QTest::keyClick(notes, Qt::Key_Exclam);
        // repaint() paints at once rather than scheduling a paint, so drawing the wrapped text is
        // part of the measured time.
        notes->viewport()->repaint();
        const qint64 elapsed = threadCpuMs() - start;
        // CPU time is used so that a busy machine does not fail the test. The limit is 1.5 s.
        QVERIFY2(elapsed < 1500, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
        QVERIFY(notes->textCursor().atEnd());

        const qreal width = notes->viewport()->width();
        // With runAt of -1 the first block is used, since std::max turns it into position 0.
        const QTextBlock block = notes->document()->findBlock(int(std::max(runAt, qsizetype(0))));
        const QTextLayout* layout = block.layout();
        // Every row is long enough to wrap into more than 100 lines at the notes' width.
        QVERIFY(layout->lineCount() > 100);
        if (runAt >= 0) {
            // The run is broken into lines that fill the area's width and no more.
            const int inRun = layout->lineForTextPosition(int(runAt - block.position()) + 2000).lineNumber();
            for (int n : {inRun, inRun + 1, inRun + 2}) {
                QVERIFY(layout->lineAt(n).naturalTextWidth() <= width);
                // More than 80% of the width shows the run is wrapped where the width runs out,
                // not into short pieces.
                QVERIFY(layout->lineAt(n).naturalTextWidth() > width * 0.8);
            }
        } else {
            // Every line ends at the end of a word.
            for (int n = 0; n + 1 < layout->lineCount(); ++n) {
                const QTextLine line = layout->lineAt(n);
                QCOMPARE(block.text().at(line.textStart() + line.textLength() - 1), lineEnd);
            }
        }

        closeSheet(sheet);
        // The Backspace removed the last character and '!' took its place, so the length is
        // unchanged.
        fields[28] = note.chopped(1) + u'!';
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));
        QCOMPARE(env.finish(), QString());
    }

    // Pasting such a run into an ordinary note takes no longer, and once it is gone again the
    // note wraps at word boundaries as before.
    void longUnbrokenRunPastedAndUndone() {
        TestEnv env;
        AccountNum = 1;
        QStringList fields = distinctFields();
        // 100 copies of the 33-character sentence make 3,300 characters in one paragraph.
        fields[28] = QStringLiteral("the tenant paid the rent on time ").repeated(100);
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        Account* sheet = AccountInstance();
        QTextEdit* notes = sheet->TextArea1();
        notes->setFocus();
        // Checks the first block: every line but the last must end in a space, and there must be
        // more than 10 lines to prove the text wraps at all.
        const auto linesEndAtWords = [notes] {
            const QTextBlock block = notes->document()->firstBlock();
            const QTextLayout* layout = block.layout();
            for (int n = 0; n + 1 < layout->lineCount(); ++n) {
                const QTextLine line = layout->lineAt(n);
                if (block.text().at(line.textStart() + line.textLength() - 1) != u' ')
                    return false;
            }
            return layout->lineCount() > 10;
        };
        QVERIFY(linesEndAtWords());

        // A 90,000-character run with no break opportunity.
        QApplication::clipboard()->setText(QString(90000, u'k'));
        const qint64 start = threadCpuMs();
        QTest::keySequence(notes, QKeySequence::Paste);
        QTest::keyClick(notes, Qt::Key_Exclam);
        notes->viewport()->repaint();
        const qint64 elapsed = threadCpuMs() - start;
        QVERIFY2(elapsed < 1500, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));

        // Two undo steps take back the typed '!' and the paste, and the test expects the original
        // text after them.
        QTest::keySequence(notes, QKeySequence::Undo);
        QTest::keySequence(notes, QKeySequence::Undo);
        QCOMPARE(notes->toPlainText(), fields[28]);
        QVERIFY(linesEndAtWords());
        closeSheet(sheet);
        // Since the text equals the original, the file must come back with the original bytes.
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));
        QCOMPARE(env.finish(), QString());
    }

    void newAccountWritesDefaults() {
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        // Opening a new account creates its folder; the file waits for the close.
        QVERIFY(QFileInfo(accountFolder(env)).isDir());
        QVERIFY(!QFileInfo::exists(accountFile(env)));
        closeSheet(sheet);

        // 29 TABs stand for the 28 empty data fields and the empty notes. Each default label then
        // follows with its own TAB.
        QByteArray plain(29, '\t');
        for (const QString& label : defaultLabels)
            plain += label.toUtf8() + '\t';
        // The expected file is the plain TAB layout passed through TestFiles::scramble, the same
        // step shortAndLongFiles applies to its plain inputs.
        QCOMPARE(TestFiles::readAll(accountFile(env)), TestFiles::scramble(plain));
        QCOMPARE(env.finish(), QString());
    }

    // A full file comes back into the controls and is written back byte for byte.
    void fullFileRoundTrip() {
        TestEnv env;
        AccountNum = 1;
        const QStringList fields = distinctFields();
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        Account* sheet = AccountInstance();
        QCOMPARE(sheetTexts(sheet), fields);
        // Four blocks: "first line", "second line", the empty line and "fourth line".
        QCOMPARE(sheet->TextArea1()->document()->blockCount(), 4);
        closeSheet(sheet);
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));
        QCOMPARE(env.finish(), QString());
    }

    // Whatever characters the notes area shows differently, a sheet opened and closed without an
    // edit writes back the bytes it read; edited notes are saved as the area shows them.
    void unchangedSheetKeepsItsBytes_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        // Field 0 is the first text of the file, so its byte-order mark sits at the very start of
        // the file.
        QTest::newRow("byte-order mark at the start") << 0 << QStringLiteral("\uFEFFdata");
        QTest::newRow("CR LF in the notes") << 28 << QStringLiteral("first\r\nsecond\r\n");
        QTest::newRow("lone CR in the notes") << 28 << QStringLiteral("first\rsecond");
        QTest::newRow("no-break space in the notes") << 28 << QStringLiteral("12\u00A0000 EUR");
        QTest::newRow("paragraph separator in the notes") << 28 << QStringLiteral("a\u2029b");
        // Data field 5 is a single-line edit, yet the CR LF and lone CR it holds must still come
        // back byte for byte.
        QTest::newRow("line breaks in a data field") << 5 << QStringLiteral("a\r\nb\rc");
    }
    void unchangedSheetKeepsItsBytes() {
        QFETCH(int, field);
        QFETCH(QString, text);
        TestEnv env;
        AccountNum = 1;
        QStringList fields = distinctFields();
        fields[field] = text;
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        // Opening and closing without any edit must rewrite the same bytes, even where a control
        // shows the characters differently.
        closeSheet(AccountInstance());
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));

        Account* sheet = AccountInstance();
        QTextEdit* notes = sheet->TextArea1();
        notes->setFocus();
        notes->moveCursor(QTextCursor::End);
        // A typed '!' at the end counts as an edit. After it, the notes are saved as the area
        // shows them.
        QTest::keyClicks(notes, QStringLiteral("!"));
        const QString shown = notes->toPlainText();
        QVERIFY(shown.endsWith(u'!'));
        closeSheet(sheet);
        // Only the notes take the shown text. The other fields, including a data field with line
        // breaks, are expected with their file texts.
        fields[28] = shown;
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(fields));
        QCOMPARE(env.finish(), QString());
    }

    void shortAndLongFiles_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QStringList>("expected"); // the 58 texts the sheet shows
        QStringList empty;
        // 58 empty strings: every text the sheet shows when a file has nothing for it.
        for (int i = 0; i < 58; ++i)
            empty << QString();
        QTest::newRow("zero bytes") << QByteArray() << empty;

        QStringList two = empty;
        two[0] = QStringLiteral("f0");
        two[1] = QStringLiteral("f1");
        // Only data fields 0 and 1 are filled. The other 56 texts stay empty, including the
        // labels.
        QTest::newRow("two fields") << QByteArray("f0\tf1\t") << two;

        // The first 32 entries are the 28 data fields, the notes and labels 0 to 2.
        QStringList upToLabel2 = distinctFields().mid(0, 32);
        QByteArray cut;
        for (const QString& f : upToLabel2)
            cut += f.toUtf8() + '\t';
        cut.chop(1); // the last field without its TAB still counts
        for (int i = upToLabel2.size(); i < 58; ++i)
            upToLabel2 << QString();
        QTest::newRow("cut after label 2") << cut << upToLabel2;

        QByteArray longer;
        for (const QString& f : distinctFields())
            longer += f.toUtf8() + '\t';
        // The two fields past the 58th are dropped: the sheet shows distinctFields() only.
        longer += "extra 1\textra 2\t";
        QTest::newRow("extra fields") << longer << distinctFields();
    }
    void shortAndLongFiles() {
        QFETCH(QByteArray, plain);
        QFETCH(QStringList, expected);
        TestEnv env;
        AccountNum = 1;
        // The plain bytes are passed through TestFiles::scramble before being written as the
        // sheet's file.
        TestFiles::writeAll(accountFile(env), TestFiles::scramble(plain));
        Account* sheet = AccountInstance();
        QCOMPARE(sheetTexts(sheet), expected);
        // What is saved is what the sheet shows: 58 fields, nothing more.
        closeSheet(sheet);
        // accountBytes(expected) always covers 58 fields. A short file is padded with empty texts
        // and a long one loses its extra fields.
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(expected));
        QCOMPARE(env.finish(), QString());
    }

    // A TAB pasted into a field or the notes is saved as a blank; no later field moves on reload.
    void pastedTabDoesNotShiftFields() {
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        // The clipboard text holds a TAB between 'a' and 'b'.
        QApplication::clipboard()->setText(QStringLiteral("a\tb"));
        QTest::keySequence(sheet->TextField1(5), QKeySequence::Paste);
        QTest::keySequence(sheet->TextArea1(), QKeySequence::Paste);
        QTest::keySequence(sheet->ParameterCell(10), QKeySequence::Paste);
        // The paste put a TAB into the controls; only the file must not hold it.
        QVERIFY(sheet->TextField1(5)->text().contains(u'\t'));
        QVERIFY(sheet->TextArea1()->toPlainText().contains(u'\t'));
        closeSheet(sheet);

        // 28 empty data fields, the notes with the pasted text, and then the 29 default labels,
        // for 58 texts in all.
        QStringList expected = QStringList(28, QString()) << QStringLiteral("a b") << defaultLabels;
        expected[5] = QStringLiteral("a b");
        expected[29 + 10] = defaultLabels.at(10) + QStringLiteral("a b"); // pasted at the end
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(expected));

        // Reopening must show "a b" in the same three places, which proves the blank, not a TAB,
        // was stored and that no field moved.
        sheet = AccountInstance();
        QCOMPARE(sheetTexts(sheet), expected);
        QCOMPARE(env.finish(), QString());
    }

    // ---- Focus ----

    void tabOrder() {
        TestEnv env;
        AccountNum = 1;
        Account* sheet = AccountInstance();
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        // The expected order is the 28 data fields, the notes, the 29 labels and the screenshot
        // button: 59 widgets reached with 58 Tab presses.
        QList<QWidget*> expected;
        for (int k = 0; k < 28; ++k)
            expected << sheet->TextField1(k);
        expected << sheet->TextArea1();
        for (int j = 0; j < 29; ++j)
            expected << sheet->ParameterCell(j);
        expected << sheet->Screenshot();

        // TabFocusReason starts the walk as if the first field had been tabbed into.
        expected.first()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), expected.first());
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The step number in the message shows which widget the focus skipped or stopped at.
            QVERIFY2(QApplication::focusWidget() == expected.at(i), qPrintable(QStringLiteral("step %1").arg(i)));
        }
        // Tab in the notes moves on and types nothing.
        QVERIFY(sheet->TextArea1()->toPlainText().isEmpty());
        sheet->TextArea1()->setFocus(Qt::MouseFocusReason);
        // The notes get text first, to show that the Tab leaves that text unchanged.
        QTest::keyClicks(sheet->TextArea1(), QStringLiteral("note"));
        QTest::keyClick(sheet->TextArea1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet->ParameterCell(0));
        QCOMPARE(sheet->TextArea1()->toPlainText(), QStringLiteral("note"));
        // Tabbing into label 0 leaves its text as it was.
        QCOMPARE(sheet->ParameterCell(0)->text(), defaultLabels.at(0));
        QCOMPARE(env.finish(), QString());
    }

    // ---- Through the Control Window ----

    void openedFromControlWindow() {
        TestEnv env;
        AccountNum = 1;
        CP* cp = CPInstance();
        QVERIFY(QTest::qWaitForWindowExposed(cp));
        // Only the window from CPInstance() is open at first, so the sheet is neither open nor
        // flagged open.
        QVERIFY(!openWindow<Account>());
        QVERIFY(!AccountOpen);

        // Clicking RB1 opens the sheet.
        QTest::mouseClick(cp->RB1(), Qt::LeftButton);
        Account* sheet = openWindow<Account>();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(sheet->isVisible());
        QVERIFY(cp->RB1()->isChecked());
        QVERIFY(AccountOpen);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Account 1: Account Info"));
        QVERIFY(cp->menuBarHeight() > 0);
        // The sheet lines up with the left edge of the CP window and sits 62 pixels below its menu
        // bar. For example, a top of 100 and a 24-pixel menu bar give 186.
        QCOMPARE(sheet->Left(), cp->Left());
        QCOMPARE(sheet->Top(), cp->Top() + cp->menuBarHeight() + 62);

        // A second click brings the same window: the file written meanwhile is not read again
        // and what was typed stays.
        QTest::keyClicks(sheet->TextField1(9), QStringLiteral("1 May"));
        // A different file is written while the sheet is open, to show that a second click does
        // not load it.
        TestFiles::writeAll(accountFile(env), accountBytes(distinctFields()));
        // The title is changed so the check below shows the second click sets it again.
        sheet->setWindowTitle(QStringLiteral("elsewhere"));
        QTest::mouseClick(cp->RB1(), Qt::LeftButton);
        QCOMPARE(openWindow<Account>(), sheet);
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Account 1: Account Info"));
        QCOMPARE(sheet->TextField1(9)->text(), QStringLiteral("1 May"));
        // Label 0 still shows its default, not distinctFields' "label 0", which confirms the file
        // was not re-read.
        QCOMPARE(sheet->ParameterCell(0)->text(), defaultLabels.at(0));

        closeSheet(sheet);
        QVERIFY(!openWindow<Account>());
        // Closing the sheet unchecks RB1 and clears AccountOpen.
        QVERIFY(!cp->RB1()->isChecked());
        QVERIFY(!AccountOpen);
        // The close overwrites the file written meanwhile with the sheet's texts: 29 empty texts,
        // the default labels and "1 May" in data field 9.
        QStringList saved = QStringList(29, QString()) << defaultLabels;
        saved[9] = QStringLiteral("1 May");
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(saved));
        QCOMPARE(env.finish(), QString());
    }

    // The sheet opened first, so the Control Window closes first as the program quits; the
    // sheet still saves and brings no Control Window back.
    void closedAfterControlWindow() {
        TestEnv env;
        AccountNum = 1;
        // The sheet is opened before the CP window.
        Account* sheet = AccountInstance();
        QVERIFY(openWindow<CP>());
        QTest::keyClicks(sheet->TextField1(0), QStringLiteral("Ann"));
        // Quitting closes both windows. processDeferredDeletes then lets the closes finish before
        // the checks.
        Quit::quitApplication();
        processDeferredDeletes();
        QVERIFY(Quit::hasQuit());
        QVERIFY(!openWindow<CP>());
        QVERIFY(!openWindow<Account>());
        QVERIFY(!AccountOpen);
        // The saved file holds the typed "Ann" in data field 0. This shows the sheet saved even
        // though the CP window closed first.
        QStringList saved = QStringList(29, QString()) << defaultLabels;
        saved[0] = QStringLiteral("Ann");
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(saved));
        QCOMPARE(env.finish(), QString());
    }

    // ---- Failures ----

    void unreadableFileIsKept_data() { TestFiles::addNotAFileRows(); }
    void unreadableFileIsKept() {
        QFETCH(TestFiles::NotAFile, kind);
        TestEnv env;
        AccountNum = 1;
        // A path of the given kind is placed where the file should be, sized to
        // SheetFiles::MaxFileBytes where that applies.
        TestFiles::place(kind, accountFile(env), SheetFiles::MaxFileBytes);
        // Queues the Ok answer for the one message box this test expects when opening.
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        Account* sheet = nullptr;
        {
            // The watch covers only the opening, so fired() reports whether AccountInstance()
            // touched the path while it was a FIFO.
            FifoWatch watch(accountFile(env));
            sheet = AccountInstance();
            QVERIFY2(!watch.fired(), "the sheet waited on the FIFO");
        }
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(
            MsgBox::shown().at(0).text,
            QStringLiteral("The data file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(accountFile(env))));
        // The sheet still shows its default labels after the failed read.
        QCOMPARE(sheet->ParameterCell(0)->text(), defaultLabels.at(0));

        QTest::keyClicks(sheet->TextField1(0), QStringLiteral("typed"));
        QCOMPARE(sheet->TextField1(0)->text(), QString()); // read-only: nothing typed would be saved
        closeSheet(sheet);
        // Closing shows no second message, and the path is left as it was placed.
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(TestFiles::stillThere(kind, accountFile(env), SheetFiles::MaxFileBytes));
        QVERIFY(!AccountOpen);
        QCOMPARE(env.finish(), QString());
    }

    // A sheet file is written up to 4,718,592 bytes and not beyond: the old file stays. A file is read
    // up to that size when its sheet could write it back after any edit it accepts: the 57 one-line
    // texts here, read at 3,000 characters, are past their limit and cannot grow; one of 2,999
    // characters could grow to 3,000 bytes, one byte too many. (Through the files, not the window:
    // the notes area lays out megabytes slowly.)
    void largestFile_data() {
        // The 58 texts are sized to fill exactly 4,718,592 bytes. shortBy moves characters from
        // text 7 to the notes, and overBy makes the notes longer.
        QTest::addColumn<qsizetype>("shortBy"); // one text this much shorter than 3,000, the notes longer
        QTest::addColumn<qsizetype>("overBy");  // the notes this much longer still
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("error");
        // Every text is at its 3,000-character limit apart from the notes, so nothing can grow and
        // the file is both written and read.
        QTest::newRow("4718592 bytes, no room to grow") << qsizetype(0) << qsizetype(0) << true << true << QString();
        QTest::newRow("4718592 bytes, one byte of room too many")
            << qsizetype(1) << qsizetype(0) << true << false
            << QStringLiteral("It is too large for this sheet: with room for its texts to grow to their limits, it "
                              "would take 4718593 bytes, more than the 4718592 bytes that a data file may hold.");
        QTest::newRow("4718593 bytes") << qsizetype(0) << qsizetype(1) << false << false
                                       << QStringLiteral("The sheet holds 4718593 bytes, more than the 4718592 bytes "
                                                         "that a data file may hold.");
    }
    void largestFile() {
        QFETCH(qsizetype, shortBy);
        QFETCH(qsizetype, overBy);
        QFETCH(bool, written);
        QFETCH(bool, read);
        QFETCH(QString, error);
        TestEnv env;
        // The file sits directly in the prefs folder, because this test goes through SheetFiles
        // and never opens the window.
        const QString path = env.prefsFolder() + QStringLiteral("/Account");
        const QByteArray old = accountBytes(distinctFields());
        TestFiles::writeAll(path, old);
        // Text 7 is a data field. Each 'x' and 'n' is one byte in UTF-8.
        QStringList fields(58, QString(3000, u'x'));
        fields[7] = QString(3000 - shortBy, u'x');
        // With shortBy and overBy both 0, the notes take 4,718,592 − 171,000 − 58 = 4,547,534
        // characters. Adding the 57 × 3,000 other characters and 58 separators makes exactly
        // 4,718,592 bytes.
        fields[28] = QString(4718592 - 57 * 3000 - 58 + shortBy + overBy, u'n');
        QString failure;
        // save must refuse to write past 4,718,592 bytes and report why in failure.
        QCOMPARE(SheetFiles::save(path, fields, true, &failure), written);
        if (!written) {
            QCOMPARE(failure, error);
            // After a refused save, the old file keeps its bytes.
            QCOMPARE(TestFiles::readAll(path), old);
            // Nor is such a file read.
            TestFiles::writeAll(path, SheetFiles::serialize(fields, true));
            QStringList loaded;
            QCOMPARE(SheetFiles::load(path, SheetLimits::Sheet::Account, &loaded, &failure), SheetFiles::Load::Failed);
            QCOMPARE(failure, QStringLiteral("It is larger than the 4718592 bytes that are read of such a file."));
            QCOMPARE(env.finish(), QString());
            return;
        }
        // A file within the limit is written at exactly 4,718,592 bytes.
        QCOMPARE(TestFiles::readAll(path).size(), 4718592);
        QStringList loaded;
        QCOMPARE(SheetFiles::load(path, SheetLimits::Sheet::Account, &loaded, &failure),
                 read ? SheetFiles::Load::Loaded : SheetFiles::Load::Failed);
        if (read)
            QCOMPARE(loaded.mid(0, 58), fields);
        else
            QCOMPARE(failure, error);
        QCOMPARE(env.finish(), QString());
    }

    void failedWriteKeepsOldFile() {
        TestEnv env;
        AccountNum = 1;
        const QByteArray old = accountBytes(distinctFields());
        TestFiles::writeAll(accountFile(env), old);
        Account* sheet = AccountInstance();
        QTest::keyClicks(sheet->TextField1(0), QStringLiteral(" and more"));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        {
            // The limit applies only while the sheet closes, so the save is the write that fails.
            // The old file is far larger than 16 bytes.
            FileSizeLimit limit(16);
            sheet->close();
        }
        processDeferredDeletes();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text, QStringLiteral("File could not be created!"));
        // The failed save leaves the old file byte for byte.
        QCOMPARE(TestFiles::readAll(accountFile(env)), old);
        // No half-written file is left beside it.
        QCOMPARE(QDir(accountFolder(env)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Account")});
        // Even after the failed save, the sheet is closed and no longer flagged open.
        QVERIFY(!AccountOpen);
        QVERIFY(!openWindow<Account>());
        QCOMPARE(env.finish(), QString());
    }

    void accountFolderCannotBeCreated() {
        TestEnv env;
        AccountNum = 1;
        // A plain file takes the folder's path, so the folder cannot be created there.
        TestFiles::writeAll(accountFolder(env), "not a folder");
        MsgBox::setNextAnswer(MsgBox::Button::Ok); // opening cannot find the folder either
        Account* sheet = AccountInstance();
        QCOMPARE(MsgBox::shown().size(), 1);
        // The sheet still opens with its default labels despite the message.
        QCOMPARE(sheet->ParameterCell(0)->text(), defaultLabels.at(0));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        closeSheet(sheet);
        QCOMPARE(MsgBox::shown().size(), 2);
        QCOMPARE(MsgBox::shown().at(1).text, QStringLiteral("File could not be created!"));
        // The blocking file keeps its contents. The sheet does not replace it.
        QCOMPARE(TestFiles::readAll(accountFolder(env)), QByteArray("not a folder"));
        QVERIFY(!AccountOpen);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestAccountSheet)
#include "tst_AccountSheet.moc"
