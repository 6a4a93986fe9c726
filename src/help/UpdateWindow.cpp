#include "help/UpdateWindow.h"

#include "control/CP.h"
#include "core/App.h"
#include "core/Settings.h"
#include "help/SelfTest.h"
#include "help/UpdateDescriptor.h"
#include "platform/Convert.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <utility>

updateWindow* UpdateWindowInstance() { return instance<updateWindow>(); }

updateWindow::updateWindow() { setWindowTitle(QStringLiteral("Update")); }

void updateWindow::Layout() {
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setContentSize(300, 120);
}

void updateWindow::CreateControls() {
    QWidget* parent = content();
    m_label = new QLabel(QStringLiteral("Checking for update..."), parent);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setGeometry(20, 19, 266, 20);
    // Arial 12 in the same units as the window's geometry, as in the About box.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(12);
    m_label->setFont(arial);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_progress = new QProgressBar(parent);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setGeometry(20, 46, 260, 12);
    m_progress->setMaximum(100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    m_hp = new QNetworkAccessManager(this);
    m_hp->setObjectName(QStringLiteral("hp"));
    m_hp->setProxy(QNetworkProxy::NoProxy);
    // Only the site itself answers: a redirect to another scheme, host or port is refused.
    m_hp->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);

    m_button = new QPushButton(QStringLiteral("Cancel"), parent);
    m_button->setObjectName(QStringLiteral("PushButton1"));
    m_button->setGeometry(208, 80, 72, 20);
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &updateWindow::PushButton1_Action);
    // Default and cancel button at once: Return, Enter and Escape all press it.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, m_button, &QPushButton::click);
}

void updateWindow::Event_Open() {
    m_progress->setMaximum(0);
    m_reply = m_hp->get(QNetworkRequest(QUrl(Settings::WebSiteAddress + UpdateDescriptor::Path)));
    // The client holds at most one buffer ahead; hp_ReadyRead takes it in and stops at the cap,
    // so an endless or huge answer is never downloaded.
    m_reply->setReadBufferSize(UpdateDescriptor::ReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &updateWindow::hp_ReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &updateWindow::hp_Finished);
}

void updateWindow::Event_Close() { stopRequest(); }

// The request belongs to the window: whatever arrives after the window has closed goes unheard.
void updateWindow::stopRequest() {
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void updateWindow::hp_ReadyRead() {
    takeAvailable();
    if (m_body.size() > UpdateDescriptor::MaxSize)
        refuseOversized();
}

// Moves what the client holds into the body, never more than one byte beyond the cap.
void updateWindow::takeAvailable() {
    if (m_reply && !m_tooLarge)
        m_body += m_reply->read(UpdateDescriptor::MaxSize + 1 - m_body.size());
}

// Stops reading at once; the answer is reported as a failed request (see hp_Finished).
void updateWindow::refuseOversized() {
    if (!m_reply || m_tooLarge)
        return;
    m_tooLarge = true;
    m_body.clear();
    m_reply->abort();
}

void updateWindow::hp_Finished() {
    if (!m_reply)
        return;
    takeAvailable();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QByteArray body = std::exchange(m_body, QByteArray());
    // A status of 400 or more says that the site has no descriptor to give, whatever its page
    // holds: the status is the code shown, since it names the fault more plainly than the error
    // Qt makes of it.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        hp_Error(status);
        return;
    }
    if (m_tooLarge || body.size() > UpdateDescriptor::MaxSize) {
        hp_Error(int(QNetworkReply::UnknownContentError));
        return;
    }
    if (reply->error() != QNetworkReply::NoError)
        hp_Error(int(reply->error()));
    else
        hp_PageReceived(reply->url(), status, reply->rawHeaderPairs(), QString::fromUtf8(body));
}

void updateWindow::hp_PageReceived(const QUrl&, int, const QList<QNetworkReply::RawHeaderPair>&,
                                   const QString& content) {
    const QString version = returnValue(content, QStringLiteral("CurrentVersion"));
    // An empty answer, or a page that names no version (a login page of the network in between,
    // whatever the site serves in the descriptor's place), tells nothing: the user asked, so the
    // check fails as one that got an unreadable answer, rather than offer a version nobody named.
    if (!UpdateDescriptor::statesVersion(version)) {
        hp_Error(int(QNetworkReply::UnknownContentError));
        return;
    }
    const QString description = returnValue(content, QStringLiteral("Description"));
    const bool free = UpdateDescriptor::isFree(returnValue(content, QStringLiteral("Free")));
    m_progress->hide();
    const App* app = AppInstance();
    if (UpdateDescriptor::isCurrent(version, app->MajorVersion(), app->MinorVersion(), app->BugVersion())) {
        m_label->setText(QStringLiteral("This version is current."));
        // Drawn now, so that the new text shows behind the message box.
        m_label->repaint();
        MsgBox::message(QStringLiteral("You are using the current version. No update is available."));
        UpdateWindowInstance()->close();
        if (selfTest* test = openWindow<selfTest>())
            test->close();
        return;
    }
    askUpgrade(version, description, downloadAddress(), free);
}

void updateWindow::askUpgrade(const QString& version, const QString& description, const QString& downloadAddress,
                              bool free) {
    MsgBox::Dialog dialog;
    dialog.title = QStringLiteral("New version available!");
    dialog.message = QStringLiteral("Version ") + version + QStringLiteral(" is now available. ") +
                     QStringLiteral("(You are using version ") + AppInstance()->ShortVersion() + QStringLiteral(".) ");
    if (free)
        dialog.message += QStringLiteral("This is a free upgrade. ") +
                          QStringLiteral("Would you like to automatically download ") +
                          QStringLiteral("this update (using your web browser)?");
    else
        dialog.message += QStringLiteral("This is a paid upgrade. ") +
                          QStringLiteral("Would you like to automatically download ") +
                          QStringLiteral("the trial version (using your web browser)?");
    dialog.explanation = description;
    dialog.alternateCaption = QStringLiteral("Go to Website");
    dialog.alternateVisible = true;
    dialog.cancelVisible = true;
    dialog.icon = MsgBox::Icon::Question;
    switch (MsgBox::showDialog(dialog)) {
    case MsgBox::Button::Action:
        QDesktopServices::openUrl(QUrl(downloadAddress));
        UpdateWindowInstance()->close();
        break;
    case MsgBox::Button::Alternate:
        QDesktopServices::openUrl(QUrl(Settings::WebSiteAddress));
        break;
    case MsgBox::Button::Cancel:
    case MsgBox::Button::Ok:
        UpdateWindowInstance()->close();
        break;
    }
}

void updateWindow::hp_Error(int code) {
    QApplication::beep();
    MsgBox::message(QStringLiteral("There was a communication error ") +
                    QStringLiteral("with the website. Please try ") + QStringLiteral("again later. (Code: ") +
                    Convert::Str(code) + QStringLiteral(")"));
    UpdateWindowInstance()->close();
    if (selfTest* test = openWindow<selfTest>())
        test->close();
    CP* cp = CPInstance();
    cp->show();
    cp->raise();
    cp->activateWindow();
}

void updateWindow::PushButton1_Action() { close(); }

QString updateWindow::startTag(const QString& name) { return UpdateDescriptor::startTag(name); }

QString updateWindow::endTag(const QString& name) { return UpdateDescriptor::endTag(name); }

QString updateWindow::returnValue(const QString& content, const QString& name) {
    return UpdateDescriptor::returnValue(content, name);
}

QString updateWindow::downloadAddress() { return Settings::WebSiteAddress + QStringLiteral("/download"); }
