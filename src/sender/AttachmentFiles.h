#pragma once
// The files to attach to the outgoing message, in the three structures the window keeps in
// step: the parts of the outgoing message (name and content type, in the order added), the
// hidden name-path list (newest first) and the rows of the attachment view (one per part:
// name, content type, full path). Each part keeps its own path, so files of the same name
// from different folders stay apart.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace lark::sender {

struct AttachmentFile {
    QString fileName;    // the name without folder (caption)
    QString contentType; // from the file name's extension
    QString path;        // full path
};

class AttachmentFiles : public QObject {
    Q_OBJECT
public:
    explicit AttachmentFiles(QObject* parent = nullptr) : QObject(parent) {}

    // Adds one file: its name-path line at the top of the hidden list, a part at the end.
    void add(const QString& path);
    // Removes the rows (indexes into files()) with their parts and their name-path lines.
    void removeRows(QList<int> rows);
    void clear();

    const QList<AttachmentFile>& files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    // The full paths in part order: what the senders attach.
    QStringList paths() const;
    // The hidden list ListBox1: "\"name\",\"path\"" lines, newest first.
    const QStringList& nameList() const { return m_nameList; }

    // The content type the outgoing message gives a file of that name.
    static QString contentTypeFor(const QString& fileName);
    static QString nameLine(const QString& fileName, const QString& path);

signals:
    void changed();

private:
    QList<AttachmentFile> m_files;
    QStringList m_nameList;
};

} // namespace lark::sender
