/*
 * Pure string rules that pick the bracketed part of a header value and map an Exchange receiver
 * address to an account address.
 */
#include "MsgHeaderRules.h"

namespace lark::intake::msg {

namespace {

bool enclosedInQuotes(const QString& s)
{
    return s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'));
}

} // namespace

QString bracketedName(const QString& value)
{
    qsizetype p = value.indexOf(QLatin1Char('<'));
    qsizetype q = value.indexOf(QLatin1Char('>'));
    if (p < 0) {
        p = value.indexOf(QChar(0xFF1C));
        q = value.indexOf(QChar(0xFF1E));
    }
    if (p >= 0 && p < q)
        return value.mid(p + 1, q - p - 1);
    if (enclosedInQuotes(value))
        return value.mid(1, value.size() - 2);
    return value;
}

QString receiverAddressForItem(const QString& address, const QString& receiverName, const QStringList& accounts)
{
    if (!address.contains(QLatin1String("/O=FIRST"), Qt::CaseInsensitive)
        && !address.contains(QLatin1String("/OU=EXCHANGE"), Qt::CaseInsensitive))
        return address;
    if (receiverName.isEmpty())
        return {};
    QString n = receiverName;
    // Both ASCII and ideographic spaces are removed before matching.
    n.remove(QLatin1Char(' '));
    n.remove(QChar(0x3000));
    for (const QString& value : accounts) {
        if (!value.contains(n, Qt::CaseInsensitive) || !value.contains(QLatin1String("Outlook"), Qt::CaseInsensitive))
            continue;
        const qsizetype p = value.indexOf(QLatin1Char('<'));
        const qsizetype q = value.indexOf(QLatin1Char('>'));
        // The first matching account decides even when it has no brackets, in which case the
        // result is empty.
        return (p >= 0 && p < q) ? value.mid(p + 1, q - p - 1) : QString();
    }
    return {};
}

} // namespace lark::intake::msg
