#pragma once
// DecryptTnefA1: writes the TNEF attachments of the first list into the working folder, unpacks
// each into "2nd" with the TNEF decoder and lists what was unpacked in ListView2, each file once.
#include "MessageDisplay.h"
#include "platform/Result.h"
#include "shell/AppContext.h"

#include <QStringList>

#include <memory>

namespace lark::intake {

class TnefExtraction {
public:
    TnefExtraction(shell::AppContext& ctx, MessageDisplay& display) : m_ctx(ctx), m_display(display) {}

    // The action. A decoder error ends it and is returned with the decoder's text (the caller
    // shows it); entries listed before the error stay.
    //
    // The reader runs it once for every TNEF attachment, each time with one more entry in the
    // first list. When the first list has grown by entries since the last run (same message,
    // same second list), only the new entries are unpacked and their files appended: every
    // TNEF part is unpacked exactly once. Otherwise (another message, or a run with nothing new)
    // "2nd" is emptied and every entry unpacked again.
    Status DecryptTnefA1();

    // Whether a first-level entry is unpacked: its part is of type application/ms-tnef, or it is
    // named winmail.dat.
    bool isTnefEntry(const QString& caption) const;

    // Whether the second list's icons and type names are looked up (not when nothing shows it).
    bool listIcons = true;
    // At most this many files are unpacked from one message (all its TNEF parts together).
    int maxFilesPerMessage = 10000;
    // How many TNEF files the decoder has opened (each unpacking of an entry counts one).
    int extractionCount() const { return m_extractions; }

    // Notes for status panel 2 about the last runs (the file limit reached, renames that
    // failed); taken, so each is shown once.
    QStringList takeNotes();

private:
    // Unpacks one entry and appends its files to the second list; false (with the error) ends
    // the action.
    Status unpackEntry(const ListEntry& entry);
    void startOver();

    shell::AppContext& m_ctx;
    MessageDisplay& m_display;
    // The run's memory: the message and first-list entries unpacked so far, what the second
    // list held after the last run, files unpacked for the message.
    std::weak_ptr<MimeMessage> m_message;
    QList<ListEntry> m_done;
    int m_listed = 0;
    int m_files = 0;
    int m_extractions = 0;
    bool m_limitNoted = false;
    QStringList m_notes;
};

} // namespace lark::intake
