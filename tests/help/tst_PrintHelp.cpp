#include "TestEnv.h"
#include "TestMain.h"

#include "help/Help.h"
#include "help/HelpText.h"
#include "help/PrintHelp.h"
#include "platform/Clock.h"
#include "platform/Menus.h"
#include "platform/PrintDialog.h"

#include <QFile>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pageText(const QString& pdf, int page) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), pdf, QStringLiteral("-")});
}

// Words as a reader sees them: the PDF's ligatures ("ﬁ") count as their letters.
QStringList words(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC)
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The page area of a printable 540 x 720 points: US Letter with half-inch margins.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    PrintDialog::preparePage(*printer);
    return printer;
}

// The footer the fixed clock gives, in the user's short formats.
QString fixedStamp() {
    const QLocale locale;
    return locale.toString(QTime(10, 30), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(QDate(2026, 6, 15), QLocale::ShortFormat);
}

// One word of `pdftotext -bbox` output: its left edge and its box's top and bottom, in points
// from the paper's top left.
struct Box {
    double left = -1, top = -1, bottom = -1;
};
Box firstBox(const QString& pdf, int page, const QString& word) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">") +
        QRegularExpression::escape(word.toHtmlEscaped()) + QStringLiteral("</word>"));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
}
} // namespace

class TestPrintHelp : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PrintDialog::setSubstitute({}); }

    // Print Help with the Help window closed: it opens, and its text comes out on numbered pages,
    // every page with the same footer stamp, taken before the dialog was shown.
    void printsHelpText() {
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("help.pdf"));
        PrintDialog::setSubstitute([&] {
            Clock::setFixed(QDateTime(QDate(2027, 1, 2), QTime(23, 59)));
            return pdfPrinter(pdf);
        });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(PrintDialog::timesAsked(), 1);
        Help* help = openWindow<Help>();
        QVERIFY(help);
        QVERIFY(help->isVisible());

        const int pages = pageCount(pdf);
        QVERIFY2(pages >= 1, qPrintable(QString::number(pages)));
        QStringList printed;
        for (int page = 1; page <= pages; ++page) {
            QStringList onPage = words(pageText(pdf, page));
            const QStringList footer = words(QStringLiteral("page %1 ").arg(page) + fixedStamp());
            QCOMPARE(onPage.mid(onPage.size() - footer.size()), footer);
            QVERIFY(onPage.size() > footer.size());
            printed << onPage.mid(0, onPage.size() - footer.size());
        }
        QVERIFY(fixedStamp().contains(QLatin1String("10:30")));
        // Every line once, in order: nothing lost or repeated at a page break.
        QCOMPARE(printed, words(HelpText::text()));

        // Where things stand on the paper: the page area starts half an inch in.
        const Box body = firstBox(pdf, 1, QStringLiteral("Introduction:"));
        QVERIFY2(qAbs(body.left - 72) < 1.5 && body.top >= 71 && body.top < 80, qPrintable(QString::number(body.top)));
        for (int page : {1, pages}) {
            const Box label = firstBox(pdf, page, QStringLiteral("page"));
            QVERIFY2(qAbs(label.left - 76) < 1.5, qPrintable(QString::number(label.left)));
            QVERIFY(label.top < 756 && label.bottom > 756 && label.bottom < 760);
            const Box stamp = firstBox(pdf, page, words(fixedStamp()).first());
            QVERIFY2(qAbs(stamp.left - 136) < 1.5, qPrintable(QString::number(stamp.left)));
        }
        QCOMPARE(env.finish(), QString());
    }

    // What is printed is the text as it stands in the open window, edits included.
    void printsEditedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<int>("maxPages");
        QTest::newRow("empty: a page with only its footer") << QString() << 1 << 1;
        QTest::newRow("one line: no empty second page") << QStringLiteral("Just this line.") << 1 << 1;
        QString longText;
        for (int i = 1; i <= 160; ++i)
            longText += QStringLiteral("Line %1 of a long note typed into the help window.\n").arg(i);
        QTest::newRow("long: pages 1, 2, 3 and on") << longText << 3 << 99;
    }
    void printsEditedText() {
        QFETCH(QString, text);
        QFETCH(int, minPages);
        QFETCH(int, maxPages);
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("edited.pdf"));
        HelpInstance()->TextArea1()->setPlainText(text);
        PrintDialog::setSubstitute([&] { return pdfPrinter(pdf); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));

        const int pages = pageCount(pdf);
        QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
        QStringList printed;
        for (int page = 1; page <= pages; ++page) {
            const QStringList onPage = words(pageText(pdf, page));
            const QStringList footer = words(QStringLiteral("page %1 ").arg(page) + fixedStamp());
            QCOMPARE(onPage.mid(onPage.size() - footer.size()), footer);
            printed << onPage.mid(0, onPage.size() - footer.size());
        }
        QCOMPARE(printed, words(text));
        QCOMPARE(env.finish(), QString());
    }

    // Cancelling the dialog prints nothing and does not open the Help window.
    void cancelPrintsNothing() {
        TestEnv env;
        PrintDialog::setSubstitute([] { return std::unique_ptr<QPrinter>(); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(PrintDialog::timesAsked(), 1);
        QCOMPARE(openWindow<Help>(), nullptr);
        QCOMPARE(PrintHelp::printHelp(), PrintHelp::Result::Cancelled);
        QCOMPARE(env.finish(), QString());
    }

    // A printer that cannot be drawn on is reported as a failure, not as printed.
    void unusablePrinterFails() {
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("no such folder/help.pdf"));
        PrintDialog::setSubstitute([&] { return pdfPrinter(pdf); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QPainter::begin")));
        QCOMPARE(PrintHelp::printHelp(), PrintHelp::Result::Failed);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(env.finish(), QString());
    }
};

DOMIVO_TEST(TestPrintHelp)
#include "tst_PrintHelp.moc"
