#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace Folders {

QString prefsFolder() {
    // A fresh account may not have ~/.config yet; the program's files belong there all the same.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString ensureFolders(const QString& base, const QStringList& names, QString* error) {
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("The folder cannot be located.");
        return QString();
    }
    QString path = base;
    QStringList chain{QString()};
    chain += names;
    for (const QString& name : chain) {
        if (!name.isEmpty())
            path += u'/' + name;
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        if (info.exists() || !QDir().mkdir(path)) {
            if (error)
                *error = QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(path));
            return QString();
        }
    }
    return path;
}

} // namespace Folders
