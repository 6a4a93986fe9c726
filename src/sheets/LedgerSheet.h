#pragma once

#include "platform/AppWindow.h"

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

// One year of income or expenses: 24 labelled rows x 12 monthly amounts, the monthly totals and
// the annual total. The ten sheet classes differ only in kind and year.
class LedgerSheet : public AppWindow {
    Q_OBJECT
public:
    LedgerSheet(bool income, int year);

    // Members of the control sets; nullptr for a number the set lacks (member 0 included).
    QLineEdit* AnnualCell(int n) const { return member(m_annual, n); }
    QLineEdit* SumCell(int n) const { return member(m_sum, n); }
    QLineEdit* NormalCell(int n) const { return member(m_normal, n); }
    QLabel* MonthCell(int n) const { return member(m_month, n); }
    QLineEdit* ParameterCell(int n) const { return member(m_parameter, n); }
    QLabel* MonthSumLabel(int n) const { return member(m_monthSumLabel, n); }
    QLabel* AnnualSumLabel(int n) const { return member(m_annualSumLabel, n); }
    QPushButton* Screenshot() const { return m_screenshot; }

    bool isIncome() const { return m_income; }
    int yearNumber() const { return m_year; }
    // The Control Window button of this sheet: 2 to 6 for Income, 7 to 11 for Expense.
    int buttonNumber() const { return (m_income ? 1 : 6) + m_year; }
    bool SetupCompleteFlag() const { return m_setupComplete; }

    void InitializeIncome();
    void Recalculate();
    void NormalCell_TextChange(QLineEdit* cell);
    void Screenshot_Action();
    void MakeScreenshotNow();
    void saveNow() override;

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

    // The reader and writer of the sheet's data file (getIncome/saveIncome, getExpense/saveExpense).
    void readLedger();
    void writeLedger();

private:
    template <class T> static T* member(const std::vector<T*>& set, int n) {
        return n >= 1 && n < int(set.size()) ? set[size_t(n)] : nullptr;
    }
    QString kindFolder() const;
    // The data file's path, creating its folders; empty (after telling the user) when unusable.
    QString dataFile(bool reading);

    const bool m_income;
    const int m_year;
    bool m_setupComplete = false;
    bool m_built = false;    // false for a sheet created while the open sheets were being closed
    bool m_keepFile = false; // the file could not be read: never overwrite it
    // Index 0 of each set stands for the set's template and holds no widget.
    std::vector<QLineEdit*> m_annual, m_sum, m_normal, m_parameter;
    std::vector<QLabel*> m_month, m_monthSumLabel, m_annualSumLabel;
    QPushButton* m_screenshot = nullptr;
};

class IncomeSheet : public LedgerSheet {
    Q_OBJECT
public:
    explicit IncomeSheet(int year) : LedgerSheet(true, year) {}
    void getIncome() { readLedger(); }
    void saveIncome() { writeLedger(); }
};

class ExpenseSheet : public LedgerSheet {
    Q_OBJECT
public:
    explicit ExpenseSheet(int year) : LedgerSheet(false, year) {}
    void getExpense() { readLedger(); }
    void saveExpense() { writeLedger(); }
};
