/*
 * Finds a message's date in local time. It uses the Date field first, then X-Apparently-To, then
 * the part of the topmost Received field after its last ";". Each text is parsed by the GMime
 * header date reader.
 */
#include "MessageDate.h"

#include "HeaderFields.h"
#include "gmime/GMimeHandles.h"

namespace lark::intake {

QDateTime rfc5322LocalTime(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return {};
    gm::ensureGMime();
    // The GDateTime comes from GMime's header date reader. Null means unreadable text, which gives
    // an invalid QDateTime.
    GDateTime* d = g_mime_utils_header_decode_date(bytes.constData());
    if (!d)
        return {};
    // Converts through Unix seconds into local time, then releases the GDateTime.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d), Qt::LocalTime);
    g_date_time_unref(d);
    return local;
}

QDateTime receivedDate(const QString& receivedValue)
{
    // For "from a by b; <date>", only the text after the last ";" is parsed. A value without ";"
    // gives an invalid date.
    const qsizetype semicolon = receivedValue.lastIndexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return {};
    return rfc5322LocalTime(receivedValue.mid(semicolon + 1));
}

QDateTime messageDate(const MimeMessage& msg)
{
    if (msg.date().isValid())
        return msg.date();
    if (msg.hasHeader(QStringLiteral("X-Apparently-To"))) {
        const QDateTime d = apparentlyToDate(msg.header(QStringLiteral("X-Apparently-To")));
        if (d.isValid())
            return d;
    }
    // header() gives the first field of the name: the topmost Received, the last hop's.
    return receivedDate(msg.header(QStringLiteral("Received")));
}

} // namespace lark::intake
