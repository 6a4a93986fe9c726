#include "control/ManageAccounts.h"

#include "control/CP.h"
#include "core/Globals.h"
#include "platform/Convert.h"
#include "platform/Widgets.h"
#include "sheets/Account.h"
#include "sheets/LedgerSheets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ManageAccounts* ManageAccountsInstance() { return instance<ManageAccounts>(); }

ManageAccounts::ManageAccounts() { setWindowTitle(QStringLiteral("Manage Accounts")); }

void ManageAccounts::Layout() { setContentSize(219, 142); }

namespace {

QComboBox* chooser(QWidget* parent, const char* name, QRect geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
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
    m_add->setGeometry(40, 57, 139, 20);
    Widgets::setBold(m_add);
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &ManageAccounts::AddAccount_Action);
    m_chooser = chooser(parent, "ComboBox1", {130, 101, 57, 20});
    connect(m_chooser, &QComboBox::editTextChanged, this, &ManageAccounts::ComboBox1_TextChanged);
    m_label4 =
        Widgets::boldLabel(parent, "Label4", QStringLiteral("Select Account"), {16, 102, 115, 20}, Qt::AlignHCenter);
    // Below the visible area: it only takes the focus after each change of the chooser.
    m_sink = chooser(parent, "ComboBox2", {130, 188, 57, 20});
}

void ManageAccounts::openControls() {
    AccountNo_Open();
    ComboBox1_Open();
}

void ManageAccounts::AccountNo_Open() { m_accountNo->setText(Convert::Str(AccountTotal)); }

void ManageAccounts::fillChooser() {
    const QSignalBlocker block(m_chooser);
    // Refilling the rows leaves the chooser's text as it was (adding the first row would select
    // it), so that only setting the account number afterwards counts as a change of the text.
    const QString text = m_chooser->currentText();
    m_chooser->clear();
    for (int32_t i = 1; i <= AccountTotal; ++i)
        m_chooser->addItem(Convert::Str(i));
    m_chooser->setEditText(text);
}

void ManageAccounts::ComboBox1_Open() {
    fillChooser();
    m_chooser->setEditText(Convert::Str(AccountNum));
}

void ManageAccounts::ComboBox1_TextChanged() { m_sink->setFocus(); }

void ManageAccounts::AddAccount_Action() {
    ++AccountTotal;
    m_accountNo->setText(Convert::Str(AccountTotal));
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
    closeOpenSheets();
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
