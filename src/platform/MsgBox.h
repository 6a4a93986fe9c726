#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Modal message boxes. In test mode no box is shown: each box takes the next queued answer,
// and every box asked for is recorded so that tests can assert what it would have shown.
namespace MsgBox {

enum class Button { Ok, Cancel, Action, Alternate };
enum class Icon { None, Note, Question, Caution, Stop };

// A message with one OK button. detail, when given, is shown below the message.
void message(const QString& text, const QString& detail = QString(), const QString& title = QString());

// OK and Cancel; returns true for OK.
bool okCancel(const QString& text, Icon icon, bool cancelIsDefault, const QString& title = QString());

// A three-button dialog (action, alternate, cancel); returns the button pressed.
struct Dialog {
    QString title;
    QString message;
    QString explanation;
    Icon icon = Icon::Note;
    QString actionCaption = QStringLiteral("OK");
    QString alternateCaption;
    QString cancelCaption = QStringLiteral("Cancel");
    bool alternateVisible = true;
    bool cancelVisible = true;
    Button defaultButton = Button::Action; // Return presses it
};
Button showDialog(const Dialog& dialog);

// Nobody may be there to answer a box: from a quit from outside on (a signal, the end of the
// session), a message is written to standard error instead and a question takes its Cancel answer.
void setUnattended(bool on);
bool unattended();

// While held, a box is not shown: its message is kept for the caller, which decides where it goes
// (the session manager's request to save may show it only with the manager's leave).
struct Message {
    QString text;
    QString detail;
};
void holdMessages(bool on);
QList<Message> takeHeldMessages();
// The message as a program started from a terminal tells it; recorded for tests.
void toStandardError(const Message& message);

// A save that failed: told as message() tells it.
void saveFailed(const QString& text, const QString& detail);
// A save failed during the quit, and the program was ended from outside: its exit status then
// tells the failure to whoever ended it.
bool savesFailedUnattended();

// Test support. What a box shows, read from the box as built for the screen.
struct Shown {
    QString title;
    QString text;
    QString detail;
    QList<Button> buttons; // offered, in the order added
    QStringList captions;  // the caption of each offered button, in the same order
    Icon icon = Icon::None;
    Button defaultButton = Button::Ok;
    // The caption of an offered button; empty when the box does not offer it.
    QString caption(Button button) const;
};
void setTestMode(bool on);
bool testMode();
void setNextAnswer(Button answer);
int pendingAnswers();
// Runs at the moment each box would be on the screen, before it is answered, so that a test can
// look at the windows behind it.
void setWhileShown(std::function<void(const Shown&)> check);
QList<Shown> shown();
// The messages written to standard error instead of a box.
QList<Message> writtenToStandardError();
void clearShown();
// Problems found in test mode: a box with no queued answer, or an answer it does not offer.
QStringList takeFailures();
// Clears the queue, the record, the failures, the check run while a box is shown, and the
// unattended and held state with what it kept.
void resetTestState();

} // namespace MsgBox
