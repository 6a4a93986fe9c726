/*
 * Every public call describes its box as a Request and passes it to ask(), which picks one route.
 * Held or unattended messages go to a list or to standard error and get the request's fallback
 * answer. In test mode the box is recorded and takes the next queued answer. Otherwise a
 * QMessageBox is built, run modally and the pressed button mapped back to a Button. File-level
 * variables hold the test queue, record and failures, the unattended and held flags and what they
 * kept, and the save-failure flag; resetTestState clears all of them except the test-mode switch.
 */
#include "platform/MsgBox.h"

#include "platform/Menus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

#include <cstdio>
#include <optional>
#include <utility>

namespace MsgBox {
namespace {

bool inTestMode = false;
QQueue<Button> answers;
// Every box asked for in test mode, in order, as it would have looked.
QList<Shown> record;
QStringList failures;
// When set, run with each test box before its answer is taken.
std::function<void(const Shown&)> whileShown;
bool isUnattended = false;
bool holding = false;
// Messages kept while holding, until takeHeldMessages empties the list.
QList<Message> held;
QList<Message> written;
// Set when a save fails while unattended or during a quit; read by savesFailedUnattended.
bool failedQuitting = false;

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Note:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Caution:
        return QMessageBox::Warning;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

Icon fromQt(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Information:
        return Icon::Note;
    case QMessageBox::Question:
        return Icon::Question;
    case QMessageBox::Warning:
        return Icon::Caution;
    case QMessageBox::Critical:
        return Icon::Stop;
    case QMessageBox::NoIcon:
        break;
    }
    return Icon::None;
}

// Ok and Action accept, Alternate is an extra action, and Cancel rejects.
QMessageBox::ButtonRole roleOf(Button button) {
    switch (button) {
    case Button::Ok:
    case Button::Action:
        return QMessageBox::AcceptRole;
    case Button::Alternate:
        return QMessageBox::ActionRole;
    case Button::Cancel:
        break;
    }
    return QMessageBox::RejectRole;
}

// One box as asked for: the same description builds the box on the screen and the test record.
struct Request {
    Shown box; // buttons, captions, icon and default button as asked for
    bool plainText = false;
    Button fallback = Button::Ok; // the answer when the box is closed without a button
};

// The real box, its buttons added in the order of the request.
class Built {
public:
    explicit Built(const Request& request)
        : m_box(toQt(request.box.icon), request.box.title, request.box.text, QMessageBox::NoButton,
                QApplication::activeWindow()) {
        // Set before the plain-text loop below, so that loop also finds and converts the detail
        // label.
        if (!request.box.detail.isEmpty())
            m_box.setInformativeText(request.box.detail);
        if (request.plainText)
            for (QLabel* label : m_box.findChildren<QLabel*>())
                label->setTextFormat(Qt::PlainText);
        // Buttons are added in request order; a missing caption is an empty string, and a default
        // that names no offered button leaves the box without one.
        for (qsizetype i = 0; i < request.box.buttons.size(); ++i) {
            const Button button = request.box.buttons.at(i);
            QPushButton* added = m_box.addButton(request.box.captions.value(i), roleOf(button));
            m_buttons.append({added, button});
            if (button == request.box.defaultButton)
                m_box.setDefaultButton(added);
        }
    }

    QMessageBox& box() { return m_box; }

    // What the box shows, read back from its widgets.
    Shown shown() const {
        Shown out;
        out.title = m_box.windowTitle();
        out.text = m_box.text();
        out.detail = m_box.informativeText();
        out.icon = fromQt(m_box.icon());
        for (const auto& [widget, button] : m_buttons) {
            out.buttons.append(button);
            out.captions.append(widget->text());
            if (widget == m_box.defaultButton())
                out.defaultButton = button;
        }
        return out;
    }

    // Maps the clicked widget back to its Button; nullopt when none of the added buttons was
    // clicked.
    std::optional<Button> pressed() const {
        for (const auto& [widget, button] : m_buttons)
            if (widget == m_box.clickedButton())
                return button;
        return std::nullopt;
    }

private:
    QMessageBox m_box;
    QList<std::pair<QAbstractButton*, Button>> m_buttons;
};

// In test mode: record the box and take the queued answer, which must be one of its buttons.
Button answerInTest(const Shown& box, Button fallback) {
    record.append(box);
    if (whileShown)
        whileShown(box);
    if (answers.isEmpty()) {
        failures << QStringLiteral("message box without a queued answer: \"%1\"").arg(box.text);
        return fallback;
    }
    const Button answer = answers.dequeue();
    if (!box.buttons.contains(answer)) {
        failures << QStringLiteral("queued answer not offered by the box \"%1\"").arg(box.text);
        return fallback;
    }
    return answer;
}

Button ask(const Request& request) {
    // Holding wins over unattended; either way no box appears and the caller gets the fallback, so
    // okCancel then returns false.
    if (holding || isUnattended) {
        const Message kept{request.box.text, request.box.detail};
        if (holding)
            held.append(kept);
        else
            toStandardError(kept);
        return request.fallback;
    }
    // Without widgets (a program that runs no windows) there is no box to build: record the request.
    if (inTestMode && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return answerInTest(request.box, request.fallback);
    // In test mode with widgets the box is built but never run, so the record reflects real
    // widgets.
    Built built(request);
    if (inTestMode)
        return answerInTest(built.shown(), request.fallback);
    built.box().exec();
    return built.pressed().value_or(request.fallback);
}

} // namespace

// With a button offered twice, the first caption is returned.
QString Shown::caption(Button button) const {
    const qsizetype at = buttons.indexOf(button);
    return at < 0 ? QString() : captions.value(at);
}

void message(const QString& text, const QString& detail, const QString& title) {
    Request request;
    request.box = {title, text, detail, {Button::Ok}, {QStringLiteral("OK")}, Icon::None, Button::Ok};
    ask(request);
}

bool okCancel(const QString& text, Icon icon, bool cancelIsDefault, const QString& title) {
    Request request;
    request.box = {title,
                   text,
                   QString(),
                   {Button::Ok, Button::Cancel},
                   {QStringLiteral("OK"), QStringLiteral("Cancel")},
                   icon,
                   cancelIsDefault ? Button::Cancel : Button::Ok};
    // Cancel is the fallback, so a held, unattended or closed box counts as not OK.
    request.fallback = Button::Cancel;
    return ask(request) == Button::Ok;
}

Button showDialog(const Dialog& dialog) {
    Request request;
    request.box = {dialog.title,           dialog.message, dialog.explanation,  {Button::Action},
                   {dialog.actionCaption}, dialog.icon,    dialog.defaultButton};
    if (dialog.alternateVisible) {
        request.box.buttons << Button::Alternate;
        request.box.captions << dialog.alternateCaption;
    }
    if (dialog.cancelVisible) {
        request.box.buttons << Button::Cancel;
        request.box.captions << dialog.cancelCaption;
    }
    // The dialog may carry text from outside the program: shown as typed, never as markup or links.
    request.plainText = true;
    // With no Cancel button a closed or unanswered dialog counts as the action.
    request.fallback = dialog.cancelVisible ? Button::Cancel : Button::Action;
    return ask(request);
}

void setUnattended(bool on) { isUnattended = on; }
bool unattended() { return isUnattended; }

void holdMessages(bool on) { holding = on; }
// Hands over the kept messages and leaves the list empty.
QList<Message> takeHeldMessages() { return std::exchange(held, {}); }

void toStandardError(const Message& message) {
    QString text = QStringLiteral("Domivo: ") + message.text + u'\n';
    if (!message.detail.isEmpty())
        text += message.detail + u'\n';
    // Flushed at once so the line appears even if the program ends right after.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    written.append(message);
}

void saveFailed(const QString& text, const QString& detail) {
    // Taken before message(), whose modal box may run while a quit from outside turns unattended
    // on. Example: attended, box shown, setUnattended(true) during it, so afterwards the message
    // also goes to standard error. Had it been unattended from the start, ask() already wrote it
    // there, so it is not written twice.
    const bool attended = !isUnattended && !holding;
    if (isUnattended || Quit::quitting())
        failedQuitting = true;
    message(text, detail);
    // The box was cancelled by a quit from outside: nobody may have read it.
    if (attended && isUnattended) {
        toStandardError({text, detail});
        failedQuitting = true;
    }
}
// True only while unattended and after a save failed during a quit or while unattended.
bool savesFailedUnattended() { return isUnattended && failedQuitting; }

QList<Message> writtenToStandardError() { return written; }

void setTestMode(bool on) { inTestMode = on; }
bool testMode() { return inTestMode; }
void setNextAnswer(Button answer) { answers.enqueue(answer); }
int pendingAnswers() { return int(answers.size()); }
void setWhileShown(std::function<void(const Shown&)> check) { whileShown = std::move(check); }
QList<Shown> shown() { return record; }
void clearShown() { record.clear(); }
// Hands over the failures found so far and clears them.
QStringList takeFailures() {
    QStringList out = failures;
    failures.clear();
    return out;
}
void resetTestState() {
    answers.clear();
    record.clear();
    failures.clear();
    whileShown = nullptr;
    isUnattended = false;
    holding = false;
    held.clear();
    written.clear();
    failedQuitting = false;
}

} // namespace MsgBox
