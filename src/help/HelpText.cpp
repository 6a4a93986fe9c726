/*
 * Holds the help as a fixed table of thirteen heading and paragraph pairs. From it come the text,
 * the headings list and the warnings list that the Help window styles. headings() reads the same
 * table as text(), so it lists the headings in text order. warnings() is a separate fixed list,
 * and its entries must appear word for word in a paragraph to be styled.
 */
#include "help/HelpText.h"

#include <array>
#include <utility>

namespace {
// Declaring thirteen entries makes an extra section fail to compile; the count must match the
// thirteen sections the header promises. Each paragraph is a single line, and wrapping is left to
// the text area that shows it.
const std::array<std::pair<const char*, const char*>, 13> sections{{
    {"Introduction:", "Domivo helps you keep track of one or more accounts, each with its income and expenses over "
                      "five years. The first of the five years is the year in which you first launched Domivo."},
    {"Privacy:", "Each time Domivo is launched, the password window is shown. The first password that you enter "
                 "and accept becomes the password for all later launches. A password has 8 to 12 characters, and "
                 "upper and lower case do not matter. The password is kept in a hidden file. If you forget your "
                 "password, there is no way to reach your data. All of Domivo's data is stored encoded for "
                 "privacy."},
    {"Navigation Through Sheets:",
     "The thin, wide Control Window has eleven buttons. The first button opens the Account Info "
     "sheet, the next five open the Income sheets of the five years, and the last five open the "
     "Expense sheets of the five years."},
    {"Account Info Sheet:",
     "This sheet pairs coloured parameter fields, which hold editable default labels, with data "
     "fields. Press Tab to move from one data field to the next. The bottom data field takes any "
     "amount of text and has a vertical scroll bar."},
    {"Income Sheets:", "Each Income sheet has 24 parameter fields. Each parameter field has twelve monthly data "
                       "fields, which take whole numbers, integers only, and the sheet has fields for the monthly and "
                       "yearly totals. Press Tab to move between parameter fields and between data fields."},
    {"Expense Sheets:", "An Expense sheet has the same layout as an Income sheet."},
    {"Automatic Saving and Loading of Data:",
     "A button of the Control Window shows its sheet with the current data. When you close Domivo, "
     "all data is saved, and it is loaded again at the next launch."},
    {"Accounts:", "You start with one account. Choose Accounts > Manage Accounts in the Control Window's menu bar "
                  "to open the Manage Accounts window, where you add accounts and select the active one. The "
                  "titles of the Control Window and of every sheet show the active account."},
    {"Managing Parameter Labels:",
     "To copy the account parameter labels to another account, choose Parameter Labels > Copy "
     "Account Labels, move to the other account, open its Account Info sheet and choose Parameter "
     "Labels > Paste Account Labels. The same is offered for the Income and Expense labels."},
    {"Screenshots:", "The push button at the bottom right of every sheet saves a screenshot of the sheet into the "
                     "Domivo folder in your Documents folder and then opens it for viewing and printing. The file's "
                     "name includes the account and the sheet. Zoom must not be used for this feature to work "
                     "properly."},
    {"Misc.:", "Text in the fields must not contain tab characters. The help text can be printed from the File "
               "menu. Quit Domivo with the close button of the Control Window, the red button at its top left "
               "on systems that show one there."},
    {"Idea Credit:", "Thanks to Clara Mendel, who had the idea for Domivo and suggested that it could track income "
                     "and expenses for many other purposes as well."},
    {"Icon Credit:", "The icon picture, a ledger sheet with a gold coin, was drawn for Domivo by its developers "
                     "and comes with Domivo's own source files."},
}};
} // namespace

namespace HelpText {
// Each section is its heading, one CR and its paragraph; sections are joined by two CRs. For two
// sections "A:"/"x" and "B:"/"y" the result is "A:\rx\r\rB:\ry", with no CR after the last
// paragraph.
QString text() {
    QStringList parts;
    for (const auto& [heading, paragraph] : sections)
        parts << QString::fromUtf8(heading) + u'\r' + QString::fromUtf8(paragraph);
    return parts.join(QStringLiteral("\r\r"));
}

// The headings are returned exactly as they stand in the table, colons included, so searching the
// text for them finds the heading lines themselves.
QStringList headings() {
    QStringList out;
    for (const auto& section : sections)
        out << QString::fromUtf8(section.first);
    return out;
}

// The first warning is a phrase from the Income Sheets paragraph and the second a full sentence of
// the Screenshots paragraph. Editing either paragraph must keep these strings identical, or their
// red styling is lost silently.
QStringList warnings() {
    return {QStringLiteral("integers only"),
            QStringLiteral("Zoom must not be used for this feature to work properly.")};
}
} // namespace HelpText
