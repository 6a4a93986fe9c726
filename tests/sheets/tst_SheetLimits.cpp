#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetLimits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>

using SheetLimits::Sheet;

namespace {

enum class Target { DataField, AccountLabel, RowLabel, Notes };
enum class Way { Paste, Type, Drop, InputMethod };

// A text of n characters that starts with a mark, so that a copy cut at its start shows.
QString textOf(qsizetype n) {
    QString text = QStringLiteral("the rent is due ").repeated(n / 16 + 1);
    text[0] = u'X';
    text.truncate(n);
    return text;
}

QString accountFile(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/Domivo/1/Account"); }
QString ledgerFile(const TestEnv& env) { return env.prefsFolder() + QStringLiteral("/Domivo/1/Expense/2026"); }

// The plain fields of a sheet file, as written.
QStringList fieldsOf(const QString& path) {
    return QString::fromUtf8(TestFiles::scramble(TestFiles::readAll(path))).split(u'\t');
}

using TestFiles::accountBytes;

QStringList defaultAccountFields() {
    QStringList fields(29, QString());
    for (const char* label : Account::DefaultLabels)
        fields << QString::fromUtf8(label);
    return fields;
}

QString shownText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->displayText();
    return static_cast<QTextEdit*>(widget)->toPlainText();
}

// Opens the sheet of the target with the Control Window as the user has it, and returns the
// widget; the ledger sheet is Expense of 2026 (the clock's year), the widget its row 5 label.
QWidget* openTarget(Target target, AppWindow** sheet) {
    getPrefs();
    CPInstance();
    if (target == Target::RowLabel) {
        Expense1* ledger = Expense1Instance();
        *sheet = ledger;
        return ledger->ParameterCell(5);
    }
    Account* account = AccountInstance();
    *sheet = account;
    if (target == Target::Notes)
        return account->TextArea1();
    return target == Target::DataField ? account->TextField1(3) : account->ParameterCell(3);
}

// What the file holds for the target after its sheet closed.
QString savedText(const TestEnv& env, Target target) {
    if (target == Target::RowLabel)
        return fieldsOf(ledgerFile(env)).value(288 + 5 - 1);
    return fieldsOf(accountFile(env)).value(target == Target::Notes ? 28 : target == Target::DataField ? 3 : 29 + 3);
}

// The widget that takes drops and key presses: a text area's viewport takes the drops.
QWidget* dropSite(QWidget* widget) {
    auto* area = qobject_cast<QTextEdit*>(widget);
    return area ? area->viewport() : widget;
}

void drop(QWidget* widget, const QString& text) {
    QWidget* site = dropSite(widget);
    QMimeData data;
    data.setText(text);
    const QPointF at(site->width() / 2, site->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(site, &dropped);
}

void commit(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// The message that an edit was cut or refused has been shown, with these words; and only it.
bool toldTooLong(const QString& text, const QString& limit) {
    QCoreApplication::processEvents(); // the message waits for the edit to finish
    const QList<MsgBox::Shown> shown = MsgBox::shown();
    return shown.size() == 1 && shown[0].text == text && shown[0].detail.contains(limit);
}

void closeSheet(AppWindow* sheet) {
    sheet->close();
    processDeferredDeletes();
}

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Sheet)

class TestSheetLimits : public QObject {
    Q_OBJECT
private slots:
    // ---- What a sheet can write back ----

    void utf8BytesAndCuts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qsizetype>("chars"); // allowed
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<QString>("cut");
        const QString emoji = QStringLiteral("\U0001F600"); // two code units, 4 bytes
        QTest::newRow("ASCII by characters") << "abc" << qint64(3) << qsizetype(2) << qint64(9) << "ab";
        QTest::newRow("euro by bytes") << "a\u20ACb" << qint64(5) << qsizetype(3) << qint64(4) << "a\u20AC";
        QTest::newRow("euro one byte short") << "a\u20ACb" << qint64(5) << qsizetype(3) << qint64(3) << "a";
        QTest::newRow("pair not split") << "a" + emoji + "b" << qint64(6) << qsizetype(2) << qint64(9) << "a";
        QTest::newRow("pair whole") << "a" + emoji + "b" << qint64(6) << qsizetype(3) << qint64(5) << "a" + emoji;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'b' << qint64(4) << qsizetype(9) << qint64(3)
                                        << QString(QChar(0xD800));
        QTest::newRow("room for nothing") << "abc" << qint64(3) << qsizetype(0) << qint64(9) << "";
        // Both sides of each edge between 1, 2, 3 and 4 bytes: whole, and with one byte too few for
        // the second character.
        const auto ch = [](char32_t c) { return QString::fromUcs4(&c, 1); };
        const QString edges[] = {ch(0x7F) + ch(0x80), ch(0x7FF) + ch(0x800), ch(0xFFFF) + ch(0x10000)};
        QTest::newRow("U+007F, U+0080") << edges[0] << qint64(3) << qsizetype(2) << qint64(3) << edges[0];
        QTest::newRow("U+007F, U+0080 a byte short") << edges[0] << qint64(3) << qsizetype(2) << qint64(2) << ch(0x7F);
        QTest::newRow("U+07FF, U+0800") << edges[1] << qint64(5) << qsizetype(2) << qint64(5) << edges[1];
        QTest::newRow("U+07FF, U+0800 a byte short") << edges[1] << qint64(5) << qsizetype(2) << qint64(4) << ch(0x7FF);
        QTest::newRow("U+FFFF, U+10000") << edges[2] << qint64(7) << qsizetype(3) << qint64(7) << edges[2];
        QTest::newRow("U+FFFF, U+10000 a byte short")
            << edges[2] << qint64(7) << qsizetype(3) << qint64(6) << ch(0xFFFF);
        QTest::newRow("U+10FFFF") << ch(0x10FFFF) + u'a' << qint64(5) << qsizetype(3) << qint64(4) << ch(0x10FFFF);
    }
    void utf8BytesAndCuts() {
        QFETCH(QString, text);
        QFETCH(qint64, bytes);
        QFETCH(qsizetype, chars);
        QFETCH(qint64, allowed);
        QFETCH(QString, cut);
        QCOMPARE(SheetLimits::utf8Bytes(text), bytes);
        QVERIFY(SheetLimits::utf8Bytes(text) >= text.toUtf8().size());
        QCOMPARE(SheetLimits::cutToFit(text, chars, allowed), cut);
    }

    // Every text of a sheet at its limit, the totals at their longest and every separator: 57 one-line
    // texts of 1,000 characters and 100,000 of notes, 3 bytes each; 24 labels and 288 six-digit
    // amounts. A file of up to 4 MiB fits in 4,718,592 bytes with all that room.
    void mostSaved_data() {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<qint64>("most");
        QTest::newRow("Account Info, no file") << Sheet::Account << QStringList() << qint64(471058);
        QTest::newRow("ledger, no file") << Sheet::Ledger << QStringList() << qint64(74195);
        QStringList notes(58);
        notes[28] = QString(4194304 - 58, u'n');
        QTest::newRow("Account Info, 4 MiB of notes") << Sheet::Account << notes << qint64(4365304);
        QStringList label(325);
        label[288] = QString(4194304 - 324, u'L');
        QTest::newRow("ledger, 4 MiB in a label") << Sheet::Ledger << label << qint64(4265175);
        QStringList amounts(325);
        amounts[0] = QStringLiteral("12x4");    // edits keep the x, with six digits: 7 bytes
        amounts[1] = QStringLiteral("1234567"); // kept until edited, then six digits at most
        QTest::newRow("ledger, amounts of other texts") << Sheet::Ledger << amounts << qint64(74195 + 1 + 1);
        QStringList longer(58);
        longer[0] = QString(4000, u'a');         // its 4,000 bytes, 1,000 more than 1,000 characters take
        longer[57] = QString(1000, u'\u20AC');   // 1,000 characters of 3 bytes: no more
        longer[28] = QString(150000, u'\u20AC'); // 450,000 bytes, 150,000 more than the notes take
        QTest::newRow("Account Info, texts read long") << Sheet::Account << longer << qint64(471058 + 1000 + 150000);
    }
    void mostSaved() {
        QFETCH(Sheet, sheet);
        QFETCH(QStringList, fields);
        QFETCH(qint64, most);
        QCOMPARE(SheetLimits::mostSaved(sheet, fields), most);
        QVERIFY(SheetLimits::mostSaved(sheet, fields) <= SheetFiles::MaxFileBytes);
    }

    // ---- Edits stop at the limits ----

    // 1,000 characters for a label or a one-line field, 100,000 for the notes, whichever way the
    // text comes: what fits is kept from its start, the rest left out with a message, and the
    // file holds what the sheet shows.
    void editsStopAtTheLimit_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Way>("way");
        QTest::addColumn<qsizetype>("length"); // of the text brought in
        QTest::addColumn<qsizetype>("kept");
        const struct {
            const char* name;
            Target target;
            qsizetype limit;
        } targets[] = {{"data field", Target::DataField, 1000},
                       {"Account Info label", Target::AccountLabel, 1000},
                       {"row label", Target::RowLabel, 1000},
                       {"notes", Target::Notes, 100000}};
        const struct {
            const char* name;
            Way way;
        } ways[] = {
            {"paste", Way::Paste}, {"type", Way::Type}, {"drop", Way::Drop}, {"input method", Way::InputMethod}};
        for (const auto& t : targets)
            for (const auto& w : ways) {
                // Each way once for a line edit and the notes; pasting into every kind of field.
                if (w.way != Way::Paste && t.target != Target::DataField && t.target != Target::Notes)
                    continue;
                for (qsizetype length : {t.limit, t.limit + 1})
                    QTest::addRow("%s, %s %lld", t.name, w.name, qlonglong(length))
                        << t.target << w.way << length << t.limit;
            }
        QTest::newRow("notes, paste 5000000") << Target::Notes << Way::Paste << qsizetype(5000000) << qsizetype(100000);
        QTest::newRow("data field, paste 5000000")
            << Target::DataField << Way::Paste << qsizetype(5000000) << qsizetype(1000);
    }
    void editsStopAtTheLimit() {
        QFETCH(Target, target);
        QFETCH(Way, way);
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, kept);
        TestEnv env;
        AppWindow* sheet = nullptr;
        QWidget* widget = openTarget(target, &sheet);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        widget->setFocus();
        QTest::keySequence(widget, QKeySequence::SelectAll); // a label's default text goes
        const QString text = textOf(length);
        const bool over = length > kept;
        if (over)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        switch (way) {
        case Way::Paste:
            QApplication::clipboard()->setText(text);
            QTest::keySequence(widget, QKeySequence::Paste);
            break;
        case Way::Type:
            // All but the last character pasted, the last one typed.
            QApplication::clipboard()->setText(text.chopped(1));
            QTest::keySequence(widget, QKeySequence::Paste);
            QTest::keyClick(widget, text.back().toLatin1());
            break;
        case Way::Drop:
            drop(widget, text);
            break;
        case Way::InputMethod:
            commit(widget, text);
            break;
        }
        QCOMPARE(shownText(widget), text.left(kept));
        if (over)
            QVERIFY(toldTooLong(target == Target::Notes ? QStringLiteral("The text is too long for the notes.")
                                                        : QStringLiteral("The text is too long for this field."),
                                target == Target::Notes ? QStringLiteral("at most 100,000 characters")
                                                        : QStringLiteral("at most 1,000 characters")));
        else
            QCoreApplication::processEvents();
        QCOMPARE(MsgBox::shown().size(), int(over));
        closeSheet(sheet);
        QCOMPARE(savedText(env, target), text.left(kept));
        QCOMPARE(env.finish(), QString());
    }

    // A text that the file gives longer than its limit is kept whole and written back whole. Edits
    // may shorten it and lengthen it again up to what the file gave, in characters and in bytes:
    // 1,500 characters of one byte leave room for 1,000 euro signs of three, not 1,001.
    void textReadLongerStaysWhole_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<qsizetype>("read");  // characters of one byte in the file
        QTest::addColumn<qsizetype>("euros"); // that fit in the bytes it allows
        QTest::newRow("label") << Target::AccountLabel << qsizetype(1500) << qsizetype(1000);
        QTest::newRow("notes") << Target::Notes << qsizetype(150000) << qsizetype(100000);
    }
    void textReadLongerStaysWhole() {
        QFETCH(Target, target);
        QFETCH(qsizetype, read);
        QFETCH(qsizetype, euros);
        TestEnv env;
        QStringList fields = defaultAccountFields();
        const int field = target == Target::Notes ? 28 : 29 + 3;
        fields[field] = textOf(read);
        TestFiles::writeAll(accountFile(env), accountBytes(fields));
        AppWindow* sheet = nullptr;
        QWidget* widget = openTarget(target, &sheet);
        QCOMPARE(shownText(widget), fields[field]);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        widget->setFocus();
        QTest::keySequence(widget, QKeySequence::MoveToEndOfDocument);
        QTest::keySequence(widget, QKeySequence::MoveToEndOfLine);

        // Not one character more; one taken away may come back.
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        QTest::keyClick(widget, Qt::Key_X);
        QCOMPARE(shownText(widget), fields[field]);
        QVERIFY(toldTooLong(target == Target::Notes ? QStringLiteral("The text is too long for the notes.")
                                                    : QStringLiteral("The text is too long for this field."),
                            QStringLiteral("A longer text read from the file is kept, but cannot grow.")));
        MsgBox::clearShown();
        QTest::keyClick(widget, Qt::Key_Backspace);
        QTest::keyClick(widget, Qt::Key_X);
        const QString edited = fields[field].chopped(1) + u'x';
        QCOMPARE(shownText(widget), edited);

        // In place of all of it: as many three-byte characters as its bytes allow. A line edit
        // refuses the paste that would go beyond them; the notes take what fits.
        QTest::keySequence(widget, QKeySequence::SelectAll);
        QApplication::clipboard()->setText(QString(euros + 1, u'\u20AC'));
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        QTest::keySequence(widget, QKeySequence::Paste);
        QVERIFY(toldTooLong(target == Target::Notes ? QStringLiteral("The text is too long for the notes.")
                                                    : QStringLiteral("The text is too long for this field."),
                            QStringLiteral("cannot grow")));
        QCOMPARE(shownText(widget), target == Target::Notes ? QString(euros, u'\u20AC') : edited);
        MsgBox::clearShown();
        QTest::keySequence(widget, QKeySequence::SelectAll);
        QApplication::clipboard()->setText(QString(euros, u'\u20AC'));
        QTest::keySequence(widget, QKeySequence::Paste);
        QCoreApplication::processEvents();
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(shownText(widget), QString(euros, u'\u20AC'));
        closeSheet(sheet);
        QCOMPARE(savedText(env, target), QString(euros, u'\u20AC'));
        QCOMPARE(env.finish(), QString());
    }

    // ---- Closing keeps every edit ----

    // Five million characters pasted into the notes with the keyboard, or into a label from the Edit
    // menu, after typing into another field: the close writes all of it, the paste cut to its limit.
    void hugePasteThenClose_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("notes, Ctrl+V") << Target::Notes << false;
        QTest::newRow("label, Edit > Paste") << Target::AccountLabel << true;
    }
    void hugePasteThenClose() {
        QFETCH(Target, target);
        QFETCH(bool, fromMenu);
        TestEnv env;
        AppWindow* sheet = nullptr;
        QWidget* widget = openTarget(target, &sheet);
        auto* account = static_cast<Account*>(sheet);
        account->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(account));
        account->TextField1(0)->setFocus();
        QTest::keyClicks(account->TextField1(0), QStringLiteral("typed before"));

        const QString text = textOf(5000000);
        QApplication::clipboard()->setText(text);
        widget->setFocus();
        QTest::keySequence(widget, QKeySequence::SelectAll);
        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        if (fromMenu)
            AccountMenuBarInstance()->item(QStringLiteral("EditPaste"))->trigger(); // what the sheet's Edit menu shows
        else
            QTest::keySequence(widget, QKeySequence::Paste);
        QVERIFY(MsgBox::shown().isEmpty()); // told once the paste is done, not during it
        QCoreApplication::processEvents();
        QCOMPARE(MsgBox::shown().size(), 1);
        closeSheet(sheet);

        QStringList expected = defaultAccountFields();
        expected[0] = QStringLiteral("typed before");
        if (target == Target::Notes)
            expected[28] = text.left(100000);
        else
            expected[29 + 3] = text.left(1000);
        QCOMPARE(TestFiles::readAll(accountFile(env)), accountBytes(expected));
        QCOMPARE(env.finish(), QString());
    }

    // Files with every text at its limit, or read longer, open and close unchanged, byte for byte.
    void fullFileKeptAsItWas_data() {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QStringList>("fields");
        QStringList account;
        for (int k = 0; k < 58; ++k) // characters of 1, 2 and 3 bytes
            account << QStringLiteral("%1 é€ ").arg(k).repeated(200).left(1000);
        account[28] = (textOf(49999) + u'\n').repeated(2);
        QTest::newRow("Account Info at the limits") << Sheet::Account << account;
        QStringList longer = account;
        longer[28] += QStringLiteral("longer");
        longer[29 + 5] += QStringLiteral("longer");
        QTest::newRow("Account Info read longer") << Sheet::Account << longer;
        QStringList ledger;
        for (int n = 1; n <= 288; ++n)
            ledger << QStringLiteral("999999");
        for (int r = 1; r <= 24; ++r)
            ledger << QStringLiteral("Row %1 ü€ ").arg(r).repeated(120).left(1000);
        for (int m = 1; m <= 12; ++m)
            ledger << QStringLiteral("23999976");
        ledger << QStringLiteral("287999712");
        QTest::newRow("ledger at the limits") << Sheet::Ledger << ledger;
    }
    void fullFileKeptAsItWas() {
        QFETCH(Sheet, sheet);
        QFETCH(QStringList, fields);
        TestEnv env;
        const bool isAccount = sheet == Sheet::Account;
        const QString path = isAccount ? accountFile(env) : ledgerFile(env);
        const QByteArray bytes = isAccount ? accountBytes(fields) : TestFiles::scramble(fields.join(u'\t').toUtf8());
        TestFiles::writeAll(path, bytes);
        AppWindow* window = nullptr;
        QWidget* widget = openTarget(isAccount ? Target::Notes : Target::RowLabel, &window);
        QCOMPARE(shownText(widget), isAccount ? fields[28] : fields[288 + 5 - 1]);
        closeSheet(window);
        QCOMPARE(TestFiles::readAll(path), bytes);
        QCOMPARE(env.finish(), QString());
    }

    // A ledger file of 4 MiB whose totals are blank is written back with its totals, 4,194,327
    // bytes, and read again. (Its bulk is a label of euro signs, 3 bytes each: fewer characters
    // for the line edit to lay out.)
    void ledgerOf4MiBWithoutTotals() {
        TestEnv env;
        QStringList fields(325);
        fields[0] = QStringLiteral("999999");
        fields[288] = QStringLiteral("Rent");
        fields[288 + 23] = QString((4194304 - 324 - 10) / 3, u'\u20AC');
        const QByteArray plain = fields.join(u'\t').toUtf8();
        QCOMPARE(plain.size(), 4194304);
        TestFiles::writeAll(ledgerFile(env), TestFiles::scramble(plain));
        AppWindow* sheet = nullptr;
        openTarget(Target::RowLabel, &sheet);
        auto* ledger = static_cast<LedgerSheet*>(sheet);
        QCOMPARE(ledger->ParameterCell(24)->text(), fields[288 + 23]);
        QCOMPARE(ledger->AnnualCell(1)->text(), QStringLiteral("999999"));
        closeSheet(sheet);

        fields[312] = QStringLiteral("999999");
        for (int m = 2; m <= 12; ++m)
            fields[312 + m - 1] = QStringLiteral("0");
        fields[324] = QStringLiteral("999999");
        const QByteArray saved = TestFiles::readAll(ledgerFile(env));
        QCOMPARE(saved.size(), 4194327);
        QCOMPARE(saved, TestFiles::scramble(fields.join(u'\t').toUtf8()));
        QStringList loaded;
        QString error;
        QCOMPARE(SheetFiles::load(ledgerFile(env), Sheet::Ledger, &loaded, &error), SheetFiles::Load::Loaded);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestSheetLimits)
#include "tst_SheetLimits.moc"
