// Ledger sheets: opening one (and one with every text at its limit), one keystroke's
// recomputation, loading and saving its file. Needs an X server. Runs in a temporary home, with message boxes answered
// in test mode (none is expected).
#include "BenchSupport.h"
#include "BenchWindows.h"

#include "control/CP.h"
#include "platform/FieldStyle.h"
#include "sheets/LedgerSheets.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetLimits.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using BenchWindows::PaintWatcher;
using BenchWindows::settle;

constexpr int Amounts = 288;
constexpr int Rows = 24;
constexpr int Months = 12;
// The controls a sheet creates: 325 cells, 12 month headings and the two captions.
constexpr int SheetControls = 339;

QString sheetFile;       // the full file of Income year 1, loaded by every opening
QStringList fullFields;  // its 325 fields
QStringList limitFields; // those of Income year 2: every amount and label at its limit

QStringList makeFullFields() {
    QStringList fields;
    for (int n = 1; n <= Amounts; ++n)
        fields << QString::number(1000 + 37 * n);
    for (int r = 1; r <= Rows; ++r)
        fields << QStringLiteral("Income source %1").arg(r);
    for (int m = 1; m <= Months; ++m) {
        int sum = 0;
        for (int r = 1; r <= Rows; ++r)
            sum += 1000 + 37 * (Rows * (m - 1) + r);
        fields << QString::number(sum);
    }
    int year = 0;
    for (int m = 1; m <= Months; ++m)
        year += fields.at(Amounts + Rows + m - 1).toInt();
    fields << QString::number(year);
    return fields;
}

// Six-digit amounts and labels of 1,000 characters, with their totals.
QStringList makeLimitFields() {
    QStringList fields(Amounts, QStringLiteral("999999"));
    for (int r = 1; r <= Rows; ++r)
        fields << QStringLiteral("Income source %1, paid monthly ").arg(r).repeated(50).left(SheetLimits::FieldChars);
    for (int m = 1; m <= Months; ++m)
        fields << QStringLiteral("23999976");
    fields << QStringLiteral("287999712");
    return fields;
}

// Opens Income of the year with its file, as the Control Window's button does, until first painted.
double openSheetOnce(bool* ok, int year = 1) {
    const QStringList& fields = year == 1 ? fullFields : limitFields;
    const auto start = BenchSupport::Clock::now();
    LedgerSheet* sheet = LedgerInstance(true, year);
    PaintWatcher watcher(sheet);
    const bool painted = watcher.wait(10000);
    const double seconds = BenchSupport::secondsSince(start);
    *ok = painted && sheet->NormalCell(Amounts)->text() == fields.at(Amounts - 1) &&
          sheet->ParameterCell(Rows)->text() == fields.at(Amounts + Rows - 1) &&
          sheet->AnnualCell(1)->text() == fields.last();
    sheet->close(); // saves the unchanged sheet
    settle();
    return seconds;
}

// The floor: a window of the sheet's size holding as many bare text fields as the sheet has controls.
// With likeTheSheet, the fields also hold the texts of the sheet's file and draw their frames as the
// sheet's cells do: the same work less the sheet's own.
double openBareFieldsOnce(bool* ok, bool likeTheSheet = false, const QStringList& texts = fullFields) {
    const auto start = BenchSupport::Clock::now();
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setGeometry(20, 131, 1000, 663);
    for (int i = 0; i < SheetControls; ++i) {
        auto* field = new QLineEdit(window);
        field->setGeometry(20 + 55 * (i % 17), 20 + 22 * (i / 17), 55, 22);
        if (likeTheSheet) {
            FieldStyle::applyTo(field);
            if (i < texts.size())
                field->setText(texts.at(i));
        }
    }
    window->show();
    PaintWatcher watcher(window);
    *ok = watcher.wait(10000);
    const double seconds = BenchSupport::secondsSince(start);
    window->close();
    settle();
    return seconds;
}

void BM_SheetOpen(benchmark::State& state) {
    bool ok = true;
    // Untimed first openings: fonts, styles and menus are prepared once per process.
    openSheetOnce(&ok);
    openBareFieldsOnce(&ok);
    openBareFieldsOnce(&ok, true);
    BenchSupport::Samples sheet, bare, likeTheSheet;
    for (auto _ : state) {
        const bool sheetFirst = state.iterations() % 2 == 0;
        double sheetSeconds = 0.0;
        bool sheetOk = true, bareOk = true, textsOk = true;
        if (sheetFirst)
            sheetSeconds = openSheetOnce(&sheetOk);
        bare.add(openBareFieldsOnce(&bareOk));
        likeTheSheet.add(openBareFieldsOnce(&textsOk, true));
        if (!sheetFirst)
            sheetSeconds = openSheetOnce(&sheetOk);
        if (!sheetOk || !bareOk || !textsOk) {
            state.SkipWithError("a window was not painted in time, or the sheet did not show its file");
            break;
        }
        sheet.add(sheetSeconds);
        state.SetIterationTime(sheetSeconds);
    }
    const std::string fields = QString::number(SheetControls).toStdString() + " bare QLineEdits in a 1000x663 window";
    BenchSupport::report(state, "opening a ledger sheet", sheet, {.maxRatio = 1.3}, fields, &bare);
    BenchSupport::report(state, "opening a ledger sheet, like for like", sheet, {},
                         fields + " holding the sheet's texts, framed as its cells are", &likeTheSheet, "_like");
}
BENCHMARK(BM_SheetOpen)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_SheetOpenAtLimits(benchmark::State& state) {
    bool ok = true;
    openSheetOnce(&ok, 2); // untimed, as above
    BenchSupport::Samples sheet, likeTheSheet;
    for (auto _ : state) {
        bool sheetOk = true, textsOk = true;
        const double seconds = openSheetOnce(&sheetOk, 2);
        likeTheSheet.add(openBareFieldsOnce(&textsOk, true, limitFields));
        if (!sheetOk || !textsOk) {
            state.SkipWithError("a window was not painted in time, or the sheet did not show its file");
            break;
        }
        sheet.add(seconds);
        state.SetIterationTime(seconds);
    }
    BenchSupport::report(state, "opening a ledger sheet with every text at its limit", sheet, {.highest = 1.0},
                         QString::number(SheetControls).toStdString() +
                             " bare QLineEdits holding the sheet's texts, framed as its cells are",
                         &likeTheSheet);
}
BENCHMARK(BM_SheetOpenAtLimits)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One keystroke: the changed amount is put in place without its signal, then the totals are redone.
void BM_SheetRecalculate(benchmark::State& state) {
    Income1* sheet = Income1Instance();
    PaintWatcher(sheet).wait(10000); // recomputed as the user sees it: on a shown sheet
    settle();
    QLineEdit* cell = sheet->NormalCell(27);
    const QString original = cell->text();
    BenchSupport::Samples samples;
    int64_t flip = 0;
    for (auto _ : state) {
        {
            const QSignalBlocker blocker(cell);
            cell->setText(QString::number(5000 + (flip++ % 2)));
        }
        const auto start = BenchSupport::Clock::now();
        sheet->Recalculate();
        const double seconds = BenchSupport::secondsSince(start);
        samples.add(seconds);
        state.SetIterationTime(seconds);
    }
    const bool changed = sheet->AnnualCell(1)->text() != fullFields.last();
    {
        const QSignalBlocker blocker(cell);
        cell->setText(original);
    }
    sheet->Recalculate();
    sheet->close();
    settle();
    if (!changed) {
        state.SkipWithError("the totals did not follow the changed amount");
        return;
    }
    BenchSupport::report(state, "one keystroke's recomputation", samples, {.highest = 50e-6});
}
BENCHMARK(BM_SheetRecalculate)->UseManualTime()->Iterations(5000)->Unit(benchmark::kMicrosecond);

// Reads a whole file with plain POSIX calls; false on any failure.
bool readPlain(const QByteArray& path, QByteArray* bytes) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[8192];
    bytes->clear();
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        bytes->append(buffer, n);
    }
}

void BM_SheetFileLoad(benchmark::State& state) {
    const QByteArray plainPath = QFile::encodeName(sheetFile);
    BenchSupport::Samples load, plain;
    for (auto _ : state) {
        QStringList fields;
        QString error;
        const auto start = BenchSupport::Clock::now();
        const SheetFiles::Load result = SheetFiles::load(sheetFile, SheetLimits::Sheet::Ledger, &fields, &error);
        const double seconds = BenchSupport::secondsSince(start);

        QByteArray bytes;
        const auto plainStart = BenchSupport::Clock::now();
        const bool plainOk = readPlain(plainPath, &bytes);
        const double plainSeconds = BenchSupport::secondsSince(plainStart);
        benchmark::DoNotOptimize(bytes.data());

        if (result != SheetFiles::Load::Loaded || fields != fullFields || !plainOk) {
            state.SkipWithError("the sheet file did not load as written");
            break;
        }
        load.add(seconds);
        plain.add(plainSeconds);
        state.SetIterationTime(seconds);
    }
    BenchSupport::report(state, "loading a full sheet file", load, {.highest = 1e-3},
                         "open/read/close of the same file", &plain);
}
BENCHMARK(BM_SheetFileLoad)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Writes bytes beside the target, syncs them and renames them into place, with plain POSIX calls.
bool writePlain(const QByteArray& path, const QByteArray& bytes) {
    const QByteArray temporary = path + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced && ::rename(temporary.constData(), path.constData()) == 0;
}

void BM_SheetFileSave(benchmark::State& state) {
    const QString folder = QFileInfo(sheetFile).absolutePath();
    const QString savePath = folder + QStringLiteral("/saved");
    const QByteArray plainPath = QFile::encodeName(folder + QStringLiteral("/plain"));
    const QByteArray bytes = SheetFiles::encode(fullFields.join(u'\t'));
    BenchSupport::Samples save, plain;
    for (auto _ : state) {
        const bool saveFirst = state.iterations() % 2 == 0;
        double saveSeconds = 0.0, plainSeconds = 0.0;
        bool saved = false, plainOk = false;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == saveFirst) {
                QString error;
                const auto start = BenchSupport::Clock::now();
                saved = SheetFiles::save(savePath, fullFields, false, &error);
                saveSeconds = BenchSupport::secondsSince(start);
            } else {
                const auto start = BenchSupport::Clock::now();
                plainOk = writePlain(plainPath, bytes);
                plainSeconds = BenchSupport::secondsSince(start);
            }
        }
        if (!saved || !plainOk) {
            state.SkipWithError("a sheet file could not be written");
            break;
        }
        save.add(saveSeconds);
        plain.add(plainSeconds);
        state.SetIterationTime(saveSeconds);
    }
    QFile saved(savePath);
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != bytes) {
        state.SkipWithError("the saved file differs from the plain bytes");
        return;
    }
    BenchSupport::report(state, "saving a sheet file", save, {.maxRatio = 1.5},
                         "open/write/fsync/close/rename of the same bytes", &plain);
}
BENCHMARK(BM_SheetFileSave)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    BenchWindows::Session session("bench_sheets", argc, argv);
    if (!session.ready())
        return 1;

    // The sheets place themselves below the Control Window, which stays open throughout.
    CPInstance();
    QString error;
    const QString folder = SheetFiles::accountFolder(QStringLiteral("Income"), &error);
    fullFields = makeFullFields();
    limitFields = makeLimitFields();
    sheetFile = folder + u'/' + Year1;
    if (folder.isEmpty() || !SheetFiles::save(sheetFile, fullFields, false, &error) ||
        !SheetFiles::save(folder + u'/' + Year2, limitFields, false, &error)) {
        std::fprintf(stderr, "cannot write the sheet file: %s\n", qPrintable(error));
        return 1;
    }
    settle();

    return session.finish(BenchSupport::runAll(argc, argv));
}
