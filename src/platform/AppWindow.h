#pragma once

#include <QList>
#include <QMainWindow>
#include <typeinfo>

class MenuBarModel;

// Base of every window of the program. A window is built in two phases: construction, then
// open(), which runs Layout, CreateControls, the control open handlers and Event_Open, and shows
// the window. It counts as open from construction until its close has completed; Event_Close
// runs exactly once, whoever closes it.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    AppWindow();
    ~AppWindow() override;

    void open();

    // A window's own menu handlers, asked before the application's. Returns true when handled.
    virtual bool menuHandler(const QString& itemName);
    // Writes what the window keeps in a file, exactly as its close would, and leaves it open (the
    // session manager's request to save). Windows that keep nothing do nothing.
    virtual void saveNow() {}

    // Position of the window below its title bar (its menu bar included), in points.
    int Left() const { return geometry().x(); }
    int Top() const { return geometry().y(); }
    void setLeft(int left);
    void setTop(int top);
    // Height of the window's menu bar, 0 when it has none.
    int menuBarHeight() const;
    // The content area below the menu bar, where the controls sit.
    QWidget* content() const { return m_content; }

protected:
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void openControls() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}

    // Fixed content size; the window cannot be resized, minimised or zoomed.
    void setContentSize(int width, int height);
    void setMenuBarModel(MenuBarModel* model);

    void closeEvent(QCloseEvent* event) final;

private:
    void applyFixedSize();

    QWidget* m_content;
    int m_width = 0;
    int m_height = 0;
    bool m_closing = false;
    bool m_closed = false;
};

// The list of open windows, one per class.
namespace WindowRegistry {
void add(const std::type_info& type, AppWindow* window);
AppWindow* find(const std::type_info& type);
void remove(AppWindow* window);
// Open windows in the order of their creation.
QList<AppWindow*> all();
} // namespace WindowRegistry

// The open window of class W, or nullptr; never creates one.
template <class W> W* openWindow() { return static_cast<W*>(WindowRegistry::find(typeid(W))); }

// The open window of class W, created (and so opened and shown) when there is none.
template <class W> W* instance() {
    if (W* open = openWindow<W>())
        return open;
    W* window = new W;
    WindowRegistry::add(typeid(W), window);
    window->open();
    return window;
}
