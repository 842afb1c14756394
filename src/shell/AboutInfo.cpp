/*
 * Builds the texts and the link that the version dialog shows. The build's version string becomes
 * a four-part version line, or an error naming the program file. Operating-system parts are joined
 * into a two-line text. The contact link is a mailto URL with its query filled in.
 */
#include "AboutInfo.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrlQuery>

namespace lark::shell {

Result<QString> versionLine(const QString& buildVersion, const QString& programFile)
{
    static const QRegularExpression kVersion(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch m = kVersion.match(buildVersion.trimmed());
    if (!m.hasMatch())
        return makeError(QStringLiteral("Can't get file version information for ") + programFile);
    int n[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        n[i] = m.captured(i + 1).toInt();
    return QString::asprintf("バージョン: %d.%d.%d.%d", n[0], n[1], n[2], n[3]);
}

QString systemVersionText(const QString& product, const QString& build, const QString& servicePack,
                          const QString& servicePackBuild)
{
    const QString crlf = QStringLiteral("\r\n");
    if (!servicePack.isEmpty() && !servicePackBuild.isEmpty())
        return product + QStringLiteral(" / ") + servicePack + crlf + QStringLiteral("Build ") + build + u'-' +
               servicePackBuild;
    // A service-pack build without a service pack is ignored here and falls to the last form.
    if (!servicePack.isEmpty())
        return product + QStringLiteral(" / ") + servicePack + crlf + QStringLiteral("Build ") + build;
    return product + crlf + QStringLiteral("Build ") + build;
}

QString systemVersionText()
{
    // Only the product and the kernel version are passed, so the service-pack parts default to
    // empty and the result is always "<product>\r\nBuild <kernel version>".
    return systemVersionText(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
}

QUrl contactMailUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(kContactAddress);
    // QUrlQuery percent-encodes the subject and body when the URL is serialised, so the Japanese
    // text survives in the link.
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), QStringLiteral("問合せ(Larksp)"));
    q.addQueryItem(QStringLiteral("body"), QStringLiteral("プログラムの不具合、要望など"));
    url.setQuery(q);
    return url;
}

} // namespace lark::shell
