/*
 * Turns a Firebird status vector into readable text for calls made through the client API.
 */
#include "FirebirdStatus.h"

namespace lark::store {

QString firebirdStatusText(const ISC_STATUS* status)
{
    QString text;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p)) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::fromLocal8Bit(buffer);
    }
    // Without any message, the error code itself is shown.
    return text.isEmpty() ? QStringLiteral("Firebird error %1").arg(status[1]) : text;
}

} // namespace lark::store
