#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextBlock>
#include <QtGlobal>

class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

// Printing the Help window's text: as many pages as it needs, each with a footer of the page
// number and the time and date of the print.
namespace PrintHelp {

enum class Result { Printed, Cancelled, Failed };

// The whole command: asks for a printer, then prints the open (or newly opened) Help window's
// text as it stands. A cancelled dialog prints nothing and opens no window.
Result printHelp();

// Prints onto a chosen printer the pages its settings ask for (range, copies, order); Failed when
// the printer cannot be drawn on.
Result printPages(QPrinter& printer, const QString& timeStamp);

// "the short time, the short date" in the user's formats.
QString timeStamp(const QDateTime& when);

// Lays out a styled text for a drawing device and cuts it into pages: each page is as many whole
// lines as fit in the height given, so no line is split across pages; any page can then be
// drawn on its own. An empty text still makes one (empty) page. Works in the device's units.
class StyledTextPrinter {
public:
    StyledTextPrinter(const QTextDocument& source, QPaintDevice* device, qreal width, qreal pageHeight);
    ~StyledTextPrinter();
    StyledTextPrinter(const StyledTextPrinter&) = delete;
    StyledTextPrinter& operator=(const StyledTextPrinter&) = delete;

    int pageCount() const { return int(m_pages.size()); }
    // Draws page `index` (from 0) with its top left corner at the position given.
    void drawPage(QPainter& painter, int index, qreal left, qreal top) const;

private:
    struct Page {
        qreal from, to;   // top and bottom of the page's part of the text
        qreal clipBottom; // below the top of the page's last line, above the next page's first
    };
    struct Block {
        QTextBlock block;
        qreal top, bottom; // of its first and last line
    };
    QPointF origin(const QTextBlock& block) const;

    QTextDocument* m_doc;
    QList<Block> m_blocks;
    QList<Page> m_pages;
};

} // namespace PrintHelp
