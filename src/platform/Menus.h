#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// One menu bar class: its menus and items are built once and every window of its kind shows
// the very same QMenu and QAction objects. Each item's objectName is its Name.
class MenuBarModel : public QObject {
    Q_OBJECT
public:
    MenuBarModel();
    ~MenuBarModel() override;

    // A top menu appended at the end of the bar.
    QMenu* addMenu(const QString& name, const QString& text);
    // An item appended at the end of the named top menu; the Text "-" makes a separator.
    QAction* addItem(const QString& menuName, const QString& name, const QString& text,
                     const QString& shortcut = QString());

    // Finds a menu or an item of the bar by Name, nullptr when there is none.
    QAction* item(const QString& name) const;
    QList<QMenu*> menus() const { return m_menus; }
    // Menus and items, separators included, in the order they were built.
    QList<QAction*> allItems() const { return m_items; }

    // A new QMenuBar for one window, showing this bar's menus.
    QMenuBar* createBar(QWidget* window) const;

private:
    QList<QMenu*> m_menus;
    QList<QAction*> m_items;
};

// Resolves a chosen menu item by its Name: the active window's own handler first, then the
// application's handlers, then the standard Edit commands on the focused text widget, then Quit.
namespace Menus {
using Handler = std::function<bool()>;
void bindAppHandler(const QString& itemName, Handler handler);
void clearAppHandlers();
bool dispatch(const QString& itemName);
// The standard Edit commands; false when no text widget has the focus.
bool standardEdit(const QString& itemName, QWidget* focus);
} // namespace Menus

// Quitting: closes every open window, running its close handler exactly once, then ends the
// event loop. Asking again while quitting does nothing more.
namespace Quit {
void quitApplication();
// From the start of a quit on.
bool quitting();
bool hasQuit();
void resetForTests();
} // namespace Quit
