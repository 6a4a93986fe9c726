#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// State shared by the windows, live from start-up to the end of the event loop.
inline int32_t AccountNum = 0;
inline int32_t AccountTotal = 0;
inline QString Year1, Year2, Year3, Year4, Year5;
inline QString EnteredPassword;
inline std::array<QString, 29> AccountLabels;
inline std::array<QString, 25> IncomeLabels;  // 1 to 24 used
inline std::array<QString, 25> ExpenseLabels; // 1 to 24 used
inline bool ClosingSheets = false;
inline bool AccountOpen = false;
inline bool Income1Open = false, Income2Open = false, Income3Open = false, Income4Open = false, Income5Open = false;
inline bool Expense1Open = false, Expense2Open = false, Expense3Open = false, Expense4Open = false,
            Expense5Open = false;

// One parsed line of the main data file.
struct directiveClass {
    QString name; // the key, lower-cased
    QString text; // the value, unchanged
};
inline QList<directiveClass> directives{directiveClass{}};

// Year label k (1 to 5).
QString& YearLabel(int k);
// The open flag of the Income (income = true) or Expense sheet of year k (1 to 5).
bool& SheetOpenFlag(bool income, int k);

// Back to the values of start-up.
void resetGlobals();

// The main data file "domivo.txt" in the preferences folder, and the most of it that is read:
// seven short lines are far less.
QString prefsFilePath();
inline constexpr qint64 MaxPrefsFileBytes = 64 * 1024;
bool readDirectives(const QString& path);
// The entries of the main data file's bytes, appended to directives. False, with nothing
// appended, when the bytes are not UTF-8: such a file counts as one that cannot be read.
bool parseDirectives(const QByteArray& bytes);
// Sets the values that directives name, in file order (the last entry of a key wins).
void applyDirectives();
void getPrefs();
// The seven lines that savePrefs writes.
QByteArray prefsText();
// Returns false when the file was not written; the previous file is then untouched. *error then
// says why the write failed, and stays empty when nothing was to be written (a file that could
// not be read is kept as it is, and without a preferences folder there is none).
bool savePrefs(QString* error = nullptr);
