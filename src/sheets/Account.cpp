/*
 * Builds and runs the Account Info sheet. CreateControls places 29 editable labels, 28 data
 * fields, the notes area, a red warning and a screenshot button at fixed places taken from the
 * rows table. Event_Open places the window below the Control Window and loads the data file
 * through getAccountData. Event_Close saves through saveAccountData and clears Control Window
 * button 1. The file keeps one order in both directions: data fields as 1 to 28, the notes as 29,
 * and labels as 30 to 58, as numbered for Convert::field. m_keepFile, set when the file could not
 * be read, stops every later save.
 */
#include "sheets/Account.h"

#include "control/CP.h"
#include "control/MenuBars.h"
#include "core/Globals.h"
#include "platform/Convert.h"
#include "platform/MsgBox.h"
#include "platform/SpellCheck.h"
#include "platform/Widgets.h"
#include "sheets/NotesArea.h"
#include "sheets/Screenshots.h"
#include "sheets/SheetCells.h"
#include "sheets/SheetFiles.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

Account* AccountInstance() { return instance<Account>(); }

// The texts labels 0 to 28 start with; a loaded file replaces each with its own label text.
const std::array<const char*, 29> Account::DefaultLabels = {"Investor #1:",
                                                            " %",
                                                            "Investor #2:",
                                                            "%",
                                                            "Investor #3:",
                                                            " %",
                                                            "Investor #4:",
                                                            " %",
                                                            "Property Address:",
                                                            "Rent Start:",
                                                            "Rent Late:",
                                                            "Tenant:",
                                                            "2nd Adult:",
                                                            "Others:",
                                                            "Pets:",
                                                            "Tel #s:",
                                                            "Email Add:",
                                                            "Cell #s:",
                                                            "Spare",
                                                            "Auto Tag:",
                                                            "Driver Lic:",
                                                            "Tenant SSN:",
                                                            "2nd Adult SSN:",
                                                            "Emergency Contact:",
                                                            "Tel #:",
                                                            "Relationship:",
                                                            "Spare",
                                                            "Spare",
                                                            "Notes:"};

namespace {
// One layout row in content pixels: the label's left edge, the top it shares with its field, the
// label's width, and the field's left edge and width; every label and field is 22 high.
struct Row {
    int labelLeft, top, labelWidth, fieldLeft, fieldWidth;
};
// Label k and data field k share a top; label 28 ("Notes:") has the notes area below it.
constexpr Row rows[29] = {
    {20, 20, 103, 122, 298},   {432, 20, 30, 461, 40},    {514, 20, 90, 603, 298},   {912, 20, 30, 941, 40},
    {20, 58, 103, 122, 298},   {432, 58, 30, 461, 40},    {514, 58, 90, 603, 298},   {912, 58, 30, 941, 40},
    {20, 96, 194, 212, 769},   {20, 134, 103, 122, 366},  {500, 134, 103, 602, 379}, {20, 172, 103, 122, 366},
    {500, 172, 103, 602, 379}, {20, 210, 103, 122, 859},  {20, 248, 103, 122, 859},  {20, 286, 103, 122, 366},
    {500, 286, 103, 602, 379}, {20, 322, 103, 122, 366},  {500, 322, 103, 602, 379}, {20, 360, 103, 122, 366},
    {500, 360, 103, 602, 379}, {20, 400, 103, 122, 366},  {500, 400, 108, 607, 374}, {21, 436, 150, 170, 303},
    {485, 436, 53, 537, 196},  {744, 436, 101, 844, 137}, {21, 476, 103, 123, 330},  {465, 476, 103, 567, 414},
    {20, 514, 151, 0, 0}};
// 28 + 1 + 29 = 58, the number of texts saveAccountData writes, used only to reserve the list.
constexpr int FieldCount = 58; // 28 data fields, the notes, 29 labels
} // namespace

Account::Account() = default;

QTextEdit* Account::TextArea1() const { return m_notes; }

// An index outside 0 to 27 gives nullptr instead of reading past the array; 28, the row of
// "Notes:", has no field.
QLineEdit* Account::TextField1(int index) const {
    return index >= 0 && index < int(m_fields.size()) ? m_fields[size_t(index)] : nullptr;
}

// Valid indices are 0 to 28, one per entry of DefaultLabels.
QLineEdit* Account::ParameterCell(int index) const {
    return index >= 0 && index < int(m_labels.size()) ? m_labels[size_t(index)] : nullptr;
}

// CreateControls places every control inside this 1000 x 663 content area.
void Account::Layout() {
    setMenuBarModel(AccountMenuBarInstance());
    setContentSize(1000, 663);
}

void Account::CreateControls() {
    QWidget* parent = content();
    // Labels are line edits, so the user can rename them, and their texts are saved with the data.
    for (int k = 0; k < 29; ++k) {
        auto* label = new QLineEdit(QString::fromUtf8(DefaultLabels[size_t(k)]), parent);
        label->setObjectName(QStringLiteral("ParameterCell"));
        SheetCells::limitEdits(label);
        label->setGeometry(rows[k].labelLeft, rows[k].top, rows[k].labelWidth, 22);
        SheetCells::styleAsLabelCell(label);
        // Labels 1, 3, 5 and 7 are the narrow "%" boxes beside the investors and are centred;
        // every other label is right-aligned against its field.
        const bool centred = k == 1 || k == 3 || k == 5 || k == 7;
        label->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
        m_labels[size_t(k)] = label;
    }
    // Only 28 fields: row 28 has a zero field width, because the notes area takes that place.
    for (int k = 0; k < 28; ++k) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(QStringLiteral("TextField1"));
        SheetCells::limitEdits(field);
        field->setGeometry(rows[k].fieldLeft, rows[k].top, rows[k].fieldWidth, 22);
        field->setAlignment(Qt::AlignCenter);
        m_fields[size_t(k)] = field;
    }
    // The notes sit below label 28 (top 514, height 22) at top 552.
    m_notes = new NotesArea(parent);
    m_notes->setObjectName(QStringLiteral("TextArea1"));
    m_notes->setGeometry(20, 552, 961, 64);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setAcceptRichText(true);
    // A spelling replacement is applied only when the notes area admits that replacement for that
    // word.
    SpellCheck::attach(m_notes)->setReplacementCheck(
        [notes = m_notes](const QTextCursor& word, const QString& replacement) {
            return notes->admits(word, replacement);
        });
    Widgets::hideSelectionWhileUnfocused(m_notes);
    Widgets::wrapLongRunsAnywhere(m_notes);

    // Shown at all times below the notes.
    m_warning = new QLabel(QStringLiteral("Tabs are not permitted in fields!"), parent);
    m_warning->setObjectName(QStringLiteral("Label1"));
    m_warning->setGeometry(50, 629, 223, 20);
    Widgets::setBold(m_warning);
    QPalette red = m_warning->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    m_warning->setPalette(red);
    m_warning->setFocusPolicy(Qt::NoFocus);

    // A click runs Screenshot_Action, which runs MakeScreenshotNow.
    m_screenshot = new QPushButton(QStringLiteral("Make Screenshot"), parent);
    m_screenshot->setObjectName(QStringLiteral("Screenshot"));
    m_screenshot->setGeometry(803, 629, 147, 20);
    m_screenshot->setAutoDefault(false);
    connect(m_screenshot, &QPushButton::clicked, this, &Account::Screenshot_Action);

    // Tab order: data fields, the notes, the labels, the button.
    QList<QWidget*> order;
    for (QLineEdit* field : m_fields)
        order << field;
    order << m_notes;
    for (QLineEdit* label : m_labels)
        order << label;
    order << m_screenshot;
    // Each call links one widget to the next; the 59 widgets take 58 calls and form one chain.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void Account::Event_Open() {
    CP* cp = CPInstance();
    // The sheet's top is 62 pixels below the Control Window's menu bar, and it shares the Control
    // Window's left edge.
    setTop(cp->Top() + cp->menuBarHeight() + 62);
    setLeft(cp->Left());
    AccountOpen = true;
    getAccountData();
}

void Account::Event_Close() {
    saveAccountData();
    // Clears the button only while the Control Window is open.
    if (CP* cp = openWindow<CP>())
        cp->clearButton(1);
    AccountOpen = false;
}

// Empty, with error filled in, when the account folder cannot be made. Otherwise the path is the
// folder followed by "/Account". Unlike the ledger sheets, no subfolder name is passed.
QString Account::dataFile(QString* error) {
    const QString folder = SheetFiles::accountFolder(QString(), error);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Account");
}

void Account::getAccountData() {
    QString error;
    const QString path = dataFile(&error);
    if (path.isEmpty()) {
        MsgBox::message(QStringLiteral("The folder of this account's data file cannot be created."), error);
        return;
    }
    QStringList fields;
    // Missing leaves the default labels and empty fields, and the first save creates the file.
    switch (SheetFiles::load(path, SheetLimits::Sheet::Account, &fields, &error)) {
    case SheetFiles::Load::Missing:
        return;
    case SheetFiles::Load::Failed:
        // The sheet stops taking edits and its file is never written, so the unreadable file stays
        // as it was.
        m_keepFile = true;
        SheetFiles::takeNoEdits(this);
        SheetFiles::reportUnreadable(path, error);
        return;
    case SheetFiles::Load::Loaded:
        break;
    }
    for (int k = 0; k < 28; ++k)
        SheetCells::setText(m_fields[size_t(k)], Convert::field(fields, k + 1));
    // The raw notes and the text the area shows after loading them are both kept; saveAccountData
    // compares them to decide which to write.
    m_loadedNotes = Convert::field(fields, 29);
    m_notes->loadText(m_loadedNotes);
    m_loadedNotesShown = m_notes->toPlainText();
    for (int j = 0; j < 29; ++j)
        SheetCells::setText(m_labels[size_t(j)], Convert::field(fields, j + 30));
}

void Account::saveAccountData() {
    // Returns before the path is even looked up, so an unreadable file is never touched.
    if (m_keepFile)
        return;
    QString error;
    const QString path = dataFile(&error);
    QStringList fields;
    fields.reserve(FieldCount);
    for (QLineEdit* field : m_fields)
        fields << field->text();
    // The notes area turns CR LF and lone CRs into its own line breaks and no-break spaces into
    // blanks: notes left as they were loaded are written back as the file held them.
    const QString notes = m_notes->toPlainText();
    // Notes the user has changed are written as the area holds them, with its own line breaks.
    fields << (notes == m_loadedNotesShown ? m_loadedNotes : notes);
    for (QLineEdit* label : m_labels)
        fields << label->text();
    // An empty path means the folder could not be made, which is reported as a failed save instead
    // of an unwritten file.
    if (path.isEmpty())
        MsgBox::saveFailed(QStringLiteral("File could not be created!"), error);
    else if (!SheetFiles::save(path, fields, true, &error))
        SheetFiles::reportNotSaved(path, error);
}

void Account::saveNow() { saveAccountData(); }

void Account::Screenshot_Action() { MakeScreenshotNow(); }

// Always takes the shared Account instance with the account piece of the screenshot name.
void Account::MakeScreenshotNow() { Screenshots::take(AccountInstance(), Screenshots::accountPiece()); }
