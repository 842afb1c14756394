/*
 * Builds backup names from the chosen separator, identification text and footer date; the four
 * separator items sit in one table so caption, separator and item number stay in step.
 */
#include "BackupNaming.h"

#include <array>

namespace lark::backup {

namespace {
struct SeparatorItem {
    const char* caption;
    const char* separator;
};
const std::array<SeparatorItem, kSeparatorItems> kItems = {{
    {"アンダーバー", "_"},
    {"ハイフン", "-"},
    {"スペース", " "},
    {"無し", ""},
}};
} // namespace

QString separatorCaption(int item)
{
    return (item >= 0 && item < kSeparatorItems) ? QString::fromUtf8(kItems[item].caption) : QString();
}

QString separatorOf(int item)
{
    if (item < 0 || item >= kSeparatorItems)
        item = 0;
    return QString::fromLatin1(kItems[item].separator);
}

int itemOfSeparator(const QString& separator)
{
    for (int i = 0; i < kSeparatorItems; ++i)
        if (separator == QLatin1String(kItems[i].separator))
            return i;
    return 0;
}

QString footerDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// The header goes on first, so the footer's dot is searched in the marked name; e.g. "ID" with "_"
// and date text D turns "a.tar.gz" into "ID_a.tar_D.gz", and "README" into "ID_README_D".
QString targetName(const QString& fileName, const NamingOptions& options)
{
    const QString n = fileName.trimmed();
    QString t = n;
    if (options.header)
        t = options.idText.trimmed() + options.separator + n;
    if (options.footer) {
        const qsizetype dot = t.lastIndexOf(u'.');
        const QString base = dot < 0 ? t : t.left(dot);
        const QString ext = dot < 0 ? QString() : t.mid(dot);
        t = base + options.separator + footerDate(options.date) + ext;
    }
    return t;
}

bool alreadyMarked(const QString& fileName, const NamingOptions& options)
{
    const QString id = options.idText.trimmed();
    // A plain, case-sensitive prefix test on the trimmed name, without the separator.
    return options.header && !id.isEmpty() && fileName.trimmed().startsWith(id);
}

} // namespace lark::backup
