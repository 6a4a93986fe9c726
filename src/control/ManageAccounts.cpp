#include "control/ManageAccounts.h"

#include "control/AccountRows.h"
#include "control/CP.h"
#include "core/Globals.h"
#include "platform/Convert.h"
#include "platform/MsgBox.h"
#include "platform/TextFit.h"
#include "platform/Widgets.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <limits>

ManageAccounts* ManageAccountsInstance() { return instance<ManageAccounts>(); }

ManageAccounts::ManageAccounts() { setWindowTitle(QStringLiteral("Manage Accounts")); }

namespace {
constexpr int LayoutWidth = 219;
constexpr int LayoutHeight = 142;
// The room the count's line keeps on each side; a wider line widens the window.
constexpr int LineMargin = 20;
// The places of the controls below the count's line, in a window of the layout's width.
constexpr QRect AddAccountBox(40, 57, 139, 20);
constexpr QRect ChooserBox(130, 101, 57, 20);
constexpr QRect Label4Box(16, 102, 115, 20);
constexpr QRect SinkBox(130, 188, 57, 20);
} // namespace

void ManageAccounts::Layout() { setContentSize(LayoutWidth, LayoutHeight); }

namespace {

QComboBox* chooser(QWidget* parent, const char* name, QRect geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    Widgets::allowAnyLength(combo->lineEdit());
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(geometry);
    return combo;
}
} // namespace

void ManageAccounts::CreateControls() {
    QWidget* parent = content();
    m_label1 = Widgets::boldLabel(parent, "Label1", QStringLiteral("You have "), {20, 20, 67, 20}, Qt::AlignLeft);
    m_accountNo = Widgets::boldLabel(parent, "AccountNo", QStringLiteral("1"), {86, 20, 31, 20}, Qt::AlignHCenter);
    m_label3 = Widgets::boldLabel(parent, "Label3", QStringLiteral("Account(s)."), {126, 20, 73, 20}, Qt::AlignLeft);
    m_add = new QPushButton(QStringLiteral("Add New Account"), parent);
    m_add->setObjectName(QStringLiteral("AddAccount"));
    m_add->setGeometry(AddAccountBox);
    Widgets::setBold(m_add);
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ManageAccounts::AddAccount_Action);
    m_chooser = chooser(parent, "ComboBox1", ChooserBox);
    // Rows made on demand, all of one height, and a size that never looks at them: the window
    // and its list open as fast with two billion accounts as with one.
    m_rows = new AccountRows(m_chooser);
    m_chooser->setModel(m_rows);
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(m_chooser->view()))
        list->setUniformItemSizes(true);
    connect(m_chooser, &QComboBox::editTextChanged, this, &ManageAccounts::ComboBox1_TextChanged);
    m_label4 = Widgets::boldLabel(parent, "Label4", QStringLiteral("Select Account"), Label4Box, Qt::AlignHCenter);
    // Below the visible area: it only takes the focus after each change of the chooser.
    m_sink = chooser(parent, "ComboBox2", SinkBox);
}

void ManageAccounts::openControls() {
    // What the open sheets hold is saved before anything else of the opening runs.
    closeOpenSheets();
    AccountNo_Open();
    ComboBox1_Open();
}

void ManageAccounts::AccountNo_Open() { showCount(); }

void ManageAccounts::showCount() {
    m_accountNo->setText(Convert::Str(AccountTotal));
    // "You have ", the count and "Account(s)." read as one line, centred, whatever the count's
    // length; the window widens when the line needs it, and what lies below keeps centred under it.
    const QList<QLabel*> line{m_label1, m_accountNo, m_label3};
    const int width = std::max(LayoutWidth, Widgets::lineWidth(line) + 2 * LineMargin);
    if (width != content()->width()) {
        setContentSize(width, LayoutHeight);
        const int shift = (width - LayoutWidth) / 2;
        Widgets::setLayoutBox(m_add, AddAccountBox.translated(shift, 0));
        Widgets::setLayoutBox(m_label4, Label4Box.translated(shift, 0));
        m_chooser->setGeometry(ChooserBox.translated(shift, 0));
        m_sink->setGeometry(SinkBox.translated(shift, 0));
    }
    Widgets::centreLine(line, width / 2.0);
}

void ManageAccounts::fillChooser() {
    const QSignalBlocker block(m_chooser);
    // Refilling the rows leaves the chooser's text as it was (adding the first row would select
    // it), so that only setting the account number afterwards counts as a change of the text.
    const QString text = m_chooser->currentText();
    m_rows->setTotal(AccountTotal);
    m_chooser->setEditText(text);
    // The list is wide enough for its widest row, the last one, besides its scroll bar.
    if (const int rows = m_rows->rowCount(); rows > 0) {
        QAbstractItemView* list = m_chooser->view();
        list->setMinimumWidth(list->sizeHintForIndex(m_rows->index(rows - 1)).width() +
                              list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
    }
}

void ManageAccounts::ComboBox1_Open() {
    fillChooser();
    m_chooser->setEditText(Convert::Str(AccountNum));
}

void ManageAccounts::ComboBox1_TextChanged() { m_sink->setFocus(); }

void ManageAccounts::AddAccount_Action() {
    if (AccountTotal == std::numeric_limits<int32_t>::max()) {
        MsgBox::message(QStringLiteral("No further account can be added."));
        return;
    }
    ++AccountTotal;
    showCount();
    fillChooser();
    m_chooser->setEditText(Convert::Str(AccountNum));
}

void ManageAccounts::closeOpenSheets() {
    ClosingSheets = true;
    if (AccountOpen)
        AccountInstance()->close();
    for (bool income : {true, false})
        for (int year = 1; year <= 5; ++year)
            if (SheetOpenFlag(income, year))
                LedgerInstance(income, year)->close();
    ClosingSheets = false;
}

void ManageAccounts::Event_Open() {
    CP* cp = CPInstance();
    ManageAccountsInstance()->setTop(cp->Top() + cp->menuBarHeight() + 22);
}

void ManageAccounts::Event_Close() {
    // A sheet opened while this window was open still shows the old account: it saves there.
    closeOpenSheets();
    AccountNum = Convert::ValInt32(m_chooser->currentText());
    if (CP* cp = openWindow<CP>()) {
        cp->setWindowTitle(CP::titleFor(AccountNum));
        for (int k = 1; k <= 11; ++k)
            cp->clearButton(k);
    }
}
