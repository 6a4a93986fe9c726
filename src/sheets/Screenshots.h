#pragma once

#include <QRect>
#include <QString>
#include <cstdint>

class AppWindow;

// Screenshots of the sheets: numbered JPEG files in the folder "Domivo" of the Documents folder.
namespace Screenshots {

// The sheet's own piece of the file name: " Income " + year label, " Expense " + year label,
// or " Account " for the Account Info sheet.
QString ledgerPiece(bool income, const QString& yearLabel);
QString accountPiece();

// "Domivo Account " + account + piece + " " + n + ".jpg". The Account Info sheet's name thus
// has two blanks before its number.
QString fileName(int32_t account, const QString& piece, int n);

// Whether the names built from this piece stay plain names inside their folder (the year label
// comes from the main data file and could hold a "/").
bool usablePiece(const QString& piece);

// The path in the folder of the first name, n = 1, 2, 3, ..., that names nothing there yet
// (no file, folder or link), so that an existing picture is never replaced.
QString firstFreeFile(const QString& folder, int32_t account, const QString& piece);

// The screen rectangle captured for a sheet placed below the Control Window: left and top in
// points, width and height in device pixels (scale = device pixels per point).
QRect captureRect(int cpLeft, int cpTop, int cpMenuBarHeight, int sheetMenuBarHeight, double scale);

// The routine behind every sheet's "Make Screenshot" button: moves the sheet back below the
// Control Window, captures it, saves the picture, tells the user and opens it.
void take(AppWindow* sheet, const QString& piece);

} // namespace Screenshots
