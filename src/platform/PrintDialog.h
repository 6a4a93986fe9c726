#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

class QWidget;

// The print dialog: one call that returns the printer the user chose, or nullptr when the
// dialog was cancelled.
namespace PrintDialog {

std::unique_ptr<QPrinter> choosePrinter(QWidget* parent = nullptr);

// The page the program lays out on: US Letter with half-inch margins, so that the printable
// area is 540 x 720 points. The dialog starts from it; the user may change it there.
void preparePage(QPrinter& printer);

// Test support: the substitute runs instead of the dialog and returns its printer (nullptr
// stands for Cancel). In message-box test mode without a substitute no dialog is ever shown
// and the answer is Cancel, so that no test can wait on a modal dialog.
using Substitute = std::function<std::unique_ptr<QPrinter>()>;
void setSubstitute(Substitute substitute);
// How many times a printer was asked for since the last setSubstitute().
int timesAsked();

} // namespace PrintDialog
