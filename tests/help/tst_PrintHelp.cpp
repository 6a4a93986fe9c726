#include "TestEnv.h"
#include "TestMain.h"

#include "help/Help.h"
#include "help/HelpText.h"
#include "help/PrintHelp.h"
#include "platform/Clock.h"
#include "platform/Menus.h"
#include "platform/PrintDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <climits>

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

// A word of a PDF page's text and where it stands: its box in points from the paper's top left.
struct Box {
    double left = -1, top = -1, right = -1, bottom = -1;
    QString word;
};
QString unescaped(QString html) {
    return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}
// Every word of a page's text (`pdftotext -bbox`), in the order of the text, as words() reads it.
QList<Box> wordBoxes(const QString& pdf, int page) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*)</word>"));
    QList<Box> boxes;
    for (const QRegularExpressionMatch& m : re.globalMatch(html))
        boxes.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), words(unescaped(m.captured(5))).join(u' ')});
    return boxes;
}
Box firstBox(const QString& pdf, int page, const QString& word) {
    for (const Box& box : wordBoxes(pdf, page))
        if (box.word == word)
            return box;
    return {};
}

// The page labels ("page N", then the fixed clock's stamp, at the end) of a PDF's pages, in the
// order of the file.
QList<int> printedPageLabels(const QString& pdf) {
    QList<int> labels;
    for (int page = 1; page <= pageCount(pdf); ++page) {
        const QString text = pageText(pdf, page);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("page (\\d+)\\s+") + QRegularExpression::escape(fixedStamp()) +
                               QStringLiteral("\\s*$"))
                .match(text);
        labels << (m.hasMatch() ? m.captured(1).toInt() : -1);
    }
    return labels;
}

// Lengthens the open Help window's text with plain numbered lines, after its styled sections.
void lengthenHelpText(int lines) {
    QTextCursor end(HelpInstance()->TextArea1()->document());
    end.movePosition(QTextCursor::End);
    for (int i = 1; i <= lines; ++i)
        end.insertText(QStringLiteral("\nAdded line %1 of a long text.").arg(i), QTextCharFormat());
}

// Appends to the open Help window's text paragraphs of numbered words ("entry2-57" is the 57th
// word of the second), long enough to run over page ends; every fourth word is bold blue, so
// that every line holds a styled word.
void appendParagraphs(int paragraphs, int wordsEach) {
    QTextCursor end(HelpInstance()->TextArea1()->document());
    end.movePosition(QTextCursor::End);
    const QTextCharFormat plain;
    QTextCharFormat blue;
    blue.setFontWeight(QFont::Bold);
    blue.setForeground(QColor(0, 0, 255));
    end.beginEditBlock(); // one change for the window to check, not one a word
    for (int p = 1; p <= paragraphs; ++p) {
        end.insertText(QStringLiteral("\n"), plain);
        for (int w = 1; w <= wordsEach; ++w) {
            end.insertText(QStringLiteral("entry%1-%2").arg(p).arg(w), w % 4 == 0 ? blue : plain);
            if (w < wordsEach)
                end.insertText(QStringLiteral(" "), plain);
        }
    }
    end.endEditBlock();
}

// The paragraph and the number of a word that appendParagraphs() wrote; {0, 0} for any other.
std::pair<int, int> entry(const QString& word) {
    static const QRegularExpression re(QStringLiteral("^entry(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch m = re.match(word);
    return m.hasMatch() ? std::pair{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair{0, 0};
}

// Every page's words, from the first page on.
QList<QStringList> pageWords(const QString& pdf) {
    QList<QStringList> pages;
    for (int page = 1; page <= pageCount(pdf); ++page)
        pages << words(pageText(pdf, page));
    return pages;
}

// How the user fills in the real print dialog: printing to a PDF file, with the dialog's own
// widgets for the page range, the copies, collation, order and colour.
struct DialogChoice {
    int from = 0, to = 0; // 0: all pages
    int copies = 1;
    bool collate = true;
    bool reverse = false;
    bool grayscale = false;
};

template <class W> W* dialogWidget(QPrintDialog& dialog, const char* name) {
    W* widget = dialog.findChild<W*>(QLatin1String(name));
    if (!widget)
        qWarning("the print dialog has no %s", name);
    return widget;
}

void fillIn(QPrintDialog& dialog, const QString& pdf, const DialogChoice& choice) {
    auto* printers = dialogWidget<QComboBox>(dialog, "printers");
    printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
    dialogWidget<QLineEdit>(dialog, "filename")->setText(pdf);
    if (choice.from > 0) {
        dialogWidget<QRadioButton>(dialog, "printRange")->click();
        dialogWidget<QSpinBox>(dialog, "from")->setValue(choice.from);
        dialogWidget<QSpinBox>(dialog, "to")->setValue(choice.to);
    }
    dialogWidget<QSpinBox>(dialog, "copies")->setValue(choice.copies);
    dialogWidget<QCheckBox>(dialog, "collate")->setChecked(choice.collate);
    dialogWidget<QCheckBox>(dialog, "reverse")->setChecked(choice.reverse);
    if (choice.grayscale)
        dialogWidget<QRadioButton>(dialog, "grayscale")->click();
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// The average colour of a PDF page's ink (everything clearly darker than the paper) inside a box
// given in points; invalid when the box holds no ink.
QColor inkColour(const QString& pdf, int page, const QRectF& box) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem});
    const QImage image(stem + QStringLiteral(".png"));
    double r = 0, g = 0, b = 0;
    int ink = 0;
    const QRect pixels(QPointF(box.topLeft() * 2).toPoint(), QPointF(box.bottomRight() * 2).toPoint());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (3 * 255 - c.red() - c.green() - c.blue() < 300)
                continue;
            r += c.red(), g += c.green(), b += c.blue(), ++ink;
        }
    return ink == 0 ? QColor() : QColor(int(r / ink), int(g / ink), int(b / ink));
}

// The ink of the first occurrence of a word on any page of a PDF; invalid when it is not there.
QColor wordInk(const QString& pdf, const QString& word) {
    for (int page = 1; page <= pageCount(pdf); ++page) {
        const Box box = firstBox(pdf, page, word);
        if (box.left >= 0)
            return inkColour(pdf, page, QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)));
    }
    return QColor();
}

// The fonts a PDF's pages use, by name without the subset tag ("LiberationSans-Bold").
QStringList pdfFonts(const QString& pdf, int page) {
    const QStringList lines = run(QStringLiteral("pdffonts"), {QStringLiteral("-f"), QString::number(page),
                                                               QStringLiteral("-l"), QString::number(page), pdf})
                                  .split(u'\n', Qt::SkipEmptyParts);
    QStringList fonts;
    for (const QString& line : lines.mid(2))
        fonts << line.section(u' ', 0, 0, QString::SectionSkipEmpty).section(u'+', -1);
    fonts.sort();
    return fonts;
}

// The print engine of a printer that makes its copies itself, as a print server does: it keeps
// the settings it is given, says that it makes multiple copies, and records the texts drawn on
// each page it is handed, in order.
class PageRecorder : public QPaintEngine, public QPrintEngine {
public:
    static constexpr int Resolution = 1200;
    PageRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<QStringList> pages;

    bool begin(QPaintDevice*) override {
        pages.append(QStringList());
        m_state = QPrinter::Active;
        return true;
    }
    bool end() override {
        m_state = QPrinter::Idle;
        return true;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { pages.last() << item.text(); }
    Type type() const override { return QPaintEngine::User; }

    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { m_properties[key] = value; }
    QVariant property(PrintEnginePropertyKey key) const override {
        if (key == PPK_SupportsMultipleCopies)
            return true;
        if (key == PPK_Resolution)
            return Resolution;
        return m_properties.value(key);
    }
    bool newPage() override {
        pages.append(QStringList());
        return true;
    }
    bool abort() override { return false; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override {
        const auto layout = property(PPK_QPageLayout).value<QPageLayout>();
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return layout.paintRectPixels(Resolution).width();
        case QPaintDevice::PdmHeight:
            return layout.paintRectPixels(Resolution).height();
        case QPaintDevice::PdmWidthMM:
            return qRound(layout.paintRect(QPageLayout::Millimeter).width());
        case QPaintDevice::PdmHeightMM:
            return qRound(layout.paintRect(QPageLayout::Millimeter).height());
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return Resolution;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override { return m_state; }

    // The page labels ("page N") of the pages handed over, in order; -1 for a page without one.
    QList<int> pageLabels() const {
        static const QRegularExpression label(QStringLiteral("^page (\\d+)$"));
        QList<int> labels;
        for (const QStringList& texts : pages) {
            const QStringList found = texts.filter(label);
            labels << (found.size() == 1 ? label.match(found.first()).captured(1).toInt() : -1);
        }
        return labels;
    }

private:
    QHash<PrintEnginePropertyKey, QVariant> m_properties;
    QPrinter::PrinterState m_state = QPrinter::Idle;
};

// A printer on such an engine, which outlives it; the page area as the program sets it up.
class CopyingPrinter : public QPrinter {
public:
    explicit CopyingPrinter(PageRecorder& engine) : QPrinter(QPrinter::HighResolution) {
        setEngines(&engine, &engine);
        PrintDialog::preparePage(*this);
    }
};
} // namespace

Q_DECLARE_METATYPE(DialogChoice)

class TestPrintHelp : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        PrintDialog::setSubstitute({});
        PrintDialog::setAnswer({});
    }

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
        // The text keeps its styles on paper: headings bold blue, the warnings bold red, the rest
        // plain black.
        const QColor heading = wordInk(pdf, QStringLiteral("Introduction:"));
        QVERIFY2(heading.blue() > 200 && heading.red() < 80 && heading.green() < 80, qPrintable(heading.name()));
        const QColor warning = wordInk(pdf, QStringLiteral("integers"));
        QVERIFY2(warning.red() > 200 && warning.green() < 80 && warning.blue() < 80, qPrintable(warning.name()));
        const QColor plain = wordInk(pdf, QStringLiteral("helps"));
        QVERIFY2(plain.isValid() && plain.red() < 80 && plain.green() < 80 && plain.blue() < 80,
                 qPrintable(plain.name()));
        QVERIFY2(pdfFonts(pdf, 1).join(u' ').contains(QLatin1String("Bold")), qPrintable(pdfFonts(pdf, 1).join(u' ')));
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

    // A page that ends inside a paragraph: the text of each page (what a reader searches and
    // copies) holds that page's lines only, where the page shows them, and the pages' texts in
    // order give the text once. The lines that run on from the page before keep their styles.
    void pageBreaksInsideParagraphs_data() {
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<int>("wordsEach");
        QTest::newRow("the help text and paragraphs of some 50 lines") << 4 << 400;
        QTest::newRow("one paragraph over three pages and more") << 1 << 2000;
    }
    void pageBreaksInsideParagraphs() {
        QFETCH(int, paragraphs);
        QFETCH(int, wordsEach);
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("paragraphs.pdf"));
        appendParagraphs(paragraphs, wordsEach);
        PrintDialog::setSubstitute([&] { return pdfPrinter(pdf); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));

        const int pages = pageCount(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QStringList printed;
        QList<int> breaksInside;
        for (int page = 1; page <= pages; ++page) {
            const QStringList footer = words(QStringLiteral("page %1 ").arg(page) + fixedStamp());
            const QList<Box> boxes = wordBoxes(pdf, page);
            QStringList onPage;
            for (const Box& box : boxes)
                onPage << box.word;
            QCOMPARE(onPage.mid(onPage.size() - footer.size()), footer);
            const QList<Box> body = boxes.mid(0, boxes.size() - footer.size());
            QVERIFY(!body.isEmpty());
            for (const Box& box : body) // inside the body block: half an inch of margin, half an inch more
                QVERIFY2(box.top >= 71.5 && box.bottom <= 744.5,
                         qPrintable(QStringLiteral("page %1: %2 at %3").arg(page).arg(box.word).arg(box.top)));
            const int paragraph = entry(body.first().word).first;
            if (page > 1 && paragraph > 0 && paragraph == entry(printed.last()).first)
                breaksInside << page;
            printed << onPage.mid(0, body.size());
        }
        QVERIFY2(breaksInside.size() >= 2, qPrintable(QString::number(breaksInside.size())));
        QCOMPARE(printed, words(HelpInstance()->TextArea1()->toPlainText()));

        // The first line of a page that goes on with a paragraph keeps its styles on paper.
        const int page = breaksInside.first();
        const QList<Box> boxes = wordBoxes(pdf, page);
        const auto [paragraph, first] = entry(boxes.first().word);
        const QString styled = QStringLiteral("entry%1-%2").arg(paragraph).arg((first + 3) / 4 * 4);
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) { return b.word == styled; });
        QVERIFY2(box != boxes.end() && box->top < boxes.first().bottom, qPrintable(styled));
        const QColor ink = inkColour(pdf, page, QRectF(QPointF(box->left, box->top), QPointF(box->right, box->bottom)));
        QVERIFY2(ink.blue() > 200 && ink.red() < 80 && ink.green() < 80, qPrintable(ink.name()));
        QCOMPARE(env.finish(), QString());
    }

    // What the real print dialog offers is what comes out: the page range, the copies collated
    // or not, the order and the colour, read back from the PDF file it was told to write.
    void honoursTheDialogsChoices_data() {
        QTest::addColumn<DialogChoice>("choice");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QString>("heading"); // the ink of the first heading, when page 1 is printed
        QTest::newRow("all pages") << DialogChoice{} << QList<int>{1, 2, 3, 4} << QStringLiteral("blue");
        QTest::newRow("pages 1 to 1, 2 copies") << DialogChoice{1, 1, 2} << QList<int>{1, 1} << QString();
        QTest::newRow("pages 2 to 3, 2 copies collated")
            << DialogChoice{2, 3, 2} << QList<int>{2, 3, 2, 3} << QString();
        QTest::newRow("pages 2 to 3, 2 copies not collated")
            << DialogChoice{2, 3, 2, false} << QList<int>{2, 2, 3, 3} << QString();
        QTest::newRow("3 copies, one page each") << DialogChoice{4, 4, 3, false} << QList<int>{4, 4, 4} << QString();
        QTest::newRow("last page first") << DialogChoice{0, 0, 1, true, true} << QList<int>{4, 3, 2, 1} << QString();
        QTest::newRow("pages 3 to 4 reversed, 2 copies")
            << DialogChoice{3, 4, 2, true, true} << QList<int>{4, 3, 4, 3} << QString();
        QTest::newRow("grayscale") << DialogChoice{0, 0, 1, true, false, true} << QList<int>{1, 2, 3, 4}
                                   << QStringLiteral("grey");
        QTest::newRow("a range past the last page prints nothing") << DialogChoice{6, 9} << QList<int>{} << QString();
    }
    void honoursTheDialogsChoices() {
        QFETCH(DialogChoice, choice);
        QFETCH(QList<int>, pages);
        QFETCH(QString, heading);
        TestEnv env;
        QTemporaryDir dir;
        lengthenHelpText(150);

        // The whole text, page by page, as printed with the settings the program starts from.
        const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
        PrintDialog::setSubstitute([&] { return pdfPrinter(whole); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        const QList<QStringList> wholePages = pageWords(whole);
        QCOMPARE(wholePages.size(), 4);
        PrintDialog::setSubstitute({});

        const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
        PrintDialog::setAnswer([&](QPrintDialog& dialog) { fillIn(dialog, pdf, choice); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(PrintDialog::timesAsked(), 1);
        QCOMPARE(PrintDialog::takeAnswerProblems(), QStringList());
        if (pages.isEmpty()) {
            QVERIFY(!QFile::exists(pdf));
            QCOMPARE(env.finish(), QString());
            return;
        }
        QCOMPARE(printedPageLabels(pdf), pages);
        // Each sheet holds its page's own text, not just its number.
        const QList<QStringList> printed = pageWords(pdf);
        for (qsizetype i = 0; i < pages.size(); ++i)
            QCOMPARE(printed.at(i), wholePages.at(pages.at(i) - 1));

        if (!heading.isEmpty()) {
            const int sheet = int(pages.indexOf(1)) + 1;
            const Box box = firstBox(pdf, sheet, QStringLiteral("Introduction:"));
            const QColor ink =
                inkColour(pdf, sheet, QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)));
            const bool blue = ink.blue() > 200 && ink.red() < 80 && ink.green() < 80;
            const bool grey = qAbs(ink.red() - ink.blue()) < 10 && qAbs(ink.green() - ink.blue()) < 10;
            QVERIFY2(heading == QLatin1String("blue") ? blue : grey, qPrintable(ink.name()));
        }
        QCOMPARE(env.finish(), QString());
    }

    // A printer that makes its copies itself (a print server) is handed each chosen page once, in
    // the chosen order, and keeps the copy count and collation, to make the copies itself.
    void printerMakingItsOwnCopies_data() {
        QTest::addColumn<DialogChoice>("choice");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("3 copies collated") << DialogChoice{0, 0, 3} << QList<int>{1, 2, 3, 4};
        QTest::newRow("2 copies not collated") << DialogChoice{0, 0, 2, false} << QList<int>{1, 2, 3, 4};
        QTest::newRow("pages 2 to 3, 2 copies") << DialogChoice{2, 3, 2} << QList<int>{2, 3};
        QTest::newRow("last page first, 3 copies") << DialogChoice{0, 0, 3, false, true} << QList<int>{4, 3, 2, 1};
    }
    void printerMakingItsOwnCopies() {
        QFETCH(DialogChoice, choice);
        QFETCH(QList<int>, pages);
        TestEnv env;
        lengthenHelpText(150);
        PageRecorder engine;
        bool makesCopies = false;
        PrintDialog::setSubstitute([&] {
            auto printer = std::make_unique<CopyingPrinter>(engine);
            printer->setCopyCount(choice.copies);
            printer->setCollateCopies(choice.collate);
            printer->setPageOrder(choice.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            if (choice.from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(choice.from, choice.to);
            }
            makesCopies = printer->supportsMultipleCopies();
            return std::unique_ptr<QPrinter>(std::move(printer));
        });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(PrintDialog::timesAsked(), 1);
        QVERIFY(makesCopies);
        QCOMPARE(engine.pageLabels(), pages);
        QCOMPARE(engine.property(QPrintEngine::PPK_CopyCount).toInt(), choice.copies);
        QCOMPARE(engine.property(QPrintEngine::PPK_CollateCopies).toBool(), choice.collate);
        QCOMPARE(env.finish(), QString());
    }

    // The dialog offers nothing that printing would then ignore: on the PDF printer, every
    // choice it leaves open is one that the test above shows honoured.
    void dialogOffersOnlyWhatIsHonoured() {
        TestEnv env;
        QStringList offered;
        PrintDialog::setAnswer([&](QPrintDialog& dialog) {
            auto* printers = dialogWidget<QComboBox>(dialog, "printers");
            printers->setCurrentIndex(printers->findText(QStringLiteral("Print to File (PDF)")));
            const auto buttons = dialog.findChild<QDialogButtonBox*>()->buttons();
            for (QAbstractButton* button : buttons)
                if (button->text().startsWith(QLatin1String("&Options")))
                    button->click();
            dialogWidget<QRadioButton>(dialog, "printRange")->click(); // opens the range's fields
            auto* tabs = dialogWidget<QTabWidget>(dialog, "tabs");
            for (int t = 0; t < tabs->count(); ++t) {
                tabs->setCurrentIndex(t);
                for (QWidget* widget : tabs->widget(t)->findChildren<QWidget*>()) {
                    const bool choice = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QSpinBox*>(widget) ||
                                        qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget);
                    if (choice && widget->isVisible() && widget->isEnabled() &&
                        !widget->objectName().startsWith(QLatin1String("qt_")))
                        offered << widget->objectName();
                }
            }
            dialog.reject();
        });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(PrintDialog::timesAsked(), 1);
        QCOMPARE(PrintDialog::takeAnswerProblems(), QStringList());
        offered.sort();
        const QStringList honoured{"collate",  "color",    "copies",     "from",    "grayscale",
                                   "noDuplex", "printAll", "printRange", "reverse", "to"};
        QCOMPARE(offered, honoured);
        QCOMPARE(openWindow<Help>(), nullptr);
        QCOMPARE(env.finish(), QString());
    }

    // The footer is Arial (or the face that stands in for it), 10 points, not bold: a page with an
    // empty text holds nothing else.
    void footerFont() {
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("footer.pdf"));
        HelpInstance()->TextArea1()->clear();
        PrintDialog::setSubstitute([&] { return pdfPrinter(pdf); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        QCOMPARE(pageCount(pdf), 1);
        const QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family().remove(u' ');
        QCOMPARE(pdfFonts(pdf, 1), QStringList{arial});
        const Box label = firstBox(pdf, 1, QStringLiteral("page"));
        QVERIFY2(label.bottom - label.top > 10.5 && label.bottom - label.top < 12,
                 qPrintable(QString::number(label.bottom - label.top)));
        QCOMPARE(env.finish(), QString());
    }

    // A box that the real dialog opens on its own (here: overwrite an existing file?) never keeps a
    // test waiting: it is closed unanswered, which keeps the file, and reported.
    void dialogsOwnBoxIsReported() {
        TestEnv env;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
        TestFiles::writeAll(pdf, "mine");
        PrintDialog::setAnswer([&](QPrintDialog& dialog) { fillIn(dialog, pdf, DialogChoice{}); });
        QVERIFY(Menus::dispatch(QStringLiteral("FilePrint")));
        const QStringList problems = PrintDialog::takeAnswerProblems();
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(QLatin1String("already exists")), qPrintable(problems.first()));
        QCOMPARE(TestFiles::readAll(pdf), QByteArray("mine"));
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
