#include "help/PrintHelp.h"

#include "help/Help.h"
#include "platform/Clock.h"
#include "platform/PrintDialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>

namespace PrintHelp {
namespace {
// The page area the text is laid out on, in points, and where its parts go.
constexpr qreal PageWidth = 540;
constexpr qreal PageHeight = 720;
constexpr qreal BodyLeft = 36;
constexpr qreal BodyTop = 36;
constexpr qreal BodyWidth = PageWidth - 48;
constexpr qreal BodyHeight = PageHeight - 48;
constexpr qreal PageLabelLeft = 40;
constexpr qreal StampLeft = 100;
constexpr qreal FooterBaseline = 720;

// Lines that touch a block's edges only by rounding stay out of it.
constexpr qreal Slack = 0.01;

QFont pageFont(const QString& family, bool bold) {
    QFont font(family);
    font.setPointSize(10);
    font.setBold(bold);
    return font;
}
} // namespace

QString timeStamp(const QDateTime& when) {
    const QLocale locale;
    return locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(", ") +
           locale.toString(when.date(), QLocale::ShortFormat);
}

StyledTextPrinter::StyledTextPrinter(const QTextDocument& source, QPaintDevice* device, qreal width, qreal pageHeight)
    : m_doc(source.clone()) {
    m_doc->setDefaultFont(source.defaultFont());
    m_doc->setDocumentMargin(0);
    m_doc->documentLayout()->setPaintDevice(device);
    m_doc->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    QList<std::pair<qreal, qreal>> lines; // top and bottom of every line, by top
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLines = block.layout();
        const qreal blockTop = layout->blockBoundingRect(block).top() - blockLines->boundingRect().top();
        for (int i = 0; i < blockLines->lineCount(); ++i) {
            const QTextLine line = blockLines->lineAt(i);
            lines.append({blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    std::sort(lines.begin(), lines.end());

    qreal offset = 0;
    bool done = false;
    while (!done) {
        const qreal limit = offset + pageHeight;
        // A page ends where the first line that does not fit begins.
        qreal end = -1;
        for (const auto& [lineTop, lineBottom] : lines)
            if (lineTop >= offset - Slack && lineBottom > limit + Slack) {
                end = lineTop;
                break;
            }
        if (end < 0)
            end = std::max(limit, m_doc->size().height());
        else if (end <= offset + Slack)
            end = limit; // a single line taller than the page: print what fits rather than stall
        m_pages.append({offset, end});
        offset = end;
        done = std::none_of(lines.begin(), lines.end(),
                            [offset](const auto& line) { return line.second > offset + Slack; });
    }
}

StyledTextPrinter::~StyledTextPrinter() { delete m_doc; }

void StyledTextPrinter::drawPage(QPainter& painter, int index, qreal left, qreal top) const {
    const auto [from, to] = m_pages.at(index);
    painter.save();
    painter.translate(left, top - from);
    // Only the lines of this page: the clip keeps the document layout from drawing neighbours
    // that merely touch it, which would otherwise land (invisibly) in the printout twice.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, QColor(0, 0, 0));
    context.clip = QRectF(0, from + Slack, m_doc->textWidth(), to - from - 2 * Slack);
    painter.setClipRect(context.clip);
    m_doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

Result printPages(QPrinter& printer, const QString& stamp) {
    // The Help window opens once a printer is chosen, whether or not the printer then works.
    QTextEdit* text = HelpInstance()->TextArea1();
    const qreal unit = printer.resolution() / 72.0;
    const StyledTextPrinter body(*text->document(), &printer, BodyWidth * unit, BodyHeight * unit);
    const QList<int> pages = PrintDialog::pagesToPrint(printer, body.pageCount());
    if (pages.isEmpty())
        return Result::Printed; // a range beyond the last page: nothing to print

    QPainter painter;
    if (!painter.begin(&printer))
        return Result::Failed;
    // Work in points on the 540 x 720 page area; a smaller printable area shrinks it to fit.
    const QRectF area = printer.pageRect(QPrinter::Point);
    const qreal fit = area.isEmpty() ? 1.0 : std::min({1.0, area.width() / PageWidth, area.height() / PageHeight});
    painter.scale(fit, fit);
    auto at = [unit](qreal left, qreal top) { return QPointF(left * unit, top * unit); };
    painter.setPen(QColor(0, 0, 0));

    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return Result::Failed;
        }
        const int page = pages.at(i);
        painter.setFont(pageFont(QStringLiteral("Courier"), true));
        body.drawPage(painter, page - 1, BodyLeft * unit, BodyTop * unit);
        painter.setFont(pageFont(QStringLiteral("Arial"), false));
        painter.drawText(at(PageLabelLeft, FooterBaseline), QStringLiteral("page ") + QString::number(page));
        painter.drawText(at(StampLeft, FooterBaseline), stamp);
    }
    return painter.end() ? Result::Printed : Result::Failed;
}

Result printHelp() {
    const QString stamp = timeStamp(Clock::now());
    const std::unique_ptr<QPrinter> printer = PrintDialog::choosePrinter(QApplication::activeWindow());
    if (!printer)
        return Result::Cancelled;
    return printPages(*printer, stamp);
}
} // namespace PrintHelp
