#pragma once

#include <QList>
#include <QPageRanges>
#include <QPrinter>
#include <functional>
#include <memory>

class QPrintDialog;
class QWidget;

// The print dialog: one call that returns the printer the user chose, or nullptr when the
// dialog was cancelled.
namespace PrintDialog {

std::unique_ptr<QPrinter> choosePrinter(QWidget* parent = nullptr);

// The page the program lays out on: US Letter with half-inch margins, so that the printable
// area is 540 x 720 points. The dialog starts from it; the user may change it there.
void preparePage(QPrinter& printer);

// What the dialog offers: a range of pages, copies with or without collation, and the order;
// no selection and no current page, which a printout of a whole text does not have. Whatever it
// offers, printing honours (see pagesToPrint).
void configure(QPrintDialog& dialog);

// The pages (numbered from 1) to draw, one after the other, for a document of pageCount pages
// as the printer's settings ask: only the chosen range, last page first when asked, and the
// copies the printer does not make itself, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3).
// Empty when the range holds none of the document's pages.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount);
QList<int> pageSequence(int pageCount, const QPageRanges& range, int copies, bool collate, bool lastPageFirst);

// Test support: the substitute runs instead of the dialog and returns its printer (nullptr
// stands for Cancel). In message-box test mode without a substitute no dialog is ever shown
// and the answer is Cancel, so that no test can wait on a modal dialog.
using Substitute = std::function<std::unique_ptr<QPrinter>()>;
void setSubstitute(Substitute substitute);
// Test support: the real dialog is shown, and the answer fills it in and accepts or cancels it
// as soon as it is up; a dialog that the answer leaves open is cancelled.
using Answer = std::function<void(QPrintDialog&)>;
void setAnswer(Answer answer);
// The boxes the real dialog opened on its own while answered, which were closed unanswered.
QStringList takeAnswerProblems();
// How many times a printer was asked for since the last setSubstitute() or setAnswer().
int timesAsked();

} // namespace PrintDialog
