/*
 * Tests the Help window and its text. It checks the text's shape: thirteen sections of heading and
 * paragraph, joined by CR line ends. It checks the window's fixed size, menu bar and text area
 * settings, and the bold and colour styling of headings and warnings. It also checks that the
 * selection is drawn only while the area has the focus, that edits are lost when the window
 * closes, and that Show Help reaches a single window from different windows. stylingProblems
 * records the style each character should have, then walks every fragment of the document and
 * compares its format against that record.
 */
#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "core/PasswordWindow.h"
#include "help/Help.h"
#include "help/HelpText.h"
#include "platform/Menus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {
// The style one character should carry; any character outside a heading or warning stays Plain.
enum Style { Plain, Heading, Warning };

// Every run of characters whose weight or colour differs from what the help text asks for:
// headings bold blue, the two warnings bold red, everything else plain black.
QStringList stylingProblems(const QTextEdit* area) {
    const QString text = area->toPlainText();
    // One entry per character of the plain text, so that each fragment position p below can index
    // it directly.
    QList<Style> wanted(text.size(), Plain);
    QStringList problems;
    // Marks only the first occurrence of part; helpText() checks that each heading and warning
    // occurs exactly once. A missing part is reported and left unmarked.
    auto mark = [&](const QString& part, Style style) {
        const qsizetype at = text.indexOf(part);
        if (at < 0)
            problems << QStringLiteral("missing: ") + part;
        // The at >= 0 test keeps the loop from writing from index -1 when the part was not found.
        for (qsizetype i = at; at >= 0 && i < at + part.size(); ++i)
            wanted[i] = style;
    };
    for (const QString& heading : HelpText::headings())
        mark(heading, Heading);
    for (const QString& warning : HelpText::warnings())
        mark(warning, Warning);

    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool bold = format.fontWeight() >= QFont::Bold;
            // A colour counts only when the format carries a foreground brush, so text with the
            // default foreground passes as plain.
            const bool coloured = format.hasProperty(QTextFormat::ForegroundBrush);
            const QColor colour = format.foreground().color();
            for (int p = fragment.position(); p < fragment.position() + fragment.length(); ++p) {
                // value() yields Plain for any position past the end of wanted instead of reading
                // out of range.
                const Style style = wanted.value(p, Plain);
                // Plain text must be neither bold nor coloured other than black, while headings
                // must be bold (0,0,255) and warnings bold (255,0,0). A bold black character in a
                // heading therefore fails.
                const bool ok = style == Plain
                                    ? !bold && (!coloured || colour == QColor(Qt::black))
                                    : bold && colour == (style == Heading ? QColor(0, 0, 255) : QColor(255, 0, 0));
                if (!ok) {
                    // Reports at most one problem per fragment (its position and up to 15
                    // characters from there), then moves on to the next fragment.
                    problems << QStringLiteral("at %1 \"%2\"").arg(p).arg(text.mid(p, 15));
                    break;
                }
            }
        }
    }
    return problems;
}

// HelpText separates its lines with CR, and the area's plain text is compared against this string,
// so each CR becomes '\n'.
QString displayedHelpText() { return HelpText::text().replace(u'\r', u'\n'); }

int openHelpWindows() {
    int count = 0;
    for (AppWindow* window : WindowRegistry::all())
        count += qobject_cast<Help*>(window) != nullptr;
    return count;
}

// Activation is only requested here; the callers then wait with qWaitForWindowActive before
// relying on it.
void activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}
} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private slots:
    // The text itself: thirteen sections of heading and paragraph, CR line ends, nothing after
    // the last line, each heading and warning standing once where it belongs.
    void helpText() {
        const QStringList expected{"Introduction:",
                                   "Privacy:",
                                   "Navigation Through Sheets:",
                                   "Account Info Sheet:",
                                   "Income Sheets:",
                                   "Expense Sheets:",
                                   "Automatic Saving and Loading of Data:",
                                   "Accounts:",
                                   "Managing Parameter Labels:",
                                   "Screenshots:",
                                   "Misc.:",
                                   "Idea Credit:",
                                   "Icon Credit:"};
        QCOMPARE(HelpText::headings(), expected);
        const QString text = HelpText::text();
        QVERIFY(!text.contains(u'\n'));
        QVERIFY(!text.endsWith(u'\r'));
        const QStringList lines = text.split(u'\r');
        // Thirteen sections of heading, paragraph and blank line, minus the blank after the last,
        // give 13 * 3 - 1 = 38 lines.
        QCOMPARE(lines.size(), 13 * 3 - 1);
        for (int s = 0; s < 13; ++s) {
            QCOMPARE(lines.at(3 * s), expected.at(s));
            QVERIFY(!lines.at(3 * s + 1).isEmpty());
            if (s < 12)
                QVERIFY(lines.at(3 * s + 2).isEmpty());
        }
        // A second copy of any heading or warning would make mark() style the wrong occurrence.
        for (const QString& part : HelpText::headings() + HelpText::warnings())
            QCOMPARE(text.count(part), 1);
        QVERIFY(lines.at(4 * 3 + 1).contains(QLatin1String("integers only")));
        QVERIFY(
            lines.at(9 * 3 + 1).endsWith(QLatin1String("Zoom must not be used for this feature to work properly.")));
        QVERIFY(text.contains(QLatin1String("Domivo")));
        // The program's icon is its own picture, and the credit says so.
        QVERIFY(lines.at(12 * 3 + 1).contains(QLatin1String("drawn for Domivo by its developers")));
    }

    void windowAndStyling() {
        TestEnv env;
        Help* help = HelpInstance();
        QCOMPARE(help->windowTitle(), QStringLiteral("Help"));
        // The content is 350 x 334 with equal minimum and maximum sizes, so the window is fixed.
        // The area at (20, 20), sized 310 x 294, leaves 20 pixels on each side: 20 + 310 + 20 =
        // 350 and 20 + 294 + 20 = 334.
        QCOMPARE(help->content()->size(), QSize(350, 334));
        QCOMPARE(help->minimumSize(), help->maximumSize());
        QVERIFY(help->isVisible());
        QCOMPARE(help->menuBar()->actions().size(), 2);
        QCOMPARE(help->menuBar()->actions().at(0)->menu(), HelpMenuBarInstance()->menus().at(0));

        QTextEdit* area = help->TextArea1();
        QCOMPARE(area->objectName(), QStringLiteral("TextArea1"));
        QCOMPARE(area->geometry(), QRect(20, 20, 310, 294));
        // The area stays editable, yet Tab moves the focus instead of inserting a tab.
        QVERIFY(!area->isReadOnly());
        QVERIFY(area->tabChangesFocus());
        QCOMPARE(area->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The text is taller than the area, while the horizontal maximum of 0 shows that wrapping
        // to the widget width leaves nothing to scroll sideways.
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(area->toPlainText(), displayedHelpText());
        QCOMPARE(stylingProblems(area), QStringList());
        // Styling selects each heading and warning in turn; then nothing is left selected, and the
        // insertion point and the view are back at the start of the text.
        QVERIFY(!area->textCursor().hasSelection());
        QCOMPARE(area->textCursor().position(), 0);
        // The scroll position is read only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        QCOMPARE(env.finish(), QString());
    }

    // The selection shows while the text has the focus and is hidden while another window has it.
    void selectionHiddenWithoutFocus() {
        TestEnv env;
        Help* help = HelpInstance();
        activate(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTextEdit* area = help->TextArea1();
        area->setFocus(Qt::MouseFocusReason);
        QVERIFY(Menus::dispatch(QStringLiteral("EditSelectAll")));
        const int focused = selectionPixels(area);
        // The pixel count with focus is the baseline for the later checks, and it must exceed 200.
        QVERIFY2(focused > 200, qPrintable(QString::number(focused)));

        QWidget other;
        // The other window is placed 40 pixels to the right of Help so that it takes activation;
        // the cursor keeps its selection, but none is drawn.
        other.setGeometry(help->geometry().translated(help->width() + 40, 0));
        other.show();
        activate(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(area->textCursor().hasSelection());
        QCOMPARE(selectionPixels(area), 0);

        other.close();
        activate(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        area->setFocus(Qt::MouseFocusReason);
        // Half of the first count is enough after refocusing, so small drawing differences do not
        // fail the test.
        QVERIFY(selectionPixels(area) > focused / 2);
        QCOMPARE(env.finish(), QString());
    }

    // Edits last only as long as the window: a new window shows the original text and styling.
    void editsAreForgottenOnClose() {
        TestEnv env;
        Menus::dispatch(QStringLiteral("HelpShowHelp"));
        Help* help = openWindow<Help>();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTextEdit* area = help->TextArea1();
        area->setFocus();
        QVERIFY(Menus::dispatch(QStringLiteral("EditSelectAll")));
        // Select All followed by Cut empties the area before the replacement text is typed.
        QVERIFY(Menus::dispatch(QStringLiteral("EditCut")));
        QTest::keyClicks(area, "my own notes");
        QCOMPARE(area->toPlainText(), QStringLiteral("my own notes"));
        help->close();
        // Deferred deletions are run before checking that no Help window remains.
        processDeferredDeletes();
        QCOMPARE(openWindow<Help>(), nullptr);

        Menus::dispatch(QStringLiteral("HelpShowHelp"));
        Help* again = openWindow<Help>();
        QVERIFY(again);
        QCOMPARE(again->TextArea1()->toPlainText(), displayedHelpText());
        QCOMPARE(stylingProblems(again->TextArea1()), QStringList());
        QCOMPARE(env.finish(), QString());
    }

    // Show Help from the password window (its own handler) and from the Control Window (the
    // application's) reach one and the same window and bring it to the front.
    void showHelpOpensOneWindow() {
        TestEnv env;
        getPrefs();
        PasswordWindow* password = PasswordWindowInstance();
        activate(password);
        QVERIFY(QTest::qWaitForWindowActive(password));
        // The first dispatch comes while the password window is active.
        QVERIFY(Menus::dispatch(QStringLiteral("HelpShowHelp")));
        Help* help = openWindow<Help>();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowActive(help));

        CP* cp = CPInstance();
        activate(cp);
        QVERIFY(QTest::qWaitForWindowActive(cp));
        QVERIFY(Menus::dispatch(QStringLiteral("HelpShowHelp")));
        // The dispatch from the Control Window must return the same Help window, leave exactly one
        // registered, and make it active again.
        QCOMPARE(openWindow<Help>(), help);
        QCOMPARE(openHelpWindows(), 1);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestHelpWindow)
#include "tst_HelpWindow.moc"
