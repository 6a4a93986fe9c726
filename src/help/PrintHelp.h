#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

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

// Prints onto a chosen printer; Failed when the printer cannot be drawn on.
Result printPages(QPrinter& printer, const QString& timeStamp);

// "the short time, the short date" in the user's formats.
QString timeStamp(const QDateTime& when);

// Draws a styled text page by page: each block is as many whole lines as fit in the height
// given, so no line is split across pages. Works in the drawing device's units.
class StyledTextPrinter {
public:
    StyledTextPrinter(const QTextDocument& source, QPainter& painter, qreal width);
    ~StyledTextPrinter();
    StyledTextPrinter(const StyledTextPrinter&) = delete;
    StyledTextPrinter& operator=(const StyledTextPrinter&) = delete;

    void drawBlock(qreal left, qreal top, qreal height);
    bool eof() const { return m_done; }

private:
    QTextDocument* m_doc;
    QPainter& m_painter;
    QList<std::pair<qreal, qreal>> m_lines; // top and bottom of every line, by top
    qreal m_offset = 0;
    bool m_done = false;
};

} // namespace PrintHelp
