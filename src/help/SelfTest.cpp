#include "help/SelfTest.h"

#include "core/App.h"
#include "help/UpdateWindow.h"
#include "platform/Widgets.h"

#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

selfTest* SelfTestInstance() { return instance<selfTest>(); }

selfTest::selfTest() { setWindowTitle(QStringLiteral("Self Test")); }

void selfTest::Layout() { setContentSize(212, 102); }

void selfTest::CreateControls() {
    QWidget* parent = content();
    m_label1 = Widgets::boldLabel(parent, "Label1", QStringLiteral("Version:"), {43, 20, 61, 20}, Qt::AlignLeft);
    m_label2 = Widgets::boldLabel(parent, "Label2", QStringLiteral("1.0.0 Intel"), {100, 20, 71, 20}, Qt::AlignRight);
    m_button = new QPushButton(QStringLiteral("Check for Updates"), parent);
    m_button->setObjectName(QStringLiteral("PushButton1"));
    m_button->setGeometry(28, 61, 157, 21);
    Widgets::setBold(m_button);
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &selfTest::PushButton1_Action);
    // A main window has no default-button handling of its own: Return and Enter press it here.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_button, &QPushButton::click);
}

void selfTest::openControls() { Label2_Open(); }

void selfTest::Label2_Open() { m_label2->setText(AppInstance()->LongVersion()); }

void selfTest::PushButton1_Action() {
    // An Update window already open keeps its one request; a new check needs a new window.
    updateWindow* update = UpdateWindowInstance();
    update->show();
    update->raise();
    update->activateWindow();
    SelfTestInstance()->close();
}
