#include "platform/PrintDialog.h"

#include "platform/MsgBox.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>

namespace PrintDialog {
namespace {
Substitute substitute;
int asked = 0;
} // namespace

void preparePage(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36),
                                      QPageLayout::Point));
}

std::unique_ptr<QPrinter> choosePrinter(QWidget* parent) {
    ++asked;
    if (substitute)
        return substitute();
    if (MsgBox::testMode())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    preparePage(*printer);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

void setSubstitute(Substitute replacement) {
    substitute = std::move(replacement);
    asked = 0;
}

int timesAsked() { return asked; }
} // namespace PrintDialog
