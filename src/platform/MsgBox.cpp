#include "platform/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

namespace MsgBox {
namespace {

bool inTestMode = false;
QQueue<Button> answers;
QList<Shown> record;
QStringList failures;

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

// In test mode: record the box and take the queued answer, which must be one of its buttons.
Button answerInTest(const Shown& box, Button fallback) {
    record.append(box);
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

} // namespace

void message(const QString& text, const QString& detail, const QString& title) {
    if (inTestMode) {
        answerInTest({title, text, detail, {Button::Ok}}, Button::Ok);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

bool okCancel(const QString& text, Icon icon, bool cancelIsDefault, const QString& title) {
    if (inTestMode)
        return answerInTest({title, text, QString(), {Button::Ok, Button::Cancel}}, Button::Cancel) == Button::Ok;
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    box.setDefaultButton(cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

Button showDialog(const Dialog& dialog) {
    QList<Button> offered{Button::Action};
    if (dialog.alternateVisible)
        offered << Button::Alternate;
    if (dialog.cancelVisible)
        offered << Button::Cancel;
    if (inTestMode)
        return answerInTest({dialog.title, dialog.message, dialog.explanation, offered},
                            dialog.cancelVisible ? Button::Cancel : Button::Action);
    QMessageBox box(toQt(dialog.icon), dialog.title, dialog.message, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setInformativeText(dialog.explanation);
    // The dialog may carry text from outside the program: shown as typed, never as markup or links.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    QAbstractButton* action = box.addButton(dialog.actionCaption, QMessageBox::AcceptRole);
    QAbstractButton* alternate =
        dialog.alternateVisible ? box.addButton(dialog.alternateCaption, QMessageBox::ActionRole) : nullptr;
    QAbstractButton* cancel =
        dialog.cancelVisible ? box.addButton(dialog.cancelCaption, QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(qobject_cast<QPushButton*>(action));
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (pressed == action)
        return Button::Action;
    if (alternate && pressed == alternate)
        return Button::Alternate;
    if (cancel && pressed == cancel)
        return Button::Cancel;
    return dialog.cancelVisible ? Button::Cancel : Button::Action;
}

void setTestMode(bool on) { inTestMode = on; }
bool testMode() { return inTestMode; }
void setNextAnswer(Button answer) { answers.enqueue(answer); }
int pendingAnswers() { return int(answers.size()); }
QList<Shown> shown() { return record; }
void clearShown() { record.clear(); }
QStringList takeFailures() {
    QStringList out = failures;
    failures.clear();
    return out;
}
void resetTestState() {
    answers.clear();
    record.clear();
    failures.clear();
}

} // namespace MsgBox
