#pragma once

#include <QString>

// Values of this build that are not the user's to change.
namespace Settings {
// XOR-ed into every byte of the sheet data files; files written with one value are readable only with it.
inline constexpr unsigned char ScrambleByte = 0xA7;
// The maker's web site: scheme and host, no trailing slash. Not const only so that tests can
// point it at a local server.
inline QString WebSiteAddress = QStringLiteral("https://www.domivo.com");
// The maker's contact address.
inline const QString ContactMailAddress = QStringLiteral("support@domivo.com");
// The password file's name in the preferences folder.
inline const QString PasswordFileName = QStringLiteral(".CRKYQRYNSH.txt");
inline const QString PrefsFileName = QStringLiteral("domivo.txt");
// Held in the preferences folder while a copy of the program runs.
inline const QString LockFileName = QStringLiteral("domivo.lock");
} // namespace Settings
