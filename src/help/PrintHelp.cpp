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
    QList<std::pair<qreal, qreal>> lines; // top and bottom of every line, by top
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* blockLines = block.layout();
        const qreal blockTop = origin(block).y();
        for (int i = 0; i < blockLines->lineCount(); ++i) {
            const QTextLine line = blockLines->lineAt(i);
            lines.append({blockTop + line.y(), blockTop + line.y() + line.height()});
        }
        if (blockLines->lineCount() > 0)
            m_blocks.append({block, lines.at(lines.size() - blockLines->lineCount()).first, lines.last().second});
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
        // The layout leaves out the lines that begin below the clip's bottom: put it between the
        // top of the page's last line and the next page, clear of rounding on either side.
        qreal lastTop = offset;
        for (const auto& line : lines) {
            if (line.first >= end - Slack)
                break;
            lastTop = std::max(lastTop, line.first);
        }
        m_pages.append({offset, end, (lastTop + end) / 2});
        offset = end;
        done = std::none_of(lines.begin(), lines.end(),
                            [offset](const auto& line) { return line.second > offset + Slack; });
    }
}

StyledTextPrinter::~StyledTextPrinter() { delete m_doc; }

QPointF StyledTextPrinter::origin(const QTextBlock& block) const {
    // The point a block's line positions count from, as the document layout draws it.
    return m_doc->documentLayout()->blockBoundingRect(block).topLeft();
}

void StyledTextPrinter::drawPage(QPainter& painter, int index, qreal left, qreal top) const {
    const Page& page = m_pages.at(index);
    painter.save();
    painter.translate(left, top - page.from);
    painter.setClipRect(QRectF(0, page.from, m_doc->textWidth(), page.to - page.from));
    const QColor text(0, 0, 0);

    // Qt's text layout, drawing a paragraph that begins above its clip, draws the last line above
    // the clip as well: out of sight on paper, but a PDF keeps its text, so the page's text would
    // begin with the line that ended the page before. So a paragraph that runs on from the page
    // before is hidden from the document layout, which draws the rest (only the lines that begin
    // on the page), and its lines of this page are drawn here, one by one.
    QList<QTextBlock> runningOn;
    for (const Block& block : m_blocks)
        if (block.top < page.from - Slack && block.bottom > page.from + Slack && block.block.isVisible()) {
            QTextBlock hidden = block.block;
            hidden.setVisible(false); // no relayout: only the drawing skips it
            runningOn.append(hidden);
        }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    context.clip = QRectF(0, page.from + Slack, m_doc->textWidth(), page.clipBottom - page.from - Slack);
    m_doc->documentLayout()->draw(&painter, context);

    painter.setPen(text);
    for (QTextBlock& block : runningOn) {
        block.setVisible(true);
        const QPointF at = origin(block);
        const QTextLayout* blockLines = block.layout();
        for (int i = 0; i < blockLines->lineCount(); ++i) {
            const QTextLine line = blockLines->lineAt(i);
            const qreal lineTop = at.y() + line.y();
            // A line that merely touches the page's edge belongs to its neighbour.
            if (lineTop + line.height() > page.from + Slack && lineTop < page.to - Slack)
                line.draw(&painter, at);
        }
    }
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
