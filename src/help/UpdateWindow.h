#pragma once

#include "platform/AppWindow.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QUrl;

// Fetches the version descriptor from the maker's web site with one request, made when the
// window opens, and tells the user whether the running version is current or offers the other
// version as an upgrade. A new check needs a new window.
class updateWindow : public AppWindow {
    Q_OBJECT
public:
    updateWindow();

    QLabel* Label1() const { return m_label; }
    QProgressBar* ProgressBar1() const { return m_progress; }
    QNetworkAccessManager* hp() const { return m_hp; }
    QPushButton* PushButton1() const { return m_button; }

    // An answer of the web server with a status below 400; only the content is used. One that
    // names no version counts as a failed request.
    void hp_PageReceived(const QUrl& url, int httpStatus, const QList<QNetworkReply::RawHeaderPair>& headers,
                         const QString& content);
    // No usable answer: the request failed with this code, or the server answered with this HTTP
    // status of 400 or more.
    void hp_Error(int code);
    void PushButton1_Action();

    static QString startTag(const QString& name);
    static QString endTag(const QString& name);
    static QString returnValue(const QString& content, const QString& name);
    // Shows the upgrade dialog and carries out the user's choice.
    void askUpgrade(const QString& version, const QString& description, const QString& downloadAddress, bool free);

    // The page on the maker's web site that the upgrade dialog's OK opens.
    static QString downloadAddress();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    void hp_ReadyRead();
    void hp_Finished();
    void takeAvailable();
    void refuseOversized();
    void stopRequest();

    QLabel* m_label = nullptr;
    QProgressBar* m_progress = nullptr;
    QNetworkAccessManager* m_hp = nullptr;
    QPushButton* m_button = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
};

updateWindow* UpdateWindowInstance();
