#pragma once
// Read access to an OLE2 compound file (the container of an Outlook item) over libgsf: one
// storage with its child storages and streams. Streams are read whole, and only when their
// declared size fits in the container (a compound file stores its streams uncompressed), so a
// damaged directory cannot make the reader allocate more than the file holds.
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

typedef struct _GsfInfile GsfInfile;

namespace lark::intake::msg {

class CompoundStorage {
public:
    // Opens a file or bytes held in memory; an error when the data is no compound file.
    static Result<CompoundStorage> openFile(const QString& path);
    static Result<CompoundStorage> openBytes(const QByteArray& data);

    // Names of the children (storages and streams) in directory order.
    QStringList childNames() const;
    // A child storage; nullopt when it is missing or a stream.
    std::optional<CompoundStorage> storage(const QString& name) const;
    // The content of a child stream; nullopt when it is missing, a storage or larger than the
    // container.
    std::optional<QByteArray> stream(const QString& name) const;
    bool isStorage(const QString& name) const;

    // Size of the whole container in bytes.
    qint64 containerSize() const { return m_containerSize; }

private:
    CompoundStorage() = default;
    static Result<CompoundStorage> fromInput(void* input, qint64 size, std::shared_ptr<const QByteArray> data);
    std::shared_ptr<GsfInfile> m_infile;
    std::shared_ptr<const QByteArray> m_data; // keeps memory input alive
    qint64 m_containerSize = 0;
};

} // namespace lark::intake::msg
