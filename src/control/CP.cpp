#include "control/CP.h"

#include "control/MenuBars.h"
#include "core/Globals.h"
#include "platform/Convert.h"
#include "platform/Menus.h"
#include "platform/MsgBox.h"
#include "platform/TextFit.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QDir>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

CP* CPInstance() { return instance<CP>(); }

CP::CP() { setWindowTitle(QStringLiteral("Domivo Control Window")); }

QRadioButton* CP::RB(int k) const { return k >= 1 && k <= 11 ? m_buttons[k] : nullptr; }

namespace {
constexpr int LayoutWidth = 1000;
constexpr int LayoutHeight = 39;
constexpr QRect GroupBox(2, 3, 996, 34);

// The buttons' places in the content area, RB1 to RB11.
struct Place {
    int left, width;
};
constexpr Place places[12] = {{0, 0},    {13, 75},  {107, 70}, {195, 70}, {282, 70}, {369, 70},
                              {456, 70}, {550, 72}, {641, 72}, {732, 72}, {824, 72}, {916, 72}};
// The narrowest room the layout leaves between two buttons, which a pushed button keeps too.
constexpr int ButtonGap = 17;

// Button k's box in the group box, whose buttons are placed relative to the content area.
QRect buttonBox(int k) { return {places[k].left - GroupBox.left(), 8 - GroupBox.top(), places[k].width, 20}; }
} // namespace

void CP::Layout() {
    setMenuBarModel(CPMenuBarInstance());
    setContentSize(LayoutWidth, LayoutHeight);
}

void CP::CreateControls() {
    m_group = new QGroupBox(content());
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_group->setGeometry(GroupBox);

    using Handler = void (CP::*)();
    static constexpr Handler handlers[12] = {nullptr,         &CP::RB1_Action, &CP::RB2_Action,  &CP::RB3_Action,
                                             &CP::RB4_Action, &CP::RB5_Action, &CP::RB6_Action,  &CP::RB7_Action,
                                             &CP::RB8_Action, &CP::RB9_Action, &CP::RB10_Action, &CP::RB11_Action};
    // RB6 is created last; the positions and the tab order still run left to right.
    static constexpr int creationOrder[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 6};
    for (int k : creationOrder) {
        auto* button = new QRadioButton(m_group);
        button->setObjectName(QStringLiteral("RB%1").arg(k));
        button->setGeometry(buttonBox(k));
        connect(button, &QRadioButton::clicked, this, handlers[k]);
        m_buttons[k] = button;
    }
    for (int k = 1; k < 11; ++k)
        setTabOrder(m_buttons[k], m_buttons[k + 1]);
}

// Qt gives an exclusive radio group a single Tab stop; here Tab and Shift+Tab walk the eleven
// buttons one by one, in their order, around and around. Only the focus moves: the selected
// button stays as it is, and Space then opens the focused button's sheet.
bool CP::focusNextPrevChild(bool next) {
    for (int k = 1; k <= 11; ++k)
        if (m_buttons[k] && m_buttons[k]->hasFocus()) {
            const int to = next ? k % 11 + 1 : (k + 9) % 11 + 1;
            m_buttons[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    return AppWindow::focusNextPrevChild(next);
}

void CP::Event_Open() {
    setTop(50);
    setLeft(20);
    setWindowTitle(titleFor(AccountNum));
    m_buttons[1]->setText(QStringLiteral("Account"));
    for (int y = 1; y <= 5; ++y) {
        m_buttons[1 + y]->setText(caption(QStringLiteral("Inc. "), YearLabel(y)));
        m_buttons[6 + y]->setText(caption(QStringLiteral("Exp. "), YearLabel(y)));
    }
    placeButtons();
}

// Each button stands at its place from the layout, or further right when the caption of the one
// before it needs the room; when the row outgrows the layout, the group box and the window widen.
void CP::placeButtons() {
    int free = 0;
    for (int k = 1; k <= 11; ++k) {
        QRect box = buttonBox(k);
        box.moveLeft(std::max(box.left(), free));
        box.setWidth(Widgets::fittedWidth(m_buttons[k]));
        Widgets::setLayoutBox(m_buttons[k], box);
        free = box.right() + 1 + ButtonGap;
    }
    const int beyond = std::max(0, m_buttons[11]->geometry().right() - buttonBox(11).right());
    m_group->resize(GroupBox.width() + beyond, GroupBox.height());
    setContentSize(LayoutWidth + beyond, LayoutHeight);
}

void CP::Event_Close() {
    saveNow();
    Quit::quitApplication();
}

void CP::saveNow() {
    QString error;
    if (!savePrefs(&error) && !error.isEmpty())
        MsgBox::saveFailed(QStringLiteral("File could not be created!"),
                           QStringLiteral("%1\n%2\nThe previous file was left as it was.")
                               .arg(QDir::toNativeSeparators(prefsFilePath()), error));
}

QString CP::titleFor(int32_t account) {
    return QStringLiteral("Account ") + Convert::Str(account) + QStringLiteral(" Control Window");
}

QString CP::caption(const QString& prefix, const QString& yearLabel) {
    // The last two characters, so a surrogate pair counts as one and is never cut in half.
    qsizetype start = yearLabel.size();
    for (int n = 0; n < 2 && start > 0; ++n) {
        --start;
        if (start > 0 && yearLabel.at(start).isLowSurrogate() && yearLabel.at(start - 1).isHighSurrogate())
            --start;
    }
    return prefix + yearLabel.mid(start);
}

void CP::clearButton(int k) {
    QRadioButton* button = RB(k);
    if (!button || !button->isChecked())
        return;
    // An auto-exclusive button refuses to be unchecked directly.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

namespace {
// Shows an open or new sheet in front and titles it.
void showSheet(AppWindow* sheet, const QString& title) {
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    sheet->setWindowTitle(QStringLiteral("Account ") + Convert::Str(AccountNum) + title);
}
} // namespace

void CP::RB1_Action() { showSheet(AccountInstance(), QStringLiteral(": Account Info")); }

void CP::openLedger(bool income, int year) {
    showSheet(LedgerInstance(income, year),
              (income ? QStringLiteral(": Income ") : QStringLiteral(": Expense ")) + YearLabel(year));
}

void CP::RB2_Action() { openLedger(true, 1); }
void CP::RB3_Action() { openLedger(true, 2); }
void CP::RB4_Action() { openLedger(true, 3); }
void CP::RB5_Action() { openLedger(true, 4); }
void CP::RB6_Action() { openLedger(true, 5); }
void CP::RB7_Action() { openLedger(false, 1); }
void CP::RB8_Action() { openLedger(false, 2); }
void CP::RB9_Action() { openLedger(false, 3); }
void CP::RB10_Action() { openLedger(false, 4); }
void CP::RB11_Action() { openLedger(false, 5); }
