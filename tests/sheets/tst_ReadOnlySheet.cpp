#include "TestEnv.h"
#include "TestMain.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

namespace {

// The plain text of the first year's Income file (1200 in January, its totals right) or of the
// Account file, with `bad` after "Caf" in the first label, or at the very end of the file.
QByteArray plainWith(bool ledger, const QByteArray& bad, bool atEnd) {
    const QByteArray label = "Caf" + (atEnd ? QByteArray("\xc3\xa9") : bad);
    QByteArray plain;
    if (ledger) {
        QList<QByteArray> fields(325);
        fields[0] = "1200";
        fields[288] = label;
        for (int k = 312; k < 325; ++k)
            fields[k] = k == 312 || k == 324 ? "1200" : "0";
        plain = fields.join('\t');
    } else {
        for (int k = 0; k < 28; ++k)
            plain += "data " + QByteArray::number(k) + '\t';
        plain += "notes\t" + label + '\t';
        for (int j = 1; j < 29; ++j)
            plain += "label " + QByteArray::number(j) + '\t';
    }
    return atEnd ? plain + bad : plain;
}

QString sheetFile(const TestEnv& env, bool ledger) {
    return env.prefsFolder() + (ledger ? QStringLiteral("/Domivo/1/Income/2026") : QStringLiteral("/Domivo/1/Account"));
}

// Opens the sheet from its Control Window button, as the user does.
AppWindow* openSheet(bool ledger) {
    CP* cp = CPInstance();
    (ledger ? cp->RB2() : cp->RB1())->click();
    return ledger ? static_cast<AppWindow*>(openWindow<Income1>()) : openWindow<Account>();
}

// The sheet's labels: rows 1 to 24 of the ledger sheet, 0 to 28 of the Account Info sheet.
QList<QLineEdit*> labelsOf(AppWindow* sheet, bool ledger) {
    QList<QLineEdit*> labels;
    for (int i = ledger ? 1 : 0; i <= (ledger ? 24 : 28); ++i)
        labels << (ledger ? static_cast<Income1*>(sheet)->ParameterCell(i)
                          : static_cast<Account*>(sheet)->ParameterCell(i));
    return labels;
}

QStringList textsOf(const QList<QLineEdit*>& fields) {
    QStringList texts;
    for (QLineEdit* field : fields)
        texts << field->text();
    return texts;
}

// One of each kind of field the sheet has.
QList<QWidget*> fieldKinds(AppWindow* sheet, bool ledger) {
    if (ledger) {
        auto* income = static_cast<Income1*>(sheet);
        return {income->NormalCell(1), income->NormalCell(288), income->ParameterCell(1)};
    }
    auto* account = static_cast<Account*>(sheet);
    return {account->TextField1(0), account->ParameterCell(0), account->TextArea1()};
}

QString textOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return static_cast<QTextEdit*>(field)->toPlainText();
}

// The field takes the focus, gets keys pressed on the X server, and is left with Tab: once the
// focus has moved on, every key before the Tab has been handled. False when a step failed.
bool pressKeysIn(QWidget* field, const QStringList& keys, const QString& typed) {
    field->setFocus();
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }))
        return false;
    if (!keys.isEmpty() && !runXdotool(QStringList{QStringLiteral("key")} + keys))
        return false;
    if (!runXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), typed}) ||
        !runXdotool({QStringLiteral("key"), QStringLiteral("Tab")}))
        return false;
    return QTest::qWaitFor([field] { return !field->hasFocus(); });
}

// What the sheet shows, with the focus on its button so that no caret is drawn.
QImage look(AppWindow* sheet) {
    QPushButton* button = sheet->findChild<QPushButton*>(QStringLiteral("Screenshot"));
    button->setFocus();
    if (!QTest::qWaitFor([button] { return button->hasFocus(); }))
        return QImage();
    return sheet->content()->grab().toImage();
}

} // namespace

class TestReadOnlySheet : public QObject {
    Q_OBJECT
private slots:

    // A sheet file that is not UTF-8 once unscrambled cannot be read: the message says so, the
    // sheet shows nothing of it, takes no edit (the label commands' neither) and never writes it.
    void notUtf8FileIsKept_data() {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<QByteArray>("plain");
        for (const bool ledger : {true, false}) {
            const char* sheet = ledger ? "Income" : "Account Info";
            QTest::addRow("%s: Latin-1 letter", sheet) << ledger << plainWith(ledger, "\xe9", false);
            QTest::addRow("%s: sequence cut off at the end", sheet) << ledger << plainWith(ledger, "\xe2\x82", true);
            QTest::addRow("%s: overlong form", sheet) << ledger << plainWith(ledger, "\xc1\xa9", false);
            QTest::addRow("%s: surrogate encoded in UTF-8", sheet)
                << ledger << plainWith(ledger, "\xed\xb2\x80", false);
            QTest::addRow("%s: beyond U+10FFFF", sheet) << ledger << plainWith(ledger, "\xf4\x90\x80\x80", false);
        }
    }
    void notUtf8FileIsKept() {
        QFETCH(bool, ledger);
        QFETCH(QByteArray, plain);
        TestEnv env;
        getPrefs();
        const QString path = sheetFile(env, ledger);
        const QByteArray bytes = TestFiles::scramble(plain);
        TestFiles::writeAll(path, bytes);

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        AppWindow* sheet = openSheet(ledger);
        QVERIFY(sheet);
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().at(0).text,
                 QStringLiteral("The data file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(MsgBox::shown().at(0).detail,
                 QStringLiteral("It is not the UTF-8 text that Domivo writes.\nThe sheet opens without its contents "
                                "and is read-only: it will not be saved, so the file stays as it is."));

        const QList<QLineEdit*> fields = sheet->findChildren<QLineEdit*>();
        QCOMPARE(fields.size(), ledger ? 288 + 24 + 12 + 1 : 28 + 29);
        for (QLineEdit* field : fields)
            QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
        const QList<QTextEdit*> notes = sheet->findChildren<QTextEdit*>();
        QCOMPARE(notes.size(), ledger ? 0 : 1);
        for (QTextEdit* area : notes)
            QVERIFY(area->isReadOnly());

        const QList<QLineEdit*> labels = labelsOf(sheet, ledger);
        const QStringList shown = textsOf(labels);
        QCOMPARE(shown.first(), ledger ? QString() : QStringLiteral("Investor #1:"));
        IncomeLabels.fill(QStringLiteral("pasted"));
        AccountLabels.fill(QStringLiteral("pasted"));
        QVERIFY(Menus::dispatch(ledger ? QStringLiteral("ParameterLabelsPasteIncomeLabels")
                                       : QStringLiteral("ParameterLabelsPasteAccountLabels")));
        QCOMPARE(textsOf(labels), shown);

        sheet->close();
        processDeferredDeletes();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(TestFiles::readAll(path), bytes);
        QCOMPARE(TestFiles::rawNamesBelow(QFile::encodeName(env.prefsFolder() + QStringLiteral("/Domivo"))),
                 ledger ? (QList<QByteArray>{"1", "1/Income", "1/Income/2026"})
                        : (QList<QByteArray>{"1", "1/Account"}));
        QCOMPARE(env.finish(), QString());
    }

    // On the X server, as a user types: no key, paste, deletion or cut changes a field of a sheet
    // whose file cannot be read. The sheet looks as an editable one does, its screenshot is saved,
    // and its file stays byte for byte.
    void realKeysChangeNothing_data() {
        QTest::addColumn<bool>("ledger");
        QTest::newRow("Income sheet") << true;
        QTest::newRow("Account Info sheet") << false;
    }
    void realKeysChangeNothing() {
        QFETCH(bool, ledger);
        TestEnv env;
        getPrefs();
        const FileOpener opener;
        const QString path = sheetFile(env, ledger);
        const QByteArray bytes = TestFiles::scramble(plainWith(ledger, "\xe9", false));
        TestFiles::writeAll(path, bytes);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        AppWindow* sheet = openSheet(ledger);
        QVERIFY(sheet);
        QVERIFY(focusOnX(sheet));
        const QImage readOnlyLook = look(sheet);
        QVERIFY(!readOnlyLook.isNull());

        const QStringList deleteAndPaste{"ctrl+a", "BackSpace", "ctrl+a", "Delete", "ctrl+a", "ctrl+x", "ctrl+v"};
        for (QWidget* field : fieldKinds(sheet, ledger)) {
            const QString before = textOf(field);
            field->setFocus();
            QVERIFY(Menus::dispatch(QStringLiteral("EditPaste")));
            QVERIFY2(pressKeysIn(field, deleteAndPaste, QStringLiteral("12ab")), qPrintable(field->objectName()));
            QCOMPARE(textOf(field), before);
        }

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        sheet->findChild<QPushButton*>(QStringLiteral("Screenshot"))->click();
        QCOMPARE(MsgBox::shown().size(), 2);
        QCOMPARE(MsgBox::shown().at(1).text,
                 QStringLiteral("Screenshot has been saved to the Domivo Folder in the Documents Folder!"));
        const QString picture =
            env.documentsFolder() + (ledger ? QStringLiteral("/Domivo/Domivo Account 1 Income 2026 1.jpg")
                                            : QStringLiteral("/Domivo/Domivo Account 1 Account  1.jpg"));
        QVERIFY(!QImage(picture, "JPEG").isNull());
        QCOMPARE(opener.urls, QList<QUrl>{QUrl::fromLocalFile(picture)});

        sheet->close();
        processDeferredDeletes();
        QCOMPARE(TestFiles::readAll(path), bytes);

        // The same sheet without a file: the same look, and it takes the same keys.
        QVERIFY(QFile::remove(path));
        sheet = openSheet(ledger);
        QVERIFY(sheet);
        QVERIFY(focusOnX(sheet));
        QCOMPARE(look(sheet), readOnlyLook);
        QWidget* first = fieldKinds(sheet, ledger).first();
        QVERIFY(pressKeysIn(first, {}, QStringLiteral("12")));
        QCOMPARE(textOf(first), QStringLiteral("12"));
        QCOMPARE(MsgBox::shown().size(), 2);
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestReadOnlySheet)
#include "tst_ReadOnlySheet.moc"
