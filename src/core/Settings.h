#pragma once

#include <QString>

// Values of this build that are not the user's to change.
namespace Settings {
// XOR-ed into every byte of the sheet data files; files written with one value are readable only with it.
inline constexpr unsigned char ScrambleByte = 0xA7;
// The maker's web site and contact address.
inline const QString WebSiteAddress = QStringLiteral("http://www.domivo.com");
inline const QString ContactMailAddress = QStringLiteral("support@domivo.com");
// The password file's name in the preferences folder.
inline const QString PasswordFileName = QStringLiteral(".CRKYQRYNSH.txt");
inline const QString PrefsFileName = QStringLiteral("domivo.txt");
} // namespace Settings
