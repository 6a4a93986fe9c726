#include "TestEnv.h"
#include "TestMain.h"

#include "core/Globals.h"
#include "platform/MsgBox.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetFiles.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FieldCount = 325;

// The plain text of a ledger file from its fields (1-based; fields not given are empty).
QByteArray plainText(const QMap<int, QString>& fields, int count = FieldCount) {
    QStringList all;
    for (int k = 1; k <= count; ++k)
        all << fields.value(k);
    return all.join(u'\t').toUtf8();
}

QStringList fieldsOf(const QByteArray& fileBytes) {
    return QString::fromUtf8(TestFiles::scramble(fileBytes)).split(u'\t');
}

QString ledgerFolder(const TestEnv& env, int account, bool income) {
    return env.prefsFolder() + QStringLiteral("/Domivo/%1/").arg(account) +
           (income ? QStringLiteral("Income") : QStringLiteral("Expense"));
}

void useAccount(int account) {
    AccountNum = account;
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = QString::number(2025 + k);
}

void typeInto(QLineEdit* cell, const QString& text) {
    cell->setFocus();
    QTest::keyClicks(cell, text);
}

// Closes the sheet (which saves it) and returns the bytes of its file.
QByteArray closeAndRead(LedgerSheet* sheet, const QString& path) {
    sheet->close();
    processDeferredDeletes();
    return TestFiles::readAll(path);
}

// The file of a sheet with 1200 in January row 1, 50 in December row 24 and "Rent" as the label
// of row 1, as written once with the program's scramble byte (0xA7) and kept as it was: files
// that users already have must stay readable, so the byte must never change.
QByteArray scrambledFixture() {
    return QByteArray::fromHex("96959797") + QByteArray(287, '\xae') + QByteArray::fromHex("9297aef5c2c9d3") +
           QByteArray(24, '\xae') +
           QByteArray::fromHex("96959797ae97ae97ae97ae97ae97ae97ae97ae97ae97ae97ae9297ae96959297");
}

// Every file below a folder, relative to it.
QStringList filesUnder(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    return out;
}

} // namespace

class TestLedgerFile : public QObject {
    Q_OBJECT
private slots:
    // Folders appear when the sheet opens, the file only when it closes; an untouched sheet
    // writes 312 TABs, then twelve "0" each followed by a TAB, then "0".
    void emptySheetFolderAndBytes_data() {
        QTest::addColumn<int>("account");
        QTest::addColumn<bool>("income");
        QTest::addColumn<int>("year");
        QTest::newRow("account 1, Income1") << 1 << true << 1;
        QTest::newRow("account 3, Income2") << 3 << true << 2;
        QTest::newRow("account 12, Expense5") << 12 << false << 5;
        QTest::newRow("account 0, Expense1") << 0 << false << 1;
    }
    void emptySheetFolderAndBytes() {
        QFETCH(int, account);
        QFETCH(bool, income);
        QFETCH(int, year);
        TestEnv env;
        useAccount(account);
        const QString folder = ledgerFolder(env, account, income);
        const QString path = folder + u'/' + YearLabel(year);

        LedgerSheet* sheet = LedgerInstance(income, year);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFileInfo::exists(path));

        const QByteArray bytes = closeAndRead(sheet, path);
        QByteArray plain(312, '\t');
        for (int m = 1; m <= 12; ++m)
            plain += "0\t";
        plain += "0";
        QCOMPARE(plain.size(), 337);
        QCOMPARE(bytes, TestFiles::scramble(plain));
        QCOMPARE(filesUnder(env.prefsFolder() + QStringLiteral("/Domivo")),
                 QStringList{QDir(env.prefsFolder() + QStringLiteral("/Domivo")).relativeFilePath(path)});
        QCOMPARE(env.finish(), QString());
    }

    // Typed entries land in their fields; the file is the scrambled plain text, and a sheet
    // reopened over it and closed unchanged writes the very same bytes.
    void typedEntriesAndRoundTrip() {
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");

        Income1* sheet = Income1Instance();
        typeInto(sheet->NormalCell(1), QStringLiteral("1200"));
        typeInto(sheet->ParameterCell(1), QStringLiteral("Rent"));
        typeInto(sheet->NormalCell(288), QStringLiteral("50"));
        const QByteArray written = closeAndRead(sheet, path);

        QMap<int, QString> expected{{1, "1200"}, {288, "50"}, {289, "Rent"}, {313, "1200"}, {324, "50"}, {325, "1250"}};
        for (int k = 314; k <= 323; ++k)
            expected[k] = QStringLiteral("0");
        const QByteArray plain = plainText(expected);
        QCOMPARE(TestFiles::scramble(written), plain);
        QCOMPARE(written, scrambledFixture());
        const QStringList fields = fieldsOf(written);
        QCOMPARE(fields.size(), FieldCount);
        QCOMPARE(fields.at(0), QStringLiteral("1200"));
        QCOMPARE(fields.at(287), QStringLiteral("50"));
        QCOMPARE(fields.at(288), QStringLiteral("Rent"));

        // The kept bytes, opened and closed unchanged, give the same file.
        TestFiles::writeAll(path, scrambledFixture());
        sheet = Income1Instance();
        QCOMPARE(sheet->NormalCell(1)->text(), QStringLiteral("1200"));
        QCOMPARE(sheet->ParameterCell(1)->text(), QStringLiteral("Rent"));
        QCOMPARE(closeAndRead(sheet, path), written);
        QCOMPARE(env.finish(), QString());
    }

    void utf8LabelsSurvive_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("umlauts") << QStringLiteral("Miete für Büro");
        QTest::newRow("greek and euro") << QStringLiteral("Ενοίκιο €");
        QTest::newRow("outside the BMP") << QStringLiteral("Tip \U0001F4B6");
    }
    void utf8LabelsSurvive() {
        QFETCH(QString, label);
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, false) + QStringLiteral("/2027");

        Expense2* sheet = Expense2Instance();
        sheet->ParameterCell(7)->setFocus();
        sheet->ParameterCell(7)->setText(label);
        const QByteArray written = closeAndRead(sheet, path);
        QVERIFY(TestFiles::scramble(written).contains(label.toUtf8()));
        QCOMPARE(fieldsOf(written).value(288 + 7 - 1), label);

        sheet = Expense2Instance();
        QCOMPARE(sheet->ParameterCell(7)->text(), label);
        QCOMPARE(closeAndRead(sheet, path), written);
        QCOMPARE(env.finish(), QString());
    }

    // Any file of valid UTF-8 with 325 fields and correct stored totals is written back byte for
    // byte by a sheet opened and closed without an edit.
    void unchangedSheetKeepsItsBytes_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("januaryTotal");
        QTest::newRow("byte-order mark alone in field 1") << 1 << QStringLiteral("\uFEFF") << "0";
        QTest::newRow("byte-order mark before the first amount") << 1 << QStringLiteral("\uFEFF12") << "0";
        QTest::newRow("byte-order mark inside a label") << 289 << QStringLiteral("Rent\uFEFF") << "0";
        QTest::newRow("leading zeros") << 1 << QStringLiteral("007") << "7";
        QTest::newRow("letters in an amount") << 2 << QStringLiteral("abc") << "0";
        QTest::newRow("digits then letters") << 3 << QStringLiteral("12abc") << "12";
        QTest::newRow("line breaks in a label") << 290 << QStringLiteral("Rent\r\nOffice\rA\nB") << "0";
        QTest::newRow("NUL in a label") << 291 << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "0";
        QTest::newRow("outside the BMP") << 312 << QStringLiteral("\U0001F4B6\uFFFF") << "0";
        QTest::newRow("blanks around a label") << 300 << QStringLiteral("  x  ") << "0";
    }
    void unchangedSheetKeepsItsBytes() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, januaryTotal);
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");
        QMap<int, QString> fields{{field, text}, {313, januaryTotal}, {325, januaryTotal}};
        for (int k = 314; k <= 324; ++k)
            fields[k] = QStringLiteral("0");
        // Written by hand: a leading byte-order mark must reach the file as its first three bytes.
        const QByteArray plain = plainText(fields);
        if (field == 1 && text.startsWith(QChar(0xFEFF)))
            QVERIFY(plain.startsWith("\xEF\xBB\xBF"));
        TestFiles::writeAll(path, TestFiles::scramble(plain));

        Income1* sheet = Income1Instance();
        QLineEdit* cell = field <= 288 ? sheet->NormalCell(field) : sheet->ParameterCell(field - 288);
        QCOMPARE(cell->text(), text);
        QCOMPARE(sheet->SumCell(1)->text(), januaryTotal);
        QCOMPARE(TestFiles::scramble(closeAndRead(sheet, path)), plain);
        QCOMPARE(env.finish(), QString());
    }

    // A file cut after field 100: the rest of the amounts and every label are empty, and the
    // totals are those of the 100 amounts read.
    void truncatedFile() {
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");
        QMap<int, QString> fields;
        for (int n = 1; n <= 100; ++n)
            fields[n] = QString::number(n);
        TestFiles::writeAll(path, TestFiles::scramble(plainText(fields, 100)));

        Income1* sheet = Income1Instance();
        for (int n = 1; n <= 288; ++n)
            QCOMPARE(sheet->NormalCell(n)->text(), n <= 100 ? QString::number(n) : QString());
        for (int r = 1; r <= 24; ++r)
            QCOMPARE(sheet->ParameterCell(r)->text(), QString());
        // 1..24, 25..48, 49..72, 73..96, 97..100
        const QStringList months{"300", "876", "1452", "2028", "394", "0", "0", "0", "0", "0", "0", "0"};
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(sheet->SumCell(m)->text(), months.at(m - 1));
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("5050"));
        QCOMPARE(env.finish(), QString());
    }

    // Stored totals are never shown or kept: the sheet shows and saves the recomputed ones.
    void wrongStoredTotalsAreReplaced() {
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");
        QMap<int, QString> fields{{1, "10"}, {2, "5"}, {25, "20"}, {325, "123456"}};
        for (int k = 313; k <= 324; ++k)
            fields[k] = QStringLiteral("999");
        fields[314] = QStringLiteral("not a number");
        TestFiles::writeAll(path, TestFiles::scramble(plainText(fields)));

        Income1* sheet = Income1Instance();
        QCOMPARE(sheet->SumCell(1)->text(), QStringLiteral("15"));
        QCOMPARE(sheet->SumCell(2)->text(), QStringLiteral("20"));
        for (int m = 3; m <= 12; ++m)
            QCOMPARE(sheet->SumCell(m)->text(), QStringLiteral("0"));
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("35"));

        const QStringList saved = fieldsOf(closeAndRead(sheet, path));
        QCOMPARE(saved.mid(312), (QStringList{"15", "20", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "35"}));
        QCOMPARE(env.finish(), QString());
    }

    // An existing data file that cannot be read is reported by name, and the sheet leaves it alone.
    void unreadableFileIsNeverOverwritten_data() { TestFiles::addNotAFileRows(); }
    void unreadableFileIsNeverOverwritten() {
        QFETCH(TestFiles::NotAFile, kind);
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, false) + QStringLiteral("/2026");
        TestFiles::place(kind, path, SheetFiles::MaxFileBytes);

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        Expense1* sheet = nullptr;
        {
            FifoWatch watch(path);
            sheet = Expense1Instance();
            QVERIFY2(!watch.fired(), "the sheet waited on the FIFO");
        }
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().first().text,
                 QStringLiteral("The data file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(sheet->NormalCell(1)->text(), QString());
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("0"));

        typeInto(sheet->NormalCell(1), QStringLiteral("42"));
        QCOMPARE(sheet->NormalCell(1)->text(), QString()); // read-only: nothing typed would be saved
        sheet->close();
        processDeferredDeletes();
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(TestFiles::stillThere(kind, path, SheetFiles::MaxFileBytes));
        QCOMPARE(QDir(ledgerFolder(env, 1, false))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{"2026"});
        QCOMPARE(env.finish(), QString());
    }

    // The books are the owner's alone whatever the umask: folders 0700, files 0600. A tree of an
    // earlier version loses the permissions of group and others at the next save and gains none.
    void ownerOnlyTree_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("folderBefore"); // -1: no tree yet
        QTest::addColumn<int>("fileBefore");
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        QTest::newRow("new tree") << 022 << -1 << -1 << 0700 << 0600;
        QTest::newRow("new tree, no umask") << 0 << -1 << -1 << 0700 << 0600;
        QTest::newRow("new tree, umask without owner bits") << 0277 << -1 << -1 << 0700 << 0600;
        QTest::newRow("earlier tree open to all") << 022 << 0755 << 0644 << 0700 << 0600;
        QTest::newRow("earlier tree open to the group") << 022 << 0770 << 0660 << 0700 << 0600;
        QTest::newRow("made read-only by the user") << 022 << 0555 << 0444 << 0500 << 0400;
    }
    void ownerOnlyTree() {
        QFETCH(int, mask);
        QFETCH(int, folderBefore);
        QFETCH(int, fileBefore);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        TestEnv env;
        useAccount(1);
        const QString domivo = env.prefsFolder() + QStringLiteral("/Domivo");
        const QStringList folders{domivo, domivo + QStringLiteral("/1"), ledgerFolder(env, 1, true)};
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");
        if (folderBefore >= 0) {
            TestFiles::writeAll(path, TestFiles::scramble(plainText({{1, "5"}})));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileBefore)), 0);
            for (const QString& folder : folders)
                QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderBefore)), 0);
        }
        const int prefsBefore = TestFiles::modeOf(env.prefsFolder());
        const Umask withMask{mode_t(mask)};

        Income1* sheet = Income1Instance();
        typeInto(sheet->NormalCell(2), QStringLiteral("7"));
        // Root saves into read-only folders all the same; anyone else is told and keeps the file.
        const bool writable = folderBefore < 0 || (folderBefore & 0200) != 0 || ::geteuid() == 0;
        if (!writable)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        const QByteArray saved = closeAndRead(sheet, path);
        for (const QString& folder : folders)
            QCOMPARE(TestFiles::modeOf(folder), folderAfter);
        QCOMPARE(TestFiles::modeOf(path), writable ? fileAfter : fileBefore);
        const QString first = folderBefore >= 0 ? QStringLiteral("5") : QString();
        QCOMPARE(fieldsOf(saved).mid(0, 2), writable ? (QStringList{first, "7"}) : (QStringList{first, ""}));
        QCOMPARE(TestFiles::modeOf(env.prefsFolder()), prefsBefore);

        // And so after every later save.
        if (writable) {
            closeAndRead(Income1Instance(), path);
            QCOMPARE(TestFiles::modeOf(path), fileAfter);
        }
        QCOMPARE(env.finish(), QString());
    }

    // A write that fails half way leaves the previous file whole and tells the user.
    void failedWriteKeepsPreviousFile() {
        TestEnv env;
        useAccount(1);
        const QString folder = ledgerFolder(env, 1, true);
        const QString path = folder + QStringLiteral("/2026");
        const QByteArray before = TestFiles::scramble(plainText({{1, "7"}, {289, "Salary"}}));
        TestFiles::writeAll(path, before);

        Income1* sheet = Income1Instance();
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("7"));
        typeInto(sheet->NormalCell(2), QStringLiteral("999999"));

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        {
            FileSizeLimit limit(64);
            sheet->close();
        }
        processDeferredDeletes();

        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().first().text, QStringLiteral("File could not be created!"));
        QCOMPARE(TestFiles::readAll(path), before);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"2026"});
        QVERIFY(!Income1Open);
        QCOMPARE(env.finish(), QString());
    }

    // A TAB in a row label is stored as a blank, so the next load shifts no field.
    void tabInLabelShiftsNothing_data() {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("pasted") << true;
        QTest::newRow("set from code") << false;
    }
    void tabInLabelShiftsNothing() {
        QFETCH(bool, pasted);
        TestEnv env;
        useAccount(1);
        const QString path = ledgerFolder(env, 1, true) + QStringLiteral("/2026");

        Income1* sheet = Income1Instance();
        QLineEdit* label = sheet->ParameterCell(3);
        label->setFocus();
        if (pasted) {
            QGuiApplication::clipboard()->setText(QStringLiteral("Rent\tOffice"));
            label->paste();
        } else {
            label->setText(QStringLiteral("Rent\tOffice"));
        }
        sheet->ParameterCell(4)->setText(QStringLiteral("Heating"));
        sheet->ParameterCell(24)->setText(QStringLiteral("Last"));
        typeInto(sheet->NormalCell(1), QStringLiteral("300"));

        const QStringList fields = fieldsOf(closeAndRead(sheet, path));
        QCOMPARE(fields.size(), FieldCount);
        QCOMPARE(fields.at(288 + 3 - 1), QStringLiteral("Rent Office"));
        QCOMPARE(fields.at(312), QStringLiteral("300"));

        sheet = Income1Instance();
        QCOMPARE(sheet->ParameterCell(3)->text(), QStringLiteral("Rent Office"));
        QCOMPARE(sheet->ParameterCell(4)->text(), QStringLiteral("Heating"));
        QCOMPARE(sheet->ParameterCell(24)->text(), QStringLiteral("Last"));
        QCOMPARE(sheet->SumCell(1)->text(), QStringLiteral("300"));
        QCOMPARE(env.finish(), QString());
    }

    // A year label that cannot name a file: one message at open, and nothing read or written.
    void unusableYearLabel_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("a/b");
    }
    void unusableYearLabel() {
        QFETCH(QString, label);
        TestEnv env;
        useAccount(1);
        Year2 = label;
        // The file that "a/b" would name, were it taken as a path.
        const QString decoy = env.prefsFolder() + QStringLiteral("/Domivo/1/Income/a/b");
        TestFiles::writeAll(decoy, TestFiles::scramble(plainText({{1, "5"}})));
        const QByteArray decoyBytes = TestFiles::readAll(decoy);

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        Income2* sheet = Income2Instance();
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::shown().first().text.contains(u'"' + label + u'"'));
        QCOMPARE(sheet->NormalCell(1)->text(), QString());
        QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("0"));

        typeInto(sheet->NormalCell(1), QStringLiteral("12"));
        typeInto(sheet->ParameterCell(1), QStringLiteral("Gift"));
        // Read-only: nothing typed would be saved.
        QCOMPARE(sheet->NormalCell(1)->text(), QString());
        QCOMPARE(sheet->ParameterCell(1)->text(), QString());
        sheet->close();
        processDeferredDeletes();
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(filesUnder(env.home()), QStringList{QDir(env.home()).relativeFilePath(decoy)});
        QCOMPARE(TestFiles::readAll(decoy), decoyBytes);
        QCOMPARE(env.finish(), QString());
    }

    // A year label of the form that saves give their replacements ("<name>.domivo-save-" and six
    // ASCII letters or digits) would name a file that the save of the year beside it takes for
    // a leftover: it is treated as a label that cannot name a file, and its file outlives that
    // save, whichever of the five years holds the label. Labels just off that form name their
    // files as any other. "%1" stands for the label of the year beside it.
    void yearLabelOfReplacementForm_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("usable");
        QTest::newRow("six letters, first year") << 1 << QStringLiteral("%1.domivo-save-backup") << false;
        QTest::newRow("six letters") << 2 << QStringLiteral("%1.domivo-save-backup") << false;
        QTest::newRow("six letters, third year") << 3 << QStringLiteral("%1.domivo-save-backup") << false;
        QTest::newRow("six letters, fourth year") << 4 << QStringLiteral("%1.domivo-save-backup") << false;
        QTest::newRow("six letters, fifth year") << 5 << QStringLiteral("%1.domivo-save-backup") << false;
        QTest::newRow("six digits") << 2 << QStringLiteral("%1.domivo-save-000000") << false;
        QTest::newRow("another year's form") << 2 << QStringLiteral("1999.domivo-save-Ab3dE9") << false;
        QTest::newRow("five letters") << 2 << QStringLiteral("%1.domivo-save-backu") << true;
        QTest::newRow("seven characters") << 2 << QStringLiteral("%1.domivo-save-backup1") << true;
        QTest::newRow("a hyphen among the six") << 2 << QStringLiteral("%1.domivo-save-back-p") << true;
        QTest::newRow("a letter that is not ASCII") << 2 << QStringLiteral("%1.domivo-save-b\u00e4ckup") << true;
        QTest::newRow("the tag in capitals") << 2 << QStringLiteral("%1.DOMIVO-SAVE-backup") << true;
    }
    void yearLabelOfReplacementForm() {
        QFETCH(int, year);
        QFETCH(QString, label);
        QFETCH(bool, usable);
        TestEnv env;
        useAccount(1);
        const int beside = year == 1 ? 2 : 1;
        if (label.contains(QLatin1String("%1")))
            label = label.arg(YearLabel(beside));
        YearLabel(year) = label;
        const QString folder = ledgerFolder(env, 1, true);
        const QString path = folder + u'/' + label;
        // The sheet of that year, 5 in January, as its save writes it.
        QMap<int, QString> held{{1, "5"}, {289, "Gift"}, {313, "5"}, {325, "5"}};
        for (int m = 2; m <= 12; ++m)
            held[312 + m] = QStringLiteral("0");
        TestFiles::writeAll(path, TestFiles::scramble(plainText(held)));
        const QByteArray bytes = TestFiles::readAll(path);

        if (!usable)
            MsgBox::setNextAnswer(MsgBox::Button::Ok);
        LedgerSheet* sheet = LedgerInstance(true, year);
        if (usable) {
            QCOMPARE(MsgBox::shown().size(), 0);
            QCOMPARE(sheet->NormalCell(1)->text(), QStringLiteral("5"));
            QCOMPARE(sheet->ParameterCell(1)->text(), QStringLiteral("Gift"));
            QCOMPARE(sheet->AnnualCell(1)->text(), QStringLiteral("5"));
            QVERIFY(!sheet->NormalCell(2)->isReadOnly());
        } else {
            QCOMPARE(MsgBox::shown().size(), 1);
            QCOMPARE(MsgBox::shown().at(0).text,
                     QStringLiteral("The year label \"%1\" cannot be used as a file name, so this sheet is "
                                    "read-only: it is neither read nor saved.")
                         .arg(label));
            QCOMPARE(sheet->NormalCell(1)->text(), QString());
            QCOMPARE(sheet->ParameterCell(1)->text(), QString());
            typeInto(sheet->NormalCell(2), QStringLiteral("12"));
            QCOMPARE(sheet->NormalCell(2)->text(), QString());
        }
        sheet->close();
        processDeferredDeletes();
        QCOMPARE(TestFiles::readAll(path), bytes);

        // The save of the year beside it leaves it.
        LedgerSheet* next = LedgerInstance(true, beside);
        typeInto(next->NormalCell(1), QStringLiteral("150"));
        QCOMPARE(fieldsOf(closeAndRead(next, folder + u'/' + YearLabel(beside))).at(0), QStringLiteral("150"));
        QCOMPARE(TestFiles::readAll(path), bytes);
        QStringList names{YearLabel(beside), label};
        names.sort();
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            names);
        QCOMPARE(MsgBox::shown().size(), usable ? 0 : 1);
        QCOMPARE(env.finish(), QString());
    }

    // Such a label's message names the file of that name that the account keeps beside the sheet
    // from before, which only a rename along with the label keeps: once no label names it, the
    // save beside it removes it. Nothing else is a file to rename: not a folder of that name,
    // nor a file elsewhere, nor one that a label refused for another reason leads to.
    void refusedLabelNamesItsFile_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("named");
        const QString label = QStringLiteral("2026.domivo-save-backup");
        QTest::newRow("a file of that name") << label << true << "file" << true;
        QTest::newRow("a file of that name, Expense") << label << false << "file" << true;
        QTest::newRow("nothing of that name") << label << true << "nothing" << false;
        QTest::newRow("a folder of that name") << label << true << "folder" << false;
        QTest::newRow("a file of that name in another account") << label << true << "other account" << false;
        QTest::newRow("a file of that name in the other kind's folder") << label << false << "other kind" << false;
        QTest::newRow("a label with a slash, and a file there")
            << QStringLiteral("old/2026") << true << "file" << false;
        QTest::newRow("a label with a slash of the replacement's form, and a file there")
            << QStringLiteral("old/2026.domivo-save-backup") << true << "file" << false;
        QTest::newRow("a label that leads to another account, and a file there")
            << QStringLiteral("../../2/Income/2026.domivo-save-backup") << true << "file" << false;
    }
    void refusedLabelNamesItsFile() {
        QFETCH(QString, label);
        QFETCH(bool, income);
        QFETCH(QString, there);
        QFETCH(bool, named);
        TestEnv env;
        useAccount(1);
        Year3 = label;
        const QString path = ledgerFolder(env, 1, income) + u'/' + label;
        if (there == QLatin1String("file")) {
            // The sheet's own folder too, so that a label leading out of it finds its file.
            QVERIFY(QDir().mkpath(ledgerFolder(env, 1, income)));
            TestFiles::writeAll(path, TestFiles::scramble(plainText({{1, "5"}})));
        }
        if (there == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        if (there == QLatin1String("other account"))
            TestFiles::writeAll(ledgerFolder(env, 2, income) + u'/' + label, QByteArray());
        if (there == QLatin1String("other kind"))
            TestFiles::writeAll(ledgerFolder(env, 1, !income) + u'/' + label, QByteArray());
        const QStringList before = filesUnder(env.home());

        MsgBox::setNextAnswer(MsgBox::Button::Ok);
        LedgerSheet* sheet = LedgerInstance(income, 3);
        QCOMPARE(MsgBox::shown().size(), 1);
        QString detail = QStringLiteral("Correct the year labels in the main data file \"%1\".")
                             .arg(env.prefsFolder() + QStringLiteral("/domivo.txt"));
        if (named)
            detail += QStringLiteral("\nThe file \"%1\" has this label's name: when you correct the label, rename "
                                     "that file to the new label too. Otherwise this sheet opens without it, and the "
                                     "next save of the sheet beside it may remove it, since a name of this form is "
                                     "what a save that was cut short leaves behind.")
                          .arg(path);
        QCOMPARE(MsgBox::shown().at(0).detail, detail);
        sheet->close();
        processDeferredDeletes();
        // Looking for the file makes no folder.
        QCOMPARE(filesUnder(env.home()), before);
        if (there == QLatin1String("nothing"))
            QVERIFY(!QFileInfo::exists(env.prefsFolder() + QStringLiteral("/Domivo")));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestLedgerFile)
#include "tst_LedgerFile.moc"
