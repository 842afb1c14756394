/*
 * Reads a stored message's file row back and writes it to disk, reads a stored subject, and
 * deletes both rows of a message in one transaction. Names coming from the archive pass through
 * baseNameOf and safeStoredFileName before they become paths, so no folder part of the stored name
 * reaches the file system. Export names are built from a pattern and shortened by grapheme until
 * their UTF-8 form fits 255 bytes. Files are written through writeFileAtomically, both when
 * fetching and when copying.
 */
#include "StoredMessages.h"

#include "ArchiveConnection.h"
#include "IndexChange.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBoundaryFinder>

namespace lark::store {

Result<StoredFile> readStoredFile(ArchiveConnection& connection, const MessageKey& key)
{
    if (!connection.isOpen()) {
        if (Status s = connection.open(); !s)
            return makeError(s.errorText(), kSelectError);
    }
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!q.prepare(kSelectFileSql))
        return makeError(sqlErrorText(q.lastError()), kSelectError);
    q.bindValue(QStringLiteral(":Message_ID"), key.id);
    q.bindValue(QStringLiteral(":Message_Date"), key.date);
    if (!q.exec())
        return makeError(sqlErrorText(q.lastError()), kSelectError);
    // A select that runs but finds no row is told apart from a failing select by its own code,
    // kNoStoredFile.
    if (!q.next())
        return makeError(QStringLiteral("no stored file for %1 %2").arg(key.id, formatMessageDate(key.date)),
                         kNoStoredFile);
    StoredFile f;
    f.fileName = q.value(0).toString();
    f.fileExt = q.value(1).toString();
    f.data = q.value(2).toByteArray();
    return f;
}

namespace {
// The part after the last separator of either system, blanks trimmed.
QString baseNameOf(const QString& path)
{
    // Without either separator both searches give -1, so mid(0) keeps the whole string; e.g.
    // "C:\\mail\\a.eml" gives "a.eml".
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1).trimmed();
}
} // namespace

QString safeStoredFileName(const QString& storedName, const QString& storedExt)
{
    QString name = baseNameOf(storedName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        QString ext = baseNameOf(storedExt);
        // Example: stored name ".." with extension "x/.eml" gives "MailDat.eml"; an extension
        // "eml" without a leading dot gives plain "MailDat".
        if (!ext.startsWith(QLatin1Char('.')) || ext == QLatin1String(".."))
            ext.clear();
        name = QStringLiteral("MailDat") + ext;
    }
    return name;
}

Result<FetchedFile> fetchStoredFile(ArchiveConnection& connection, const MessageKey& key, const QString& folder)
{
    Result<StoredFile> stored = readStoredFile(connection, key);
    if (!stored)
        return stored.error();
    FetchedFile out;
    out.fileName = stored->fileName;
    out.fileExt = stored->fileExt;
    QDir().mkpath(folder);
    out.path = QDir(folder).filePath(safeStoredFileName(stored->fileName, stored->fileExt));
    if (Status s = platform::writeFileAtomically(out.path, stored->data); !s)
        return makeError(QStringLiteral("%1: %2").arg(out.path, s.errorText()), kWriteError);
    return out;
}

Result<std::optional<QString>> storedSubject(ArchiveConnection& connection, const MessageKey& key)
{
    if (!connection.isOpen()) {
        if (Status s = connection.open(); !s)
            return s.error();
    }
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select Message_Subject from Message_IdxTbl where Message_ID = :Message_ID and "
                             "Message_Date = :Message_Date"));
    q.bindValue(QStringLiteral(":Message_ID"), key.id);
    q.bindValue(QStringLiteral(":Message_Date"), key.date);
    if (!q.exec())
        return makeError(sqlErrorText(q.lastError()));
    // No row is an empty optional rather than an error, so callers can tell a missing message from
    // a failed query.
    if (!q.next())
        return std::optional<QString>();
    return std::optional<QString>(q.value(0).toString());
}

Status deleteStoredMessage(ArchiveConnection& connection, const MessageKey& key)
{
    if (!connection.isOpen()) {
        if (Status s = connection.open(); !s)
            return s;
    }
    QSqlDatabase db = connection.database();
    IndexChange change(connection);
    if (!db.transaction()) {
        change.settle();
        return makeError(sqlErrorText(db.lastError()));
    }
    QString failure;
    // The file row is deleted before the index row; the first statement that fails stops the loop
    // and its error text is kept.
    for (const QString& sql : {kDeleteFileSql, kDeleteIndexSql}) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":Message_ID"), key.id);
        q.bindValue(QStringLiteral(":Message_Date"), key.date);
        if (!q.exec()) {
            failure = sqlErrorText(q.lastError());
            break;
        }
    }
    // The index change is told the removed key only after the commit succeeds; any failure rolls
    // back and settles without it.
    if (failure.isEmpty() && db.commit()) {
        change.removed({key});
        change.settle();
        return {};
    }
    if (failure.isEmpty())
        failure = sqlErrorText(db.lastError());
    db.rollback();
    change.settle();
    return makeError(failure);
}

namespace {

// The longest file name the file system takes, in bytes of its UTF-8 form.
constexpr qsizetype kMaxFileNameBytes = 255;

// The subject as a name can hold it: replacement characters (what was undecodable) and lone
// surrogates (half characters) carry nothing and are left out.
QString subjectForName(const QString& subject)
{
    QString out;
    out.reserve(subject.size());
    for (qsizetype i = 0; i < subject.size(); ++i) {
        const QChar c = subject.at(i);
        if (c.isHighSurrogate() && i + 1 < subject.size() && subject.at(i + 1).isLowSurrogate()) {
            out += c;
            out += subject.at(++i);
        } else if (!c.isSurrogate() && c != QChar::ReplacementCharacter) {
            out += c;
        }
    }
    return out;
}

QString buildExportName(const QString& pattern, const QString& subject, const QDateTime& date,
                        const QString& storedFileName)
{
    QString name = pattern;
    name.replace(QStringLiteral("[Subject]"), subject, Qt::CaseInsensitive);
    name.replace(QStringLiteral("[Date]"), date.toString(QStringLiteral("yyyyMMdd")), Qt::CaseInsensitive);
    // "[Date]" ends in "]", so it never matches inside "[DateTime]", which is replaced in its own
    // step afterwards.
    name.replace(QStringLiteral("[DateTime]"), date.toString(QStringLiteral("yyyyMMddHHmm")), Qt::CaseSensitive);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const qsizetype dot = storedFileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(storedFileName.lastIndexOf(QLatin1Char('/')), storedFileName.lastIndexOf(QLatin1Char('\\')));
    // The extension is taken only when the last dot lies after the last separator: "dir.v2/file"
    // adds nothing, while "a.tar.eml" adds ".eml".
    if (dot > sep)
        name += QString(storedFileName.mid(dot)).replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

} // namespace

QString exportFileName(const QString& pattern, const QString& subject, const QDateTime& date,
                       const QString& storedFileName)
{
    if (pattern.isEmpty())
        return QString(storedFileName).replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString whole = subjectForName(subject);
    QString name = buildExportName(pattern, whole, date, storedFileName);
    if (name.toUtf8().size() <= kMaxFileNameBytes)
        return name;
    // A long subject is shortened at the end, whole characters (grapheme clusters) at a time,
    // until the name fits the file system; a name that cannot be written helps nobody.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    graphemes.toEnd();
    // toPreviousBoundary gives -1 once no boundary is left, which ends the loop; at end 0 the
    // subject is empty, and if even that name is too long, that last attempt is returned.
    for (qsizetype end = graphemes.toPreviousBoundary(); end >= 0; end = graphemes.toPreviousBoundary()) {
        name = buildExportName(pattern, whole.left(end), date, storedFileName);
        if (name.toUtf8().size() <= kMaxFileNameBytes)
            break;
    }
    return name;
}

platform::FileFilter saveDialogFilter(const QString& extension)
{
    // Matched without regard to case, so ".EML" also gets the eml filter; every other extension,
    // empty included, gets the text filter.
    if (extension.compare(QLatin1String(".eml"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("emlファイル (*.eml)"), QStringLiteral("*.eml")};
    if (extension.compare(QLatin1String(".msg"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("msgファイル (*.msg)"), QStringLiteral("*.msg")};
    return {QStringLiteral("textファイル (*.txt)"), QStringLiteral("*.txt")};
}

Status copyFileReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return makeError(in.errorString());
    // The whole source is read into memory, and a read error is checked before anything is
    // written, so a partial read never reaches the target.
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return makeError(in.errorString());
    return platform::writeFileAtomically(target, data);
}

} // namespace lark::store
