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
void clearShown();
// Problems found in test mode: a box with no queued answer, or an answer it does not offer.
QStringList takeFailures();
// Clears the queue, the record, the failures and the check run while a box is shown.
void resetTestState();

} // namespace MsgBox
