#include "sheets/Screenshots.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/AppWindow.h"
#include "platform/Convert.h"
#include "platform/Folders.h"
#include "platform/MsgBox.h"
#include "platform/ScreenCapture.h"
#include "sheets/SheetFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <limits>

namespace Screenshots {
namespace {

constexpr int JpegQuality = 100;
constexpr double SettleSeconds = 0.2;
// Below the Control Window's top (its menu bar added): the sheet, and the captured rectangle,
// which starts 27 points higher to take in the sheet's title bar.
constexpr int SheetOffset = 62;
constexpr int CaptureOffset = 35;
constexpr int CaptureWidth = 1000;
constexpr int CaptureHeight = 690;

const QString NotSaved = QStringLiteral("The screenshot could not be saved.");

// An item of that name in any form: a file, a folder, or a link, even one that leads nowhere.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString ledgerPiece(bool income, const QString& yearLabel) {
    return (income ? QStringLiteral(" Income ") : QStringLiteral(" Expense ")) + yearLabel;
}

QString accountPiece() { return QStringLiteral(" Account "); }

QString fileName(int32_t account, const QString& piece, int n) {
    return QStringLiteral("Domivo Account ") + Convert::Str(account) + piece + u' ' + Convert::Str(n) +
           QStringLiteral(".jpg");
}

bool usablePiece(const QString& piece) { return SheetFiles::usableFileName(fileName(0, piece, 1)); }

QString firstFreeFile(const QString& folder, int32_t account, const QString& piece) {
    for (int n = 1; n < std::numeric_limits<int>::max(); ++n) {
        const QString path = folder + u'/' + fileName(account, piece, n);
        if (!taken(path))
            return path;
    }
    return QString();
}

QRect captureRect(int cpLeft, int cpTop, int cpMenuBarHeight, int sheetMenuBarHeight, double scale) {
    return QRect(cpLeft, cpTop + cpMenuBarHeight + CaptureOffset, Convert::toInt32(CaptureWidth * scale),
                 Convert::toInt32((CaptureHeight + sheetMenuBarHeight) * scale));
}

void take(AppWindow* sheet, const QString& piece) {
    if (!usablePiece(piece)) {
        MsgBox::message(NotSaved, QStringLiteral("The year label of this sheet cannot be part of a file name. Correct "
                                                 "the year labels in the main data file \"%1\".")
                                      .arg(QDir::toNativeSeparators(prefsFilePath())));
        return;
    }
    QString error;
    const QString documents = Folders::documentsFolder();
    const QString folder = documents.isEmpty() ? QString()
                                               : Folders::ensureFolders(documents, {QStringLiteral("Domivo")}, &error,
                                                                        Folders::Access::Usual);
    if (folder.isEmpty()) {
        MsgBox::message(NotSaved,
                        documents.isEmpty() ? QStringLiteral("The Documents folder cannot be located.") : error);
        return;
    }

    // Back to its place below the Control Window, in front, then a moment to repaint there.
    QPointer<AppWindow> window(sheet);
    CP* cp = CPInstance();
    window->setTop(cp->Top() + cp->menuBarHeight() + SheetOffset);
    window->setLeft(cp->Left());
    window->show();
    window->raise();
    window->activateWindow();
    ScreenCapture::delay(SettleSeconds);
    // Input waits until the picture is taken, so neither window can have closed; should one be
    // gone all the same, there is nothing left to capture.
    cp = openWindow<CP>();
    if (!window || !cp)
        return;

    const QRect rect =
        captureRect(cp->Left(), cp->Top(), cp->menuBarHeight(), window->menuBarHeight(), window->devicePixelRatioF());
    const QImage picture = ScreenCapture::grab(window->screen(), rect);
    if (picture.isNull()) {
        MsgBox::message(QStringLiteral("The screenshot could not be taken."),
                        QStringLiteral("The screen could not be read."));
        return;
    }

    const QString path = firstFreeFile(folder, AccountNum, piece);
    if (path.isEmpty())
        error = QStringLiteral("Every number of this sheet's screenshots is taken.");
    if (path.isEmpty() || !ScreenCapture::saveJpeg(path, picture, JpegQuality, &error)) {
        MsgBox::message(NotSaved, QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    MsgBox::message(QStringLiteral("Screenshot has been saved to the Domivo Folder in the Documents Folder!"));
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Screenshots
