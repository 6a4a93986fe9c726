/*
 * Builds and runs one year's income or expense ledger sheet. CreateControls makes only the
 * screenshot button and puts a nullptr template entry at index 0 of each control set.
 * InitializeIncome, run from Event_Open, builds the grid of Months x Rows amounts, row labels,
 * month headings and totals. readLedger fills the cells from the year's file and then turns on
 * recalculation, so each later edit to an amount recomputes the totals through
 * LedgerTotals::compute. writeLedger saves on close, but not when the grid was never built, when
 * the file could not be read, or when the year label is unusable as a file name.
 */
#include "sheets/LedgerSheet.h"

#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "platform/Convert.h"
#include "platform/MsgBox.h"
#include "sheets/LedgerSheets.h"
#include "sheets/LedgerTotals.h"
#include "sheets/Screenshots.h"
#include "sheets/SheetCells.h"
#include "sheets/SheetFiles.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using LedgerTotals::Amounts;
using LedgerTotals::FieldCount;
using LedgerTotals::Months;
using LedgerTotals::Rows;

LedgerSheet::LedgerSheet(bool income, int year) : m_income(income), m_year(year) {}

void LedgerSheet::Layout() {
    // Income and expense sheets differ in their menu bar model.
    setMenuBarModel(m_income ? static_cast<MenuBarModel*>(IncomeMenuBarInstance())
                             : static_cast<MenuBarModel*>(ExpenseMenuBarInstance()));
    setContentSize(1000, 663);
}

void LedgerSheet::CreateControls() {
    // Member 0 of each set is its template: a description of the members' properties, no widget.
    m_annual = {nullptr};
    m_sum = {nullptr};
    m_normal = {nullptr};
    m_month = {nullptr};
    m_parameter = {nullptr};
    m_monthSumLabel = {nullptr};
    m_annualSumLabel = {nullptr};

    m_screenshot = new QPushButton(QStringLiteral("Make Screenshot"), content());
    m_screenshot->setObjectName(QStringLiteral("Screenshot"));
    m_screenshot->setGeometry(803, 629, 147, 20);
    m_screenshot->setAutoDefault(false);
    connect(m_screenshot, &QPushButton::clicked, this, &LedgerSheet::Screenshot_Action);
}

void LedgerSheet::Event_Open() {
    // While the open sheets are being closed, opening builds nothing. m_built stays false, so
    // Recalculate and writeLedger do nothing for this sheet.
    if (ClosingSheets)
        return;
    SheetOpenFlag(m_income, m_year) = true;
    CP* cp = CPInstance();
    setTop(cp->Top() + cp->menuBarHeight() + 62);
    setLeft(cp->Left());
    InitializeIncome();
    readLedger();
}

void LedgerSheet::Event_Close() {
    writeLedger();
    if (CP* cp = openWindow<CP>())
        cp->clearButton(buttonNumber());
    SheetOpenFlag(m_income, m_year) = false;
}

void LedgerSheet::InitializeIncome() {
    using namespace SheetCells;
    QWidget* parent = content();
    // One extra slot for the template entry at index 0.
    m_normal.reserve(Amounts + 1);
    // Cells are made month by month, rows within a month, so amount n is row (n - 1) % Rows + 1 of
    // month (n - 1) / Rows + 1. Columns are 55 pixels apart from x 320 and rows 22 pixels apart
    // from y 40, so month 2, row 1 sits at (375, 40). readLedger, writeLedger and Recalculate all
    // use this numbering.
    for (int m = 1; m <= Months; ++m)
        for (int r = 1; r <= Rows; ++r) {
            QLineEdit* cell = newCell(parent, CellKind::Amount, m_normal);
            cell->move(320 + 55 * (m - 1), 40 + 22 * (r - 1));
            connect(cell, &QLineEdit::textChanged, this, [this, cell] { NormalCell_TextChange(cell); });
        }
    static const char* const names[Months] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 1; m <= Months; ++m) {
        QLabel* heading = newLabel(parent, LabelKind::MonthHeading, m_month);
        heading->move(320 + 55 * (m - 1), 18);
        heading->setText(QString::fromLatin1(names[m - 1]));
    }
    for (int r = 1; r <= Rows; ++r)
        newCell(parent, CellKind::RowLabel, m_parameter)->move(20, 40 + 22 * (r - 1));
    // The month totals sit in one row at y 568, with the annual total below January's at y 590.
    for (int m = 1; m <= Months; ++m)
        newCell(parent, CellKind::MonthTotal, m_sum)->move(320 + 55 * (m - 1), 568);
    newCell(parent, CellKind::AnnualTotal, m_annual)->move(320, 590);
    QLabel* monthSum = newLabel(parent, LabelKind::TotalCaption, m_monthSumLabel);
    monthSum->move(230, 568);
    monthSum->setText(QStringLiteral("Month Sum"));
    QLabel* annualSum = newLabel(parent, LabelKind::TotalCaption, m_annualSumLabel);
    annualSum->setObjectName(QStringLiteral("AnnualSumLabel"));
    annualSum->move(230, 590);
    annualSum->setText(QStringLiteral("Annual Sum"));
    m_built = true;
    // Typing starts in the first amount, not on the button that was created before the grid.
    m_normal[1]->setFocus();
}

// Before readLedger finishes, m_setupComplete is false, so filling the cells from the file does
// not recompute the totals once for each cell.
void LedgerSheet::NormalCell_TextChange(QLineEdit*) {
    if (m_setupComplete)
        Recalculate();
}

// The amounts go in numbering order. compute gives the Months month totals first and the annual
// total at index Months.
void LedgerSheet::Recalculate() {
    if (!m_built)
        return;
    QStringList amounts;
    amounts.reserve(Amounts);
    for (int n = 1; n <= Amounts; ++n)
        amounts << m_normal[size_t(n)]->text();
    const auto totals = LedgerTotals::compute(amounts);
    for (int m = 1; m <= Months; ++m)
        SheetCells::setText(m_sum[size_t(m)], totals[size_t(m - 1)]);
    SheetCells::setText(m_annual[1], totals[Months]);
}

QString LedgerSheet::kindFolder() const { return m_income ? QStringLiteral("Income") : QStringLiteral("Expense"); }

// When reading, an unusable year label is explained to the user; when writing, it returns empty
// without a message. A folder that cannot be made gives a message either way, and a save-failure
// one when writing.
QString LedgerSheet::dataFile(bool reading) {
    const QString& label = YearLabel(m_year);
    if (!SheetFiles::usableFileName(label)) {
        if (reading)
            MsgBox::message(QStringLiteral("The year label \"%1\" cannot be used as a file name, so this sheet "
                                           "is read-only: it is neither read nor saved.")
                                .arg(label),
                            QStringLiteral("Correct the year labels in the main data file \"%1\".")
                                .arg(QDir::toNativeSeparators(prefsFilePath())));
        return QString();
    }
    QString error;
    const QString folder = SheetFiles::accountFolder(kindFolder(), &error);
    if (folder.isEmpty()) {
        if (reading)
            MsgBox::message(QStringLiteral("The folder of this sheet's data file cannot be created."), error);
        else
            MsgBox::saveFailed(QStringLiteral("File could not be created!"), error);
        return QString();
    }
    // The path is the account folder's "Income" or "Expense" folder, with the year label as the
    // file name.
    return folder + u'/' + label;
}

void LedgerSheet::readLedger() {
    const QString path = dataFile(true);
    // An unusable year label is never used as a path; a folder that could not be created is
    // tried again when the sheet saves.
    if (!SheetFiles::usableFileName(YearLabel(m_year)))
        m_keepFile = true;
    if (!path.isEmpty()) {
        QStringList fields;
        QString error;
        switch (SheetFiles::load(path, SheetLimits::Sheet::Ledger, &fields, &error)) {
        case SheetFiles::Load::Loaded:
            // The file's order is the amounts, then the row labels, then the month totals. The
            // totals read here are replaced by the Recalculate at the end.
            for (int n = 1; n <= Amounts; ++n)
                SheetCells::setText(m_normal[size_t(n)], Convert::field(fields, n));
            for (int r = 1; r <= Rows; ++r)
                SheetCells::setText(m_parameter[size_t(r)], Convert::field(fields, Amounts + r));
            for (int m = 1; m <= Months; ++m)
                SheetCells::setText(m_sum[size_t(m)], Convert::field(fields, Amounts + Rows + m));
            break;
        case SheetFiles::Load::Missing:
            break;
        case SheetFiles::Load::Failed:
            m_keepFile = true;
            SheetFiles::reportUnreadable(path, error);
            break;
        }
    }
    // Covers both an unreadable file and an unusable year label.
    if (m_keepFile)
        SheetFiles::takeNoEdits(this);
    // Edits recompute only from here on, and this first call makes the totals match the loaded
    // amounts.
    m_setupComplete = true;
    Recalculate();
}

void LedgerSheet::writeLedger() {
    // A sheet that was never built, or whose file must be kept, writes nothing.
    if (!m_built || m_keepFile)
        return;
    const QString path = dataFile(false);
    if (path.isEmpty())
        return;
    QStringList fields;
    fields.reserve(FieldCount);
    for (int n = 1; n <= Amounts; ++n)
        fields << m_normal[size_t(n)]->text();
    for (int r = 1; r <= Rows; ++r)
        fields << m_parameter[size_t(r)]->text();
    for (int m = 1; m <= Months; ++m)
        fields << m_sum[size_t(m)]->text();
    // The annual total goes last, making up FieldCount texts in the order readLedger reads them.
    fields << m_annual[1]->text();
    QString error;
    if (!SheetFiles::save(path, fields, false, &error))
        SheetFiles::reportNotSaved(path, error);
}

void LedgerSheet::saveNow() { writeLedger(); }

void LedgerSheet::Screenshot_Action() { MakeScreenshotNow(); }

void LedgerSheet::MakeScreenshotNow() {
    // The screenshot's name piece is built from the kind and the year label.
    Screenshots::take(LedgerInstance(m_income, m_year), Screenshots::ledgerPiece(m_income, YearLabel(m_year)));
}
