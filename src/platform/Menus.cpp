/*
 * Keeps one menu bar as a shared set of parentless QMenu objects and their actions, each named by
 * its objectName, and sends every triggered item to Menus::dispatch by that name. Dispatch asks
 * each layer in turn and stops at the first one that returns true, so a window or application
 * handler can take over any item, even FileQuit. The quit path keeps two file-level flags: one is
 * set as a quit starts and one once the windows have been closed.
 */
#include "platform/Menus.h"

#include "platform/AppWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <algorithm>

MenuBarModel::MenuBarModel() = default;

// The menus were created without a parent and QMenuBar::addMenu does not take ownership, so the
// model deletes them; their actions go with them.
MenuBarModel::~MenuBarModel() { qDeleteAll(m_menus); }

QMenu* MenuBarModel::addMenu(const QString& name, const QString& text) {
    auto* menu = new QMenu(text);
    menu->setObjectName(name);
    // The menu's own action carries the name too, so item() finds top menus as well as items.
    menu->menuAction()->setObjectName(name);
    m_menus << menu;
    m_items << menu->menuAction();
    return menu;
}

QAction* MenuBarModel::addItem(const QString& menuName, const QString& name, const QString& text,
                               const QString& shortcut) {
    // The menu must already exist; with duplicate names the first menu added wins.
    auto found = std::find_if(m_menus.begin(), m_menus.end(), [&](QMenu* m) { return m->objectName() == menuName; });
    Q_ASSERT(found != m_menus.end());
    QMenu* menu = *found;
    QAction* action = nullptr;
    // A Text of "-" gets a separator, which has no shortcut and no dispatch connection but is
    // still named and listed.
    if (text == QLatin1String("-")) {
        action = menu->addSeparator();
    } else {
        action = menu->addAction(text);
        if (!shortcut.isEmpty()) {
            QString keys = shortcut;
            // Every "Cmd+" becomes "Ctrl+", so "Cmd+Shift+Z" is set as Ctrl+Shift+Z.
            keys.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
            action->setShortcut(QKeySequence(keys));
        }
        // The name is captured by value, and the action is the context object, so the connection
        // ends when the action is deleted.
        QObject::connect(action, &QAction::triggered, action, [name] { Menus::dispatch(name); });
    }
    action->setObjectName(name);
    m_items << action;
    return action;
}

// Searches in build order, so with a duplicate name the earlier item is returned.
QAction* MenuBarModel::item(const QString& name) const {
    for (QAction* action : m_items)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QMenuBar* MenuBarModel::createBar(QWidget* window) const {
    auto* bar = new QMenuBar(window);
    // Keeps the bar inside each window rather than handing it to a platform-wide menu bar.
    bar->setNativeMenuBar(false);
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
    return bar;
}

namespace Menus {
namespace {
// Keyed by item name; inserting a name again replaces its handler.
QHash<QString, Handler> appHandlers;

bool isEditCommand(const QString& name) {
    static const QStringList names{"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"};
    return names.contains(name);
}

// Only Copy and Select All leave the text as it is; a read-only field (a total)
// takes only those two, as the standard Edit menu greys out the others there.
bool changesText(const QString& name) {
    return name != QLatin1String("EditCopy") && name != QLatin1String("EditSelectAll");
}

// EditClear has no case here, so callers must handle it first; the result is always true.
template <class T> bool editText(T* w, const QString& name) {
    if (name == QLatin1String("EditUndo"))
        w->undo();
    else if (name == QLatin1String("EditCut"))
        w->cut();
    else if (name == QLatin1String("EditCopy"))
        w->copy();
    else if (name == QLatin1String("EditPaste"))
        w->paste();
    else if (name == QLatin1String("EditSelectAll"))
        w->selectAll();
    return true;
}
} // namespace

void bindAppHandler(const QString& itemName, Handler handler) { appHandlers.insert(itemName, std::move(handler)); }
void clearAppHandlers() { appHandlers.clear(); }

bool standardEdit(const QString& name, QWidget* focus) {
    if (!isEditCommand(name) || !focus)
        return false;
    // An editable combo box is edited through its line edit; one without a line edit falls through
    // to the checks below and, matching none, gives false.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        focus = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->isReadOnly() && changesText(name))
            return true;
        // Delete removes the selection only; del() alone would take the character after the cursor.
        if (name == QLatin1String("EditClear")) {
            if (line->hasSelectedText())
                line->del();
        } else {
            editText(line, name);
        }
        return true;
    }
    // QTextEdit and QPlainTextEdit share no editing base class, so each gets its own branch.
    if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        if (text->isReadOnly() && changesText(name))
            return true;
        if (name == QLatin1String("EditClear"))
            text->textCursor().removeSelectedText();
        else
            editText(text, name);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        if (plain->isReadOnly() && changesText(name))
            return true;
        if (name == QLatin1String("EditClear"))
            plain->textCursor().removeSelectedText();
        else
            editText(plain, name);
        return true;
    }
    // Any other focus widget is left alone, so dispatch goes on to its FileQuit check.
    return false;
}

bool dispatch(const QString& name) {
    // A handler that returns false passes the item on to the next layer.
    if (auto* window = qobject_cast<AppWindow*>(QApplication::activeWindow()); window && window->menuHandler(name))
        return true;
    if (auto it = appHandlers.constFind(name); it != appHandlers.constEnd() && (*it)())
        return true;
    if (standardEdit(name, QApplication::focusWidget()))
        return true;
    // Checked last, so any handler above may replace the standard quit.
    if (name == QLatin1String("FileQuit")) {
        Quit::quitApplication();
        return true;
    }
    return false;
}
} // namespace Menus

namespace Quit {
namespace {
bool isQuitting = false;
bool quitDone = false;
} // namespace

void quitApplication() {
    if (isQuitting)
        return;
    isQuitting = true;
    // The most recently opened windows close first; each runs its close handler once.
    QList<AppWindow*> windows = WindowRegistry::all();
    std::reverse(windows.begin(), windows.end());
    for (AppWindow* window : windows)
        if (WindowRegistry::all().contains(window))
            window->close();
    quitDone = true;
    // Without a running event loop exit() would only leave a flag behind that makes every
    // later local loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

// True from the start of a quit, while windows are still closing.
bool quitting() { return isQuitting; }
bool hasQuit() { return quitDone; }
void resetForTests() {
    isQuitting = false;
    quitDone = false;
}
} // namespace Quit
