#pragma once
// Writing a storage of an Outlook item file as a compound file of its own (GsfOutfileMSOle):
// an embedded message becomes a ".msg" file that the reader opens again.
#include "CompoundFile.h"
#include "platform/Result.h"

#include <QString>

namespace lark::intake::msg {

// Copies every stream and storage of source into a new compound file at path (replacing a
// file of that name). topLevelMessage: source is an embedded message; its property stream gets
// the header of a message file, and nameIds (the named-property map of the file it came from)
// is copied when source has none.
Status writeCompoundFile(const CompoundStorage& source, const QString& path, bool topLevelMessage,
                         const CompoundStorage* nameIds);

} // namespace lark::intake::msg
