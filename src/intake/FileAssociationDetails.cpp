/*
 * Maps file extensions to a type name and an icon for the attachment lists, using Qt's MIME
 * database and the desktop icon theme. AddExtension collects extensions upper-cased.
 * GetFileIconsAndDescriptions then builds one description and one pixmap per collected extension,
 * in the same order, and looks each distinct extension up only once per object. When the database
 * knows no type or the theme has no icon, a generated name and a painted page icon are used
 * instead. A one-time fallback-theme setup runs before any theme lookup.
 */
#include "FileAssociationDetails.h"

#include <QDir>
#include <QFont>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace lark::intake {

namespace {

// Theme icons need a theme: the desktop's platform theme names one; without it (offscreen,
// bare X servers) Adwaita, which setup installs, is used.
void ensureIconTheme()
{
    static const bool done = [] {
        // An empty fallback or the bare hicolor theme would leave theme lookups empty, so Adwaita
        // replaces it; any other fallback theme is kept.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

// The program's own icon when the theme has none: a page with the extension written on it.
QIcon drawnIcon(const QString& extension)
{
    QIcon icon;
    // One pixmap per size the lists use (the same 24, 32 and 48 px as iconSizeForDpi), so the icon
    // can hand back an exact size without scaling.
    for (int size : {24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // m is one eighth of the side, e.g. 4 px at 32 px: the page is inset by m left and right,
        // and its upper-right corner is cut diagonally from size - 2.5m across to 2.5m down.
        const qreal m = size / 8.0;
        QPainterPath page;
        page.moveTo(m, 0.5);
        page.lineTo(size - 2.5 * m, 0.5);
        page.lineTo(size - m, 2.5 * m);
        page.lineTo(size - m, size - 0.5);
        page.lineTo(m, size - 0.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(QColor(0xfa, 0xfa, 0xfa));
        p.drawPath(page);
        // Up to four characters after the dot: ".docx" gives "DOCX", ".dat" gives "DAT", and an
        // empty extension gets no label.
        const QString label = extension.mid(1, 4).toUpper();
        if (!label.isEmpty()) {
            QFont f;
            f.setPixelSize(qMax(6, size / 4));
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(0x30, 0x50, 0x90));
            p.drawText(QRectF(0, size / 2.0 - size / 6.0, size, size / 3.0), Qt::AlignCenter, label);
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// "dat" and ".dat" name the same type.
QString withDot(const QString& extension)
{
    return (extension.isEmpty() || extension.startsWith(QLatin1Char('.'))) ? extension
                                                                            : QLatin1Char('.') + extension;
}

QMimeType mimeTypeFor(const QString& extension)
{
    static QMimeDatabase db;
    // The extension is lower-cased and prefixed with "*", e.g. ".PDF" becomes "*.pdf", and matched
    // by name extension only, never by file content.
    return db.mimeTypeForFile(QStringLiteral("*") + extension.toLower(), QMimeDatabase::MatchExtension);
}

} // namespace

QString extensionOf(const QString& fileName)
{
    // Only the last path component counts, split at both slash kinds: "a/b\c.txt" gives "c.txt".
    const QString name = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or a dot only at position 0 (".profile"), means no extension; "archive.tar.gz"
    // yields ".gz" from the last dot.
    if (dot <= 0)
        return {};
    return name.mid(dot);
}

TFileAssociationDetails::TFileAssociationDetails(int dpi) : m_iconSize(iconSizeForDpi(dpi))
{
    ensureIconTheme();
}

int TFileAssociationDetails::iconSizeForDpi(int dpi)
{
    // E.g. 96 dpi gives 24 px, 144 gives 32 and 192 gives 48.
    if (dpi <= 120)
        return 24;
    if (dpi <= 191)
        return 32;
    return 48;
}

void TFileAssociationDetails::AddExtension(const QString& extension)
{
    const QString e = extension.toUpper();
    // A blank extension is dropped rather than stored, so callers that need one image per list
    // entry pass ".dat" instead of nothing to keep entries and images aligned.
    if (!e.trimmed().isEmpty())
        FExtensions.append(e);
}

void TFileAssociationDetails::AddFile(const QString& fileName)
{
    AddExtension(extensionOf(fileName));
}

QString TFileAssociationDetails::typeName(const QString& ext)
{
    const QString extension = withDot(ext);
    const QMimeType t = mimeTypeFor(extension);
    QString comment = t.isValid() ? t.comment() : QString();
    // An unknown extension yields the default type (application/octet-stream); it gets a name
    // built from the extension instead of that type's generic comment.
    if (comment.isEmpty() || t.isDefault())
        comment = extension.isEmpty() ? QStringLiteral("ファイル")
                                      : QStringLiteral("%1 ファイル").arg(extension.mid(1).toUpper());
    return comment;
}

QIcon TFileAssociationDetails::iconFor(const QString& ext)
{
    const QString extension = withDot(ext);
    ensureIconTheme();
    const QMimeType t = mimeTypeFor(extension);
    // The specific icon is tried first, then the generic one of its type family; the code falls
    // through when the theme has neither.
    if (t.isValid() && !t.isDefault()) {
        QIcon icon = QIcon::fromTheme(t.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(t.genericIconName());
        if (!icon.isNull())
            return icon;
    }
    QIcon generic = QIcon::fromTheme(QStringLiteral("application-octet-stream"));
    // The generic binary icon is used only for an empty extension; a named extension without a
    // theme icon gets the painted page with its extension on it.
    if (!generic.isNull() && extension.isEmpty())
        return generic;
    return drawnIcon(extension);
}

void TFileAssociationDetails::GetFileIconsAndDescriptions()
{
    FImages.clear();
    FDescriptions.clear();
    FImages.reserve(FExtensions.size());
    FDescriptions.reserve(FExtensions.size());
    for (const QString& ext : FExtensions) {
        // The cache is keyed by the stored, upper-cased extension and kept for the object's life,
        // so a list of thousands of ".PDF" entries looks the type up once.
        auto it = m_lookedUp.constFind(ext);
        if (it == m_lookedUp.constEnd()) {
            QPixmap pm = iconFor(ext).pixmap(m_iconSize, m_iconSize);
            // The pixmap is forced to the exact square size, so every list row gets the same icon
            // size.
            if (pm.width() != m_iconSize || pm.height() != m_iconSize)
                pm = pm.scaled(m_iconSize, m_iconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            it = m_lookedUp.insert(ext, {typeName(ext), pm});
        }
        FDescriptions.append(it->description);
        FImages.append(it->image);
    }
    // Bumped on every rebuild, even when nothing changed, so a view comparing revisions redraws
    // after each call.
    ++m_revision;
}

bool hasEncryptedExtension(const QString& fileName)
{
    // Lower-cased, so "X.GPG" matches; "key.asc.txt" does not, since only the last extension
    // counts.
    const QString ext = extensionOf(fileName).toLower();
    return ext == QLatin1String(".asc") || ext == QLatin1String(".gpg") || ext == QLatin1String(".pgp");
}

} // namespace lark::intake
