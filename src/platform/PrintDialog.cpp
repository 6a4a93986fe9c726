#include "platform/PrintDialog.h"

#include "platform/MsgBox.h"

#include <QApplication>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace PrintDialog {
namespace {
Substitute substitute;
Answer answer;
int asked = 0;
QStringList answerProblems;

// The job options the CUPS print engine hands to the print server, as name and value pairs.
// The dialog's free-form "Pages" field is handed over there too, and the server then picks the
// pages itself.
constexpr auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

bool serverPicksPages(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.printEngine())
        return false;
    const QStringList options = printer.printEngine()->property(CupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options.at(i) == QLatin1String("page-ranges"))
            return true;
    return false;
}
} // namespace

void preparePage(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                      QPageLayout::Point));
}

void configure(QPrintDialog& dialog) {
    // The range must be on: without it the dialog still offers "Pages from" (for the print
    // server to apply), which nothing applies when printing to a file.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

QList<int> pageSequence(int pageCount, const QPageRanges& range, int copies, bool collate, bool lastPageFirst) {
    QList<int> pages;
    for (int page = 1; page <= pageCount; ++page)
        if (range.isEmpty() || range.contains(page))
            pages << page;
    if (lastPageFirst)
        std::reverse(pages.begin(), pages.end());
    QList<int> sequence;
    const int sets = collate ? std::max(copies, 1) : 1;
    const int each = collate ? 1 : std::max(copies, 1);
    for (int set = 0; set < sets; ++set)
        for (int page : pages)
            sequence.insert(sequence.size(), each, page);
    return sequence;
}

QList<int> pagesToPrint(const QPrinter& printer, int pageCount) {
    const QPageRanges range = printer.printRange() == QPrinter::PageRange && !serverPicksPages(printer)
                                  ? printer.pageRanges()
                                  : QPageRanges();
    // A printer that makes its copies itself (a print server) gets the pages once.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    return pageSequence(pageCount, range, copies, printer.collateCopies(),
                        printer.pageOrder() == QPrinter::LastPageFirst);
}

std::unique_ptr<QPrinter> choosePrinter(QWidget* parent) {
    ++asked;
    if (substitute)
        return substitute();
    if (MsgBox::testMode() && !answer)
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    preparePage(*printer);
    QPrintDialog dialog(printer.get(), parent);
    configure(dialog);
    if (answer) {
        // A box that the dialog opens on its own (a file that exists, one that cannot be written)
        // is closed and reported, so that a test never waits on it.
        auto* guard = new QTimer(&dialog);
        QObject::connect(guard, &QTimer::timeout, &dialog, [&dialog] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == &dialog)
                return;
            const auto* box = qobject_cast<QMessageBox*>(modal);
            answerProblems << modal->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString());
            modal->close();
        });
        guard->start(50);
        QTimer::singleShot(0, &dialog, [&dialog] {
            answer(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

void setSubstitute(Substitute replacement) {
    substitute = std::move(replacement);
    asked = 0;
}

void setAnswer(Answer replacement) {
    answer = std::move(replacement);
    asked = 0;
    answerProblems.clear();
}

QStringList takeAnswerProblems() { return std::exchange(answerProblems, {}); }

int timesAsked() { return asked; }
} // namespace PrintDialog
