#pragma once
// What the version dialog shows: the version line from the build's version, the operating
// system text, the maker's links.
#include "platform/Result.h"

#include <QString>
#include <QUrl>

namespace lark::shell {

inline const QString kProductName = QStringLiteral("Larkspur");
inline const QString kMakerName = QStringLiteral("Brennick");
// The maker's home page and contact address (addresses of the project's own, in a reserved
// example domain until the project has a public one).
inline const QString kHomePageUrl = QStringLiteral("https://larkspur.example.org/");
inline const QString kContactAddress = QStringLiteral("larkspur@example.org");

// The build's version ("1.2.3.4", as the CMake project version) as "バージョン: %d.%d.%d.%d";
// missing parts count as 0. Without a version the error "Can't get file version information for
// <programFile>".
Result<QString> versionLine(const QString& buildVersion, const QString& programFile);

// The operating-system text in two lines: "<product> / <service pack>\r\nBuild <build>-<sp build>",
// "<product> / <service pack>\r\nBuild <build>" or "<product>\r\nBuild <build>", as the parts are present.
QString systemVersionText(const QString& product, const QString& build, const QString& servicePack = {},
                          const QString& servicePackBuild = {});
// The same for the running system (QSysInfo: product name, kernel version).
QString systemVersionText();

// The contact link: a mail to the maker with the subject and body filled in.
QUrl contactMailUrl();

} // namespace lark::shell
