#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Modal message boxes. In test mode no box is shown: each box takes the next queued answer,
// and every box asked for is recorded so that tests can assert its title and text.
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
};
Button showDialog(const Dialog& dialog);

// Test support.
struct Shown {
    QString title;
    QString text;
    QString detail;
    QList<Button> buttons;
};
void setTestMode(bool on);
bool testMode();
void setNextAnswer(Button answer);
int pendingAnswers();
QList<Shown> shown();
void clearShown();
// Problems found in test mode: a box with no queued answer, or an answer it does not offer.
QStringList takeFailures();
// Clears the queue, the record and the failures.
void resetTestState();

} // namespace MsgBox
