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

StyledTextPrinter::StyledTextPrinter(const QTextDocument& source, QPainter& painter, qreal width)
    : m_doc(source.clone()), m_painter(painter) {
    m_doc->setDefaultFont(source.defaultFont());
    m_doc->setDocumentMargin(0);
    m_doc->documentLayout()->setPaintDevice(painter.device());
    m_doc->setTextWidth(width);
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const qreal blockTop = layout->blockBoundingRect(block).top() - lines->boundingRect().top();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            m_lines.append({blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    std::sort(m_lines.begin(), m_lines.end());
}

StyledTextPrinter::~StyledTextPrinter() { delete m_doc; }

void StyledTextPrinter::drawBlock(qreal left, qreal top, qreal height) {
    if (m_done)
        return;
    const qreal limit = m_offset + height;
    // The block ends where the first line that does not fit begins.
    qreal end = -1;
    for (const auto& [lineTop, lineBottom] : m_lines)
        if (lineTop >= m_offset - Slack && lineBottom > limit + Slack) {
            end = lineTop;
            break;
        }
    if (end < 0)
        end = std::max(limit, m_doc->size().height());
    else if (end <= m_offset + Slack)
        end = limit; // a single line taller than the block: draw what fits rather than stall
    m_painter.save();
    m_painter.translate(left, top - m_offset);
    // Only the lines of this block: the clip keeps the document layout from drawing neighbours
    // that merely touch it, which would otherwise land (invisibly) in the printout twice.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, QColor(0, 0, 0));
    context.clip = QRectF(0, m_offset + Slack, m_doc->textWidth(), end - m_offset - 2 * Slack);
    m_painter.setClipRect(context.clip);
    m_doc->documentLayout()->draw(&m_painter, context);
    m_painter.restore();
    m_offset = end;
    m_done = std::none_of(m_lines.begin(), m_lines.end(),
                          [this](const auto& line) { return line.second > m_offset + Slack; });
}

Result printPages(QPrinter& printer, const QString& stamp) {
    // The Help window opens once a printer is chosen, whether or not the printer then works.
    QTextEdit* text = HelpInstance()->TextArea1();
    QPainter painter;
    if (!painter.begin(&printer))
        return Result::Failed;
    // Work in points on the 540 x 720 page area; a smaller printable area shrinks it to fit.
    const QRectF area = printer.pageRect(QPrinter::Point);
    const qreal fit = area.isEmpty() ? 1.0 : std::min({1.0, area.width() / PageWidth, area.height() / PageHeight});
    painter.scale(fit, fit);
    const qreal unit = printer.resolution() / 72.0;
    auto at = [unit](qreal left, qreal top) { return QPointF(left * unit, top * unit); };

    painter.setFont(pageFont(QStringLiteral("Courier"), true));
    painter.setPen(QColor(0, 0, 0));

    StyledTextPrinter body(*text->document(), painter, BodyWidth * unit);
    auto drawFooter = [&](int page) {
        painter.setFont(pageFont(QStringLiteral("Arial"), false));
        painter.drawText(at(PageLabelLeft, FooterBaseline), QStringLiteral("page ") + QString::number(page));
        painter.drawText(at(StampLeft, FooterBaseline), stamp);
    };
    int page = 1;
    while (!body.eof()) {
        body.drawBlock(BodyLeft * unit, BodyTop * unit, BodyHeight * unit);
        if (!body.eof()) {
            drawFooter(page);
            painter.setFont(pageFont(QStringLiteral("Courier"), true));
            ++page;
            if (!printer.newPage()) {
                painter.end();
                return Result::Failed;
            }
        }
    }
    drawFooter(page);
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
