/*
 * Keeps one list of open windows keyed by their class, and runs each window's build and close
 * sequence. instance() registers a window before open(); closeEvent unregisters it after
 * Event_Close, and the destructor unregisters it again for a window deleted without a close. The
 * fixed window size is the content size plus the menu bar's height.
 */
#include "platform/AppWindow.h"

#include "platform/Menus.h"
#include "platform/TextFit.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <algorithm>
#include <typeindex>
#include <utility>
#include <vector>

namespace {
// Entries keep the order they were added in; find returns the first entry of the asked type.
std::vector<std::pair<std::type_index, AppWindow*>> openWindows;
}

namespace WindowRegistry {
void add(const std::type_info& type, AppWindow* window) { openWindows.emplace_back(std::type_index(type), window); }

AppWindow* find(const std::type_info& type) {
    for (const auto& [key, window] : openWindows)
        if (key == std::type_index(type))
            return window;
    return nullptr;
}

void remove(AppWindow* window) {
    // Matches by pointer, so removing a window twice, or one never added, changes nothing.
    std::erase_if(openWindows, [window](const auto& entry) { return entry.second == window; });
}

QList<AppWindow*> all() {
    QList<AppWindow*> out;
    for (const auto& entry : openWindows)
        out << entry.second;
    return out;
}
} // namespace WindowRegistry

AppWindow::AppWindow() : m_content(new QWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setCentralWidget(m_content);
    setWindowTitle(QStringLiteral("Untitled"));
}

AppWindow::~AppWindow() { WindowRegistry::remove(this); }

void AppWindow::open() {
    Layout();
    CreateControls();
    openControls();
    Event_Open();
    // A window closed during Event_Open is never shown.
    if (m_closed)
        return;
    show();
    // After the window is on its way to the screen; still before its first paint.
    Widgets::fitTexts(m_content);
}

bool AppWindow::menuHandler(const QString&) { return false; }

void AppWindow::setLeft(int left) {
    QRect g = geometry();
    g.moveLeft(left);
    setGeometry(g);
}

void AppWindow::setTop(int top) {
    QRect g = geometry();
    g.moveTop(top);
    setGeometry(g);
}

int AppWindow::menuBarHeight() const {
    QWidget* bar = menuWidget();
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

void AppWindow::setContentSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_content->setFixedSize(width, height);
    applyFixedSize();
}

void AppWindow::setMenuBarModel(MenuBarModel* model) {
    setMenuBar(model->createBar(this));
    applyFixedSize();
}

void AppWindow::applyFixedSize() {
    if (m_width > 0)
        setFixedSize(m_width, m_height + menuBarHeight());
}

void AppWindow::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        // A second close while the first is still running (quitting from a close handler).
        event->ignore();
        return;
    }
    // Already closed: the event is accepted without running Event_Close again.
    if (m_closed) {
        event->accept();
        return;
    }
    m_closing = true;
    Event_Close();
    m_closing = false;
    m_closed = true;
    // Unregistered only after Event_Close, so openWindow still finds this window while its handler
    // runs.
    WindowRegistry::remove(this);
    event->accept();
}
