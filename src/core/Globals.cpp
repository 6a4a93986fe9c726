#include "core/Globals.h"

#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QFile>

namespace {
// Set when the main data file exists but could not be read: the defaults apply for this run,
// and the file, which may hold the user's year labels, is left as it is.
bool prefsFileKept = false;
} // namespace

QString& YearLabel(int k) {
    switch (k) {
    case 1:
        return Year1;
    case 2:
        return Year2;
    case 3:
        return Year3;
    case 4:
        return Year4;
    default:
        return Year5;
    }
}

bool& SheetOpenFlag(bool income, int k) {
    static bool* const incomeFlags[] = {&Income1Open, &Income2Open, &Income3Open, &Income4Open, &Income5Open};
    static bool* const expenseFlags[] = {&Expense1Open, &Expense2Open, &Expense3Open, &Expense4Open, &Expense5Open};
    const int i = qBound(1, k, 5) - 1;
    return income ? *incomeFlags[i] : *expenseFlags[i];
}

void resetGlobals() {
    AccountNum = 0;
    AccountTotal = 0;
    for (int k = 1; k <= 5; ++k)
        YearLabel(k).clear();
    EnteredPassword.clear();
    AccountLabels.fill(QString());
    IncomeLabels.fill(QString());
    ExpenseLabels.fill(QString());
    ClosingSheets = false;
    AccountOpen = false;
    for (int k = 1; k <= 5; ++k)
        SheetOpenFlag(true, k) = SheetOpenFlag(false, k) = false;
    directives = {directiveClass{}};
    prefsFileKept = false;
}

QString prefsFilePath() {
    const QString folder = Folders::prefsFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + Settings::PrefsFileName;
}

bool readDirectives(const QString& path) {
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    switch (SafeFile::read(path, &bytes, nullptr, MaxPrefsFileBytes)) {
    case SafeFile::ReadResult::Missing:
        return false;
    case SafeFile::ReadResult::Failed:
        prefsFileKept = true;
        return false;
    case SafeFile::ReadResult::Ok:
        break;
    }
    if (!parseDirectives(bytes)) {
        prefsFileKept = true;
        return false;
    }
    return true;
}

bool parseDirectives(const QByteArray& bytes) {
    // Bytes that are not UTF-8 would become replacement characters: a year label holding them
    // would name files that never existed, and savePrefs would write it over the user's.
    if (!bytes.isValidUtf8())
        return false;
    const QString text = QString::fromUtf8(bytes);
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos);
        // A line ends at CR, at LF or at CR LF.
        pos = end;
        if (pos < size && text[pos++] == u'\r' && pos < size && text[pos] == u'\n')
            ++pos;

        // Only a line that begins with "#" is an entry. Any other, a comment, an empty line or a
        // stray text left by a hand edit, is passed over: the entries after it still count.
        if (line.isEmpty() || line[0] != u'#')
            continue;
        const qsizetype blank = line.indexOf(u' ');
        if (blank < 0)
            continue;
        directives.append({line.mid(1, blank - 1).toLower(), line.mid(blank + 1)});
    }
    return true;
}

void applyDirectives() {
    for (qsizetype i = 1; i < directives.size(); ++i) {
        const directiveClass& d = directives.at(i);
        if (d.name == QLatin1String("accountnum"))
            AccountNum = Convert::ValInt32(d.text);
        else if (d.name == QLatin1String("accounttotal"))
            AccountTotal = Convert::ValInt32(d.text);
        else
            for (int k = 1; k <= 5; ++k)
                if (d.name == QStringLiteral("year%1").arg(k))
                    YearLabel(k) = d.text;
    }
}

void getPrefs() {
    if (readDirectives(prefsFilePath())) {
        applyDirectives();
        return;
    }
    const int year = Clock::now().date().year();
    AccountNum = 1;
    AccountTotal = 1;
    for (int k = 1; k <= 5; ++k)
        YearLabel(k) = Convert::Str(year + k - 1);
}

QByteArray prefsText() {
    QString text;
    text += QStringLiteral("#AccountNum ") + Convert::Str(AccountNum) + u'\n';
    text += QStringLiteral("#AccountTotal ") + Convert::Str(AccountTotal) + u'\n';
    for (int k = 1; k <= 5; ++k)
        text += QStringLiteral("#Year%1 ").arg(k) + YearLabel(k) + u'\n';
    return text.toUtf8();
}

bool savePrefs(QString* error) {
    const QString path = prefsFilePath();
    if (path.isEmpty() || prefsFileKept)
        return false;
    return SafeFile::write(path, prefsText(), error);
}
