// The Account Info sheet's notes with spell checking, at their limit of 100,000 characters written
// as one paragraph: opening the sheet with such a note, pasting one into empty notes, and one
// keystroke in it; and opening the sheet with every text at its limit. Each against the same work
// without a dictionary. The note is English prose, or one unbroken run of letters (no word, so
// nothing is marked). Needs an X server. Runs in a temporary home, with message boxes answered in
// test mode.
#include "BenchSupport.h"
#include "BenchWindows.h"

#include "control/CP.h"
#include "platform/Speller.h"
#include "sheets/Account.h"
#include "sheets/SheetFiles.h"
#include "sheets/SheetLimits.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using BenchWindows::PaintWatcher;
using BenchWindows::settle;

constexpr qsizetype NoteLength = SheetLimits::NotesChars;
constexpr qsizetype FieldLength = SheetLimits::FieldChars;
const QString dictionaries = QStringLiteral("/usr/share/hunspell");
QString noDictionaries; // an empty folder

// The notes the benchmarks load, and whether their check marks words.
struct Note {
    const char* name;
    QString text;
    bool marked;
};
std::vector<Note> notes;
const Note* note = nullptr; // the one in the Account file now

// English prose, one paragraph, with a misspelled word now and then.
QString makeNote() {
    const QStringList words =
        QStringLiteral("the tenant paid rent on time every month and asked about the heating which the landlord "
                       "promised to repair before winter while the garden needs new fences near the garage door "
                       "investors agreed to share repairs according to their percentage of the property")
            .split(u' ');
    const QStringList misspelled = {"recieve", "wierd", "adress", "tennant", "mantainance", "garantee"};
    QString text;
    for (int n = 0; text.size() < NoteLength; ++n)
        text += (n % 19 == 18 ? misspelled.at(n / 19 % misspelled.size()) : words.at(n % words.size())) +
                (n % 12 == 11 ? QStringLiteral(". ") : QStringLiteral(" "));
    text.truncate(NoteLength);
    return text;
}

// A label or field at its limit: the text repeated to its length.
QString atLimit(const QString& text) { return text.repeated(int(FieldLength / text.size()) + 1).left(FieldLength); }

// Writes the Account file with the given note; with fullFields, every label and field at its limit.
bool useNote(const Note& chosen, bool fullFields = false) {
    QString error;
    const QString folder = SheetFiles::accountFolder(QString(), &error);
    QStringList fields;
    for (int k = 0; k < 28; ++k)
        fields << (fullFields ? atLimit(QStringLiteral("Jane Miller, 12 Oak Street %1 ").arg(k)) : QString());
    fields << chosen.text;
    for (const char* label : Account::DefaultLabels)
        fields << (fullFields ? atLimit(QString::fromUtf8(label) + u' ') : QString::fromUtf8(label));
    if (folder.isEmpty() || !SheetFiles::save(folder + QStringLiteral("/Account"), fields, true, &error)) {
        std::fprintf(stderr, "cannot write the Account Info file: %s\n", qPrintable(error));
        return false;
    }
    note = &chosen;
    return true;
}

std::string characters(qsizetype n) {
    return QLocale(QLocale::English).toString(qlonglong(n)).toStdString() + " characters";
}

int marks(const QTextEdit* area) {
    int count = 0;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next())
        count += int(block.layout()->formats().size());
    return count;
}

// Points the speller at the real dictionaries or at none, and loads it outside any timing.
void useDictionary(bool on) {
    Speller::setDictionaryFolder(on ? dictionaries : noDictionaries);
    Speller::instance();
}

// Opens the sheet as the Control Window's button does, until it is painted; the note is checked
// on loading. ok: the note is there, marked only when a dictionary is in use, and the labels and
// fields hold what the file gave.
double openSheetOnce(bool spelling, bool* ok, bool fullFields = false) {
    const auto start = BenchSupport::Clock::now();
    Account* sheet = AccountInstance();
    PaintWatcher watcher(sheet);
    const bool painted = watcher.wait(10000);
    const double seconds = BenchSupport::secondsSince(start);
    QTextEdit* notes = sheet->TextArea1();
    *ok = painted && notes->toPlainText().size() == NoteLength && (marks(notes) > 0) == (spelling && note->marked) &&
          (sheet->TextField1(27)->text().size() == FieldLength) == fullFields &&
          (sheet->ParameterCell(28)->text().size() == FieldLength) == fullFields;
    sheet->close(); // saves the unchanged sheet
    settle();
    return seconds;
}

void BM_NotesOpen(benchmark::State& state) {
    bool ok = true;
    const Note& chosen = notes.at(size_t(state.range(0)));
    const bool full = state.range(1) != 0;
    if (!useNote(chosen, full)) {
        state.SkipWithError("cannot write the Account Info file");
        return;
    }
    useDictionary(true);
    openSheetOnce(true, &ok); // untimed: fonts, styles and menus are prepared once per process
    BenchSupport::Samples spelling, plain, loading;
    for (auto _ : state) {
        // Each opening checks with a freshly loaded dictionary: nothing is known yet.
        Speller::setDictionaryFolder(dictionaries);
        const auto loadStart = BenchSupport::Clock::now();
        const bool loaded = Speller::instance().available();
        loading.add(BenchSupport::secondsSince(loadStart));
        bool spellOk = true, plainOk = true;
        const double seconds = openSheetOnce(true, &spellOk, full);
        useDictionary(false);
        plain.add(openSheetOnce(false, &plainOk, full));
        if (!loaded || !spellOk || !plainOk) {
            state.SkipWithError("the sheet was not painted in time, or its note was not checked as expected");
            break;
        }
        spelling.add(seconds);
        state.SetIterationTime(seconds);
    }
    const std::string what = full ? "opening the Account Info sheet with every text at its limit, a note of "
                                  : "opening the Account Info sheet with a note of ";
    BenchSupport::report(state, what + characters(NoteLength) + ", " + chosen.name, spelling,
                         {.maxRatio = 1.5, .highest = full ? 1.0 : 0.5}, "the same without a dictionary", &plain);
    BenchSupport::report(state, "loading the dictionary (once, on the first check)", loading, {.highest = 0.5});
}
BENCHMARK(BM_NotesOpen)
    ->ArgNames({"note", "full"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Each note, five times, in milliseconds.
void eachNoteFiveTimes(benchmark::internal::Benchmark* registered) {
    registered->ArgName("note")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}

// One keystroke in the middle of the note, in the middle of a word (so its mark changes every
// time), until the notes area has been repainted. Alternately Backspace and a letter: the note is
// at its limit, where a letter more would be refused.
class Typist {
public:
    explicit Typist(bool spelling) {
        useDictionary(spelling);
        m_sheet = AccountInstance();
        PaintWatcher(m_sheet).wait(10000);
        m_notes = m_sheet->TextArea1();
        m_sheet->activateWindow();
        m_notes->setFocus();
        QTextCursor cursor(m_notes->document());
        cursor.setPosition(int(NoteLength / 2));
        cursor.movePosition(QTextCursor::StartOfWord);
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        m_notes->setTextCursor(cursor);
        m_notes->ensureCursorVisible();
        settle();
    }
    ~Typist() {
        m_sheet->close();
        settle();
    }
    double keystroke() {
        const bool letter = m_typed++ % 2 == 1;
        const auto start = BenchSupport::Clock::now();
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("x") : QString());
        QApplication::sendEvent(m_notes, &press);
        QKeyEvent release(QEvent::KeyRelease, letter ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(m_notes, &release);
        m_notes->viewport()->repaint();
        return BenchSupport::secondsSince(start);
    }
    bool typed() const { return m_notes->toPlainText().size() == NoteLength - (m_typed % 2); }
    int marks() const { return ::marks(m_notes); }

private:
    Account* m_sheet = nullptr;
    QTextEdit* m_notes = nullptr;
    int m_typed = 0;
};

void BM_NotesKeystroke(benchmark::State& state) {
    BenchSupport::Samples spelling, plain;
    bool ok = true;
    const Note& chosen = notes.at(size_t(state.range(0)));
    if (!useNote(chosen)) {
        state.SkipWithError("cannot write the Account Info file");
        return;
    }
    // Rounds of keystrokes, with and without a dictionary in turn, so that drift falls on both.
    for (auto _ : state) {
        double seconds = 0.0;
        {
            Typist typist(true);
            for (int i = 0; i < 20; ++i)
                spelling.add(seconds = typist.keystroke());
            ok = ok && typist.typed() && (typist.marks() > 0) == chosen.marked;
        }
        {
            Typist typist(false);
            for (int i = 0; i < 20; ++i)
                plain.add(typist.keystroke());
            ok = ok && typist.typed() && typist.marks() == 0;
        }
        if (!ok) {
            state.SkipWithError("the keystrokes did not reach the note, or it was not checked as expected");
            break;
        }
        state.SetIterationTime(seconds);
    }
    // What the marks cost is mostly Qt's: it shapes every marked word of the paragraph as a run of
    // its own on each relayout. Held to no visible delay, and to half again the unmarked typing.
    BenchSupport::report(state, "one keystroke in a note of " + characters(NoteLength) + ", " + chosen.name, spelling,
                         {.maxRatio = 1.5, .highest = 0.05}, "the same without a dictionary", &plain);
}
BENCHMARK(BM_NotesKeystroke)->Apply(eachNoteFiveTimes);

// Pasting the note into the empty notes of an open sheet with Ctrl+V, until the area has been
// repainted: the paste is checked and laid out, the note checked for spelling.
const Note emptyNote{"no note", QString(), false};

double pasteOnce(bool spelling, const QString& text, bool* ok) {
    useDictionary(spelling);
    useNote(emptyNote);
    Account* sheet = AccountInstance();
    PaintWatcher(sheet).wait(10000);
    QTextEdit* area = sheet->TextArea1();
    sheet->activateWindow();
    area->setFocus();
    QApplication::clipboard()->setText(text);
    settle();
    const auto start = BenchSupport::Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(area, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(area, &release);
    area->viewport()->repaint();
    const double seconds = BenchSupport::secondsSince(start);
    *ok = area->toPlainText() == text && MsgBox::shown().isEmpty();
    sheet->close(); // saves the note
    settle();
    return seconds;
}

void BM_NotesPaste(benchmark::State& state) {
    const Note& chosen = notes.at(size_t(state.range(0)));
    BenchSupport::Samples spelling, plain;
    bool spellOk = true, plainOk = true;
    pasteOnce(true, chosen.text, &spellOk); // untimed: the dictionary is loaded once
    for (auto _ : state) {
        const double seconds = pasteOnce(true, chosen.text, &spellOk);
        plain.add(pasteOnce(false, chosen.text, &plainOk));
        if (!spellOk || !plainOk) {
            state.SkipWithError("the note was not pasted whole");
            break;
        }
        spelling.add(seconds);
        state.SetIterationTime(seconds);
    }
    BenchSupport::report(state, "pasting a note of " + characters(NoteLength) + ", " + chosen.name, spelling,
                         {.maxRatio = 1.5, .highest = 2.0}, "the same without a dictionary", &plain);
}
BENCHMARK(BM_NotesPaste)->Apply(eachNoteFiveTimes);

} // namespace

int main(int argc, char** argv) {
    BenchWindows::Session session("bench_notes", argc, argv);
    QTemporaryDir empty;
    if (!session.ready() || !empty.isValid())
        return 1;
    // The sheet places itself below the Control Window, which stays open throughout.
    CPInstance();
    noDictionaries = empty.path();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    notes = {{"English prose", makeNote(), true}, {"one unbroken run", QString(NoteLength, u'a'), false}};
    if (!useNote(notes.front()))
        return 1;
    settle();
    return session.finish(BenchSupport::runAll(argc, argv));
}
