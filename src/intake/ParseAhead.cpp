#include "ParseAhead.h"

#include "platform/ReadAhead.h"

#include <QFileInfo>

#include <algorithm>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lark::intake {

namespace {
// How far the thread reads ahead: files, and bytes held (a huge file still goes alone).
constexpr size_t kAheadFiles = 32;
constexpr qsizetype kAheadBytes = 64 * 1024 * 1024;
// How many files beyond the one it reads the system is asked to bring into its cache.
constexpr qsizetype kHintedFiles = 64;

std::optional<ParsedFile> readAndParse(const QString& file)
{
    const QFileInfo fi(file);
    if (fi.suffix().compare(QLatin1String("msg"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    ParsedFile parsed;
    parsed.path = fi.absoluteFilePath();
    // Only regular files, opened without waiting: a pipe could wait for ever.
    std::optional<QByteArray> bytes = platform::readRegularFile(parsed.path);
    if (!bytes)
        return std::nullopt;
    parsed.bytes = std::move(*bytes);
    parsed.message = MimeMessage::fromBytes(parsed.bytes);
    return parsed;
}
} // namespace

struct ParseAhead::Shared {
    QStringList files;
    qsizetype next = 0; // the caller's next file
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::optional<ParsedFile>> ready; // files[next], files[next + 1], ...
    qsizetype readyBytes = 0;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        qsizetype hinted = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString& file = files.at(i);
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] {
                    return stopping || ready.empty() || (ready.size() < kAheadFiles && readyBytes < kAheadBytes);
                });
                if (stopping)
                    return;
            }
            for (; hinted < std::min(files.size(), i + 1 + kHintedFiles); ++hinted)
                platform::hintWillRead(files.at(hinted));
            std::optional<ParsedFile> parsed = readAndParse(file);
            {
                std::lock_guard lock(mutex);
                readyBytes += parsed ? parsed->bytes.size() : 0;
                ready.push_back(std::move(parsed));
            }
            changed.notify_all();
        }
    }
};

ParseAhead::ParseAhead(QStringList files) : m(std::make_unique<Shared>())
{
    m->files = std::move(files);
    m->thread = std::thread([this] { m->run(); });
}

ParseAhead::~ParseAhead()
{
    {
        std::lock_guard lock(m->mutex);
        m->stopping = true;
    }
    m->changed.notify_all();
    m->thread.join();
}

std::optional<ParsedFile> ParseAhead::take(const QString& file)
{
    if (m->next >= m->files.size() || m->files.at(m->next) != file)
        return std::nullopt; // out of step: the caller reads for itself
    ++m->next;
    std::optional<ParsedFile> parsed;
    {
        std::unique_lock lock(m->mutex);
        m->changed.wait(lock, [this] { return !m->ready.empty(); });
        parsed = std::move(m->ready.front());
        m->ready.pop_front();
        m->readyBytes -= parsed ? parsed->bytes.size() : 0;
    }
    m->changed.notify_all();
    return parsed;
}

} // namespace lark::intake
