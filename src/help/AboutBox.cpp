/*
 * Builds the About window from two buttons and four labels at fixed coordinates. Layout sets the
 * content size, and CreateControls builds the widgets with their fonts and colours. openControls
 * runs Label4_Open, which replaces the version text with the App's LongVersion. The two buttons
 * pass a mailto link and the site address from Settings to the desktop's default handlers.
 */
#include "help/AboutBox.h"

#include "core/App.h"
#include "core/Settings.h"
#include "platform/Widgets.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

AboutBox* AboutBoxInstance() { return instance<AboutBox>(); }

AboutBox::AboutBox() { setWindowTitle(QStringLiteral("About...")); }

void AboutBox::Layout() { setContentSize(264, 258); }

QString AboutBox::creditsText() { return QStringLiteral("Developed by\rMartin Hale\r\rSr. Beta Tester\rAnna Ruiz"); }

namespace {
// Each button is set neither default nor auto-default, so Return in this window presses none of
// them.
QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    Widgets::setBold(b);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    l->setAlignment(align);
    // The text colour is set to black in the label's own palette, so the theme's text colour does
    // not apply to these labels.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(palette);
    return l;
}

// Arial at a size in the same units as the window's geometry, bold.
QFont arialBold(int size) {
    QFont font(QStringLiteral("Arial"));
    // The sizes used are 30 for the name in its 45-high label and 12 for the version caption and
    // value in their 20-high labels.
    font.setPixelSize(size);
    font.setBold(true);
    return font;
}
} // namespace

void AboutBox::CreateControls() {
    QWidget* parent = content();
    m_email = button(parent, "PushButton1", QStringLiteral("Email Author"), {72, 180, 120, 21});
    connect(m_email, &QPushButton::clicked, this, &AboutBox::PushButton1_Action);
    m_web = button(parent, "PushButton2", QStringLiteral("Visit Web Site"), {72, 217, 120, 21});
    connect(m_web, &QPushButton::clicked, this, &AboutBox::PushButton2_Action);

    // A label breaks lines at LF only; the credits keep their CR form as data.
    QString credits = creditsText();
    credits.replace(u'\r', u'\n');
    m_credits = label(parent, "Label2", credits, {80, 86, 104, 87}, Qt::AlignHCenter | Qt::AlignTop);
    // Wrapping lets a credit line wider than the 104-wide label continue on the next line instead
    // of being cut off.
    m_credits->setWordWrap(true);

    m_name = label(parent, "Label1", QStringLiteral("Domivo"), {20, 20, 224, 45}, Qt::AlignHCenter | Qt::AlignTop);
    m_name->setFont(arialBold(30));
    m_versionCaption =
        label(parent, "Label3", QStringLiteral("Version:"), {72, 60, 56, 20}, Qt::AlignLeft | Qt::AlignTop);
    m_versionCaption->setFont(arialBold(12));
    // Label4_Open overwrites this text with the App's LongVersion when the controls are opened.
    m_version =
        label(parent, "Label4", QStringLiteral("1.0.0 Intel"), {131, 60, 61, 20}, Qt::AlignRight | Qt::AlignTop);
    m_version->setFont(arialBold(12));

    // Tab moves from the mail button to the web button; the labels take no focus.
    setTabOrder(m_email, m_web);
}

void AboutBox::openControls() { Label4_Open(); }

void AboutBox::Label4_Open() { m_version->setText(AppInstance()->LongVersion()); }

void AboutBox::PushButton1_Action() {
    // The contact address from Settings is put after the mailto: scheme, so the system's mail
    // program opens a message addressed to it.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + Settings::ContactMailAddress));
}

void AboutBox::PushButton2_Action() { QDesktopServices::openUrl(QUrl(Settings::WebSiteAddress)); }
